// Segment headers: number, type, referred-to segments (short and long form), page association
// and data length.
#include "pdf/file/bilevel/jbig2_segment.h"

namespace halvora {

std::optional<Jbig2SegmentHeader> ReadSegmentHeader(std::span<const uint8_t> stream, size_t pos) {
    if (pos >= stream.size()) return std::nullopt;
    Jbig2Reader in(stream.subspan(pos));
    try {
        Jbig2SegmentHeader h;
        h.number = in.U32();
        const uint8_t flags = in.U8();
        h.type = flags & 0x3F;
        const bool long_page = flags & 0x40;
        const uint8_t first = in.U8();
        uint32_t count = first >> 5;
        if (count == 7) {
            count = (static_cast<uint32_t>(first & 0x1F) << 24) | (static_cast<uint32_t>(in.U8()) << 16);
            count |= static_cast<uint32_t>(in.U8()) << 8;
            count |= in.U8();
            in.SkipBytes((static_cast<size_t>(count) + 8) / 8);
            if (in.Remaining() == 0) return std::nullopt;
        } else if (count > 4) {
            in.Bytes(3);  // counts T.88 does not allow: a four-byte field in all
        }
        const int id_size = h.number <= 256 ? 1 : h.number <= 65536 ? 2 : 4;
        if (count > in.Remaining() / static_cast<size_t>(id_size)) return std::nullopt;
        h.referred.reserve(count);
        for (uint32_t i = 0; i < count; ++i) h.referred.push_back(id_size == 1 ? in.U8() : id_size == 2 ? in.U16() : in.U32());
        h.page = long_page ? in.U32() : in.U8();
        h.data_length = in.U32();
        h.data_start = pos + in.Position();
        return h;
    } catch (const Jbig2DataEnd&) {
        return std::nullopt;
    }
}

Jbig2RegionInfo ReadRegionInfo(Jbig2Reader& in) {
    Jbig2RegionInfo r;
    r.width = in.U32();
    r.height = in.U32();
    r.x = in.U32();
    r.y = in.U32();
    r.combination = in.U8() & 7;
    return r;
}

}  // namespace halvora
