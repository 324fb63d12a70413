#include "tools/word/word_reader.h"

#include "foundation/utf.h"
#include "tools/word/word_doc_reader.h"
#include "tools/word/word_storage.h"

#include <fstream>
#include <iterator>

namespace halvora::word {

std::string ReadWordModel(WordDocument& doc, std::span<const uint8_t> file) {
    CompoundFile storage;
    if (!storage.Open(file)) return "it is not a Word 97-2003 document (no compound file)";
    doc::Reader reader(doc);
    return reader.Read(storage);
}

void FinishWordReading(WordDocument& doc) {
    doc.cfeld = doc.czeile = doc.cchar = 0;
    doc.mfeld = doc.mzeile = doc.mchar = 0;
    doc.needRefreshTableWidths = true;
    doc.CompleteRefresh();
}

std::string ReadWordDocument(WordDocument& doc, std::span<const uint8_t> file) {
    std::string why = ReadWordModel(doc, file);
    FinishWordReading(doc);
    return why;
}

bool OpenWordFile(WordDocument& doc, const std::string& fname, MessageSink& messages) {
    std::ifstream in(fname, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::string why;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) why = "it cannot be read";
    else why = ReadWordDocument(doc, bytes);
    if (why.empty()) return true;
    messages.show(MessageKind::Error, FromUtf8("Can not open docfile! " + fname + ": " + why));
    return false;
}

}  // namespace halvora::word
