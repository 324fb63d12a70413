/*
 * Goes from bytes to a laid-out model: the container is split into its streams, then doc::Reader
 * fills the model from them. Failures travel upward as a reason text, empty meaning success, until
 * OpenWordFile turns one into a message. The final steps run even after a failed reading.
 */
#include "tools/word/word_reader.h"

#include "foundation/utf.h"
#include "tools/word/word_doc_reader.h"
#include "tools/word/word_storage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace halvora::word {

std::string ReadWordModel(WordDocument& doc, std::span<const uint8_t> file) {
    CompoundFile storage;
    if (!storage.Open(file)) {
        static constexpr std::array<uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin()))
            return "its compound file is damaged or cut short";
        return "it is not a Word 97-2003 document (no compound file)";
    }
    // Open succeeds even when one stream failed, so this check stops such a file before anything
    // enters the model.
    if (!storage.Damaged().empty()) return "the file ends early: its stream " + storage.Damaged() + " is cut short";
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
    // A failed open sets failbit without eofbit and is caught here; an empty file goes on with no
    // bytes and gets its reason from ReadWordDocument.
    if (!in && !in.eof()) why = "it cannot be read";
    else why = ReadWordDocument(doc, bytes);
    if (why.empty()) return true;
    messages.show(MessageKind::Error, FromUtf8("Can not open docfile! " + fname + ": " + why));
    return false;
}

}  // namespace halvora::word
