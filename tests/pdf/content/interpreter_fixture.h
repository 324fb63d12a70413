// A document with a few page records whose content the tests set and interpret directly, and
// helpers to read back the page objects and the error-messages window.
#pragma once

#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/interpreter_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace halvora::testing {

class InterpreterTest : public ::testing::Test {
protected:
    InterpreterTest() {
        for (int i = 0; i < 3; ++i) doc.pages.Add();
        doc.interp.ShowErrorMessagesCheck = true;
    }

    void SetContent(std::string_view content, int page = 1) {
        TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        p.content.assign(content.begin(), content.end());
        p.contentlen = static_cast<int32_t>(p.content.size());
    }

    // Interprets page `page` (1-based) into doc.texte.
    void Run(std::string_view content, int page = 1) {
        SetContent(content, page);
        RunPage(page);
    }

    void RunPage(int page = 1) {
        TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        InterPretPage(doc, p.content, p.contentlen, page, false, false, nullptr, doc.texte, doc.Ltexte, false, false,
                      0, 0);
    }

    // The page objects of a page in list order.
    std::vector<const ttext*> Records(int page = 1) const {
        std::vector<const ttext*> out;
        for (const ttext& t : doc.texte) {
            if (t.page == page) out.push_back(&t);
        }
        return out;
    }

    // The painted paths (kind 2 without the q and Q markers) of a page.
    std::vector<const ttext*> Paths(int page = 1) const {
        std::vector<const ttext*> out;
        for (const ttext* t : Records(page)) {
            if (t->objtyp == kObjPath && !IsStateMarker(*t)) out.push_back(t);
        }
        return out;
    }

    // The one painted path of page 1.
    const ttext& OnlyPath() const {
        const auto paths = Paths();
        EXPECT_EQ(paths.size(), 1u);
        static const ttext none;
        return paths.empty() ? none : *paths.front();
    }

    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (const auto& line : hs.log.lines()) lines.emplace_back(line.begin(), line.end());
        return lines;
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

// Runs tokens through the dispatcher on a state the test can inspect afterwards.
class StateRun {
public:
    StateRun(DocumentState& doc, std::string_view content, int32_t thepage = 1)
        : buffer_(content.begin(), content.end()), length_(static_cast<int32_t>(buffer_.size())),
          st_(doc, list_, buffer_, length_) {
        st_.thepage = thepage;
        doc.fb.Point(buffer_.data(), length_, 0);
        while (doc.fb.fpos < doc.fb.flen) {
            const int32_t position = doc.fb.fpos;
            st_.window.Push(doc.fb.ReadContentOperand(), position);
            DispatchOperator(st_);
        }
        doc.fb.Point(nullptr, 0, 0);
    }
    TInterpState& state() { return st_; }

private:
    ttext* cursor_ = nullptr;
    TDynaArray<ttext> list_{&cursor_};
    std::vector<uint8_t> buffer_;
    int32_t length_;
    TInterpState st_;
};

}  // namespace halvora::testing
