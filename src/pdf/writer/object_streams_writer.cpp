// Object streams and the cross-reference stream of the save.
#include "pdf/writer/object_streams_writer.h"

#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/xref_table_writer.h"

#include <algorithm>

namespace halvora {

namespace {

int BytesFor(int64_t value) {
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0) ++n;
    return n;
}

void AppendBigEndian(std::string& out, int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteObjectStreams(SaveInProgress& save) {
    for (size_t first = 0; first < save.packed.size(); first += kObjectsPerStream) {
        const size_t last = std::min(save.packed.size(), first + kObjectsPerStream);
        const int32_t number = save.NextUnreserved();
        std::string offsets, bodies;
        for (size_t i = first; i < last; ++i) {
            const TPackedObject& o = save.packed[i];
            offsets += std::to_string(o.objnr) + " " + std::to_string(bodies.size()) + " ";
            bodies += o.body;
            bodies += '\n';
            save.xrefs.push_back({o.objnr, static_cast<int64_t>(i - first), 0, true, number});
        }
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
    XRefStreamRows rows;
    int64_t field2 = 0, field3 = 0;
    for (const TNewXRefEntry& e : table) {
        field2 = std::max<int64_t>(field2, e.objstm > 0 ? e.objstm : e.offset);
        field3 = std::max<int64_t>(field3, e.objstm > 0 ? e.offset : e.gen);
    }
    rows.w2 = BytesFor(field2);
    rows.w3 = BytesFor(field3);
    for (size_t i = 0; i < table.size();) {
        size_t run = 1;
        while (i + run < table.size() && table[i + run].objnr == table[i + run - 1].objnr + 1) ++run;
        if (!rows.index.empty()) rows.index += ' ';
        rows.index += std::to_string(table[i].objnr) + " " + std::to_string(run);
        for (size_t k = i; k < i + run; ++k) {
            const TNewXRefEntry& e = table[k];
            const int type = !e.inuse ? 0 : e.objstm > 0 ? 2 : 1;
            rows.data += static_cast<char>(type);
            AppendBigEndian(rows.data, e.objstm > 0 ? e.objstm : e.offset, rows.w2);
            AppendBigEndian(rows.data, e.objstm > 0 ? e.offset : e.gen, rows.w3);
        }
        i += run;
    }
    return rows;
}

void WriteXRefStream(SaveInProgress& save, std::vector<TNewXRefEntry> list, const std::vector<std::string>& trailer) {
    const int32_t number = save.NextUnreserved();
    save.startxrefpos = save.Position();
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
