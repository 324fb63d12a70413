// Object streams and the cross-reference stream of the save.
#include "pdf/writer/object_streams_writer.h"

#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/xref_table_writer.h"

#include <algorithm>

namespace halvora {

// Cuts the packed objects into groups of at most kObjectsPerStream, so 250 objects give streams of
// 100, 100 and 50. An empty list writes nothing and takes no number. Clearing the list at the end
// keeps a second call from writing the same objects again.
void WriteObjectStreams(SaveInProgress& save) {
    for (size_t first = 0; first < save.packed.size(); first += kObjectsPerStream) {
        const size_t last = std::min(save.packed.size(), first + kObjectsPerStream);
        const int32_t number = save.NextUnreserved();
        std::string offsets, bodies;
        for (size_t i = first; i < last; ++i) {
            const TPackedObject& o = save.packed[i];
            // Each pair is the object number and where its body starts, counted from the first
            // body and not from the stream's start. After a first body of 10 bytes and its line
            // feed, the second pair says 11.
            offsets += std::to_string(o.objnr) + " " + std::to_string(bodies.size()) + " ";
            bodies += o.body;
            bodies += '\n';
            // For a packed object the offset field holds its index within the stream, not a file
            // position; FormatXRefStreamRows relies on this.
            save.xrefs.push_back({o.objnr, static_cast<int64_t>(i - first), 0, true, number});
        }
        // The last blank becomes the line end without changing the length that /First gives. A
        // group has at least one member, so back() is valid.
        offsets.back() = '\n';
        const std::string z = ZlibCompress(offsets + bodies);
        save.OpenObjectAs(number, 0);
        save.WritePDFLine("<< /Type /ObjStm /N " + std::to_string(last - first) + " /First " +
                          std::to_string(offsets.size()) + " /Length " + std::to_string(z.size() + 1) +
                          " /Filter /FlateDecode");
        save.WritePDFLine(">>");
        WriteStreamBody(save, z);
    }
    save.packed.clear();
}

XRefStreamRows FormatXRefStreamRows(const std::vector<TNewXRefEntry>& table) {
    std::vector<XRefStreamRow> rows;
    rows.reserve(table.size());
    for (const TNewXRefEntry& e : table) {
        const bool packed = e.objstm > 0;
        // Type 0 is free, 1 a file position with its generation, 2 a stream number with an index.
        // The fourth object of stream 40 becomes 2, 40, 3.
        rows.push_back({e.objnr, static_cast<uint8_t>(!e.inuse ? 0 : packed ? 2 : 1), packed ? e.objstm : e.offset,
                        packed ? e.offset : e.gen});
    }
    return FormatXRefStreamRows(rows);
}

void WriteXRefStream(SaveInProgress& save, std::vector<TNewXRefEntry> list, const std::vector<std::string>& trailer) {
    const int32_t number = save.NextUnreserved();
    // Taken before OpenObjectAs writes the header, so that startxref points at the header itself.
    save.startxrefpos = save.Position();
    // The stream's own row has to be in the list before the rows are formatted, since it affects
    // the index and the field widths.
    list.push_back({number, save.startxrefpos, 0, true, 0});
    int32_t conflicts = 0;
    const std::vector<TNewXRefEntry> table = CompleteXRefEntries(list, conflicts);
    if (conflicts > 0) {
        save.failed = true;
        save.failure = u"two objects were written under one object number";
        return;
    }
    const XRefStreamRows rows = FormatXRefStreamRows(table);
    const std::string z = ZlibCompress(rows.data);
    save.OpenObjectAs(number, 0);
    save.xrefs.pop_back();  // the stream lists itself; the list above holds its row
    save.WritePDFLine("<< /Type /XRef /W [ 1 " + std::to_string(rows.w2) + " " + std::to_string(rows.w3) +
                      " ] /Index [ " + rows.index + " ]");
    save.WritePDFLine("/Size " + std::to_string(save.HighestNumber() + 1));
    for (const std::string& line : trailer) save.WritePDFLine(line);
    save.WritePDFLine("/Length " + std::to_string(z.size() + 1) + " /Filter /FlateDecode");
    save.WritePDFLine(">>");
    WriteStreamBody(save, z);
}

}  // namespace halvora
