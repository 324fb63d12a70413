// Small documents built as PDF text, opened through the program's opening path and painted with
// the page painter, so that tests see the pixels a page gives.
#pragma once

#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "render/page_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvora::testing {

// A stream object body with an exact /Length and further dictionary entries.
inline std::string Stream(const std::string& data, const std::string& extra = "") {
    return "<</Length " + std::to_string(data.size()) + extra + ">>\nstream\n" + data + "\nendstream";
}

// Objects 1 (catalog), 2 (pages, unless the test gives them) and 3 (the page) are made here; 4 is
// the page content; objects from 5 on are the test's.
class RenderDoc {
public:
    RenderDoc(const std::string& content, const std::string& resources = "<<>>",
              const std::map<int, std::string>& objects = {}, const std::string& box = "0 0 100 100",
              const std::string& pageextra = "") {
        std::map<int, std::string> all = objects;
        all[1] = "<</Type /Catalog /Pages 2 0 R>>";
        // A test may give a page tree of its own, with further pages among its objects.
        all.try_emplace(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
        all[3] = "<</Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents 4 0 R /Resources " + resources +
                 pageextra + ">>";
        all[4] = Stream(content);
        std::string text = "%PDF-1.4\n";
        std::map<int, size_t> at;
        for (const auto& [num, body] : all) {
            at[num] = text.size();
            text += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        }
        const size_t xref = text.size();
        const int size = all.rbegin()->first + 1;
        text += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        for (int n = 1; n < size; ++n) {
            char row[32];
            std::snprintf(row, sizeof row, "%010zu 00000 %c \n", at.count(n) ? at[n] : size_t{0}, at.count(n) ? 'n' : 'f');
            text += row;
        }
        text += "trailer\n<</Size " + std::to_string(size) + " /Root 1 0 R>>\nstartxref\n" + std::to_string(xref) +
                "\n%%EOF\n";
        const std::string file = (folder_.path() / "t.pdf").string();
        std::ofstream(file, std::ios::binary) << text;
        doc = std::make_unique<DocumentState>(services_.services());
        opened = openthePDFnow(*doc, file);
    }

    // Page 1 painted upright at dpi (zoom 100), or the given page number.
    QImage Paint(double dpi = 72, int32_t page = 1, PaintPageResult* result = nullptr) {
        TBitmapPart bit;
        PaintPageArgs args;
        args.page = page;
        args.dpi = dpi;
        PaintPageResult r;
        for (int k = 0; k < 4; ++k) {
            r = PaintPage(*doc, host_, args, bit);
            if (!r.paintagain) break;
        }
        if (result) *result = r;
        return bit.image;
    }

    // One painting with the caller's arguments.
    PaintPageResult PaintWith(const PaintPageArgs& args, TBitmapPart& bit) {
        PaintPageResult r;
        for (int k = 0; k < 4; ++k) {
            r = PaintPage(*doc, host_, args, bit);
            if (!r.paintagain) break;
        }
        return r;
    }

    // The status lines given so far (reading warnings).
    const std::vector<std::u16string>& StatusLines() const { return services_.progress.statusLines(); }
    // The messages shown so far.
    const std::vector<std::u16string>& Messages() const { return services_.messages.shown(); }

    std::unique_ptr<DocumentState> doc;
    bool opened = false;

private:
    ScratchFolder folder_;
    HeadlessServices services_;
    NullViewHost host_;
};

inline QRgb PixelAt(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace halvora::testing
