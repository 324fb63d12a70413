// What the painters ask of the window that shows the page: the status bar's first panel, the
// caret and whether the scroll box has the focus. Headless painting uses NullViewHost.
#pragma once

#include <string>

namespace halvora {

class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual void SetStatusText(int panel, const std::u16string& text) = 0;
    virtual bool ScrollBoxHasFocus() const = 0;
    virtual void HideCaret() = 0;
    virtual void ShowCaret() = 0;
};

class NullViewHost final : public ViewHost {
public:
    void SetStatusText(int, const std::u16string&) override {}
    bool ScrollBoxHasFocus() const override { return false; }
    void HideCaret() override {}
    void ShowCaret() override {}
};

}  // namespace halvora
