// What the document fuzz targets share: a classic PDF file built around fuzzed object bodies with
// a correct cross-reference table, and a document opened from such bytes through the program's
// own opening, without messages.
#pragma once

#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"
#include "pdf/file/open_document.h"
#include "platform/headless_services.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::fuzzing {

class SilentMessages final : public MessageSink {
public:
    void show(MessageKind, std::u16string_view, std::u16string_view) override {}
};

// The input cut at each "%%%%" into at most `parts` pieces; missing pieces are empty.
inline std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t parts) {
    std::vector<std::string> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (out.size() + 1 < parts) {
        const size_t at = rest.find("%%%%");
        if (at == std::string_view::npos) break;
        out.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 4);
    }
    out.emplace_back(rest);
    out.resize(parts);
    return out;
}

// A stream object body with the right /Length around data; dict holds the other entries.
inline std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Objects 1 ... bodies.size() with a cross-reference table and a trailer whose root is object 1.
inline std::string ClassicPdf(const std::vector<std::string>& bodies) {
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t at : offsets) {
        char row[24];
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", at);
        pdf += row;
    }
    pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The opening reads a file: one private file of this process, written anew for every input.
class ScratchFile {
public:
    ScratchFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/halvora-fuzz-XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd < 0) std::abort();
        close(fd);
    }
    ~ScratchFile() {
        std::remove(path_.c_str());
        for (const std::string& s : siblings_) std::remove(s.c_str());
    }
    // A second private name beside it (the file name with the extension added), removed with it.
    const std::string& Sibling(const std::string& extension) {
        for (const std::string& s : siblings_) {
            if (s == path_ + extension) return s;
        }
        return siblings_.emplace_back(path_ + extension);
    }
    const std::string& Write(std::string_view bytes) const {
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) std::abort();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path_;
    }

private:
    std::string path_;
    std::vector<std::string> siblings_;
};

inline ScratchFile& Scratch() {
    static ScratchFile file;
    return file;
}

// A document with silent services; Open reads bytes through the classic opening.
struct FuzzDocument {
    SilentMessages messages;
    SilentProgress progress;
    PresetPrompter prompter;
    MemoryMessageLog log;
    // On the heap: the document's record arrays are large.
    std::unique_ptr<DocumentState> doc = std::make_unique<DocumentState>(Services{messages, progress, prompter, log});

    bool Open(std::string_view bytes) {
        return openfilenow(*doc, Scratch().Write(bytes)) == kOpenRead && doc->pages.count > 0;
    }

    // Interprets page 1 into the document's records, without undo states.
    void InterpretFirstPage() {
        doc->interp.donotsaveundointerpret = true;
        TPageRec& page = doc->pages[0];
        if (LoadPageContent(*doc, page)) {
            InterPretPage(*doc, page.content, page.contentlen, 1, false, false, nullptr, doc->texte, doc->Ltexte, false,
                          false, 0, 0);
        }
    }
};

}  // namespace halvora::fuzzing
