// The raster image editor's window offscreen for its tests: a shown window with its messages kept,
// small pictures, and mouse gestures in picture points at the current zoom.
#pragma once

#include "gui/imageeditor/editor_window.h"
#include "gui/imageeditor/image_view.h"

#include "foundation/scratch_folder.h"
#include "foundation/translation.h"
#include "platform/dib/dib_library.h"
#include "platform/services.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace halvora::testing {

class RecordedMessages : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view caption) override {
        texts.emplace_back(text);
        captions.emplace_back(caption);
    }
    std::vector<std::u16string> texts, captions;
};

// A 24-bit picture whose pixel (x, y) is (x, y, x ^ y) in red, green and blue.
inline dib Pattern(int32_t w, int32_t h) {
    dib d;
    newdib(d, w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            setpixel(d, x, y, static_cast<uint32_t>((x & 255) | (y & 255) << 8 | ((x ^ y) & 255) << 16));
    return d;
}

// A picture of the depth with the greys or the colours of a small pattern.
inline dib OfDepth(int32_t bits, int32_t w = 40, int32_t h = 30) {
    dib d;
    newdib(d, w, h, bits);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = bits == 24 ? static_cast<uint32_t>(x * 6 | y * 8 << 8 | (x + y) * 3 << 16)
                                          : static_cast<uint32_t>((x / 4 + y / 3) % (1 << bits));
            setpixel(d, x, y, v);
        }
    return d;
}

inline std::vector<uint8_t> Bits(const dib& d) { return {d.poi, d.poi + static_cast<size_t>(d.bytew) * DibHeight(d)}; }

class ImageEditor : public ::testing::Test {
protected:
    ImageEditor() : form(translation, folder.path()) {
        form.setMessageSink(&messages);
        form.resize(900, 700);
        form.show();
        QApplication::processEvents();
    }
    ImageFrame& f() { return form.frame(); }
    QWidget* box() { return form.scrollBox().viewport(); }
    void Tool(FrameTool t) { form.toolButton(t)->click(); }
    // The viewport point of picture point (x, y) at the current zoom and scroll positions.
    QPoint At(int32_t x, int32_t y) {
        return {f().ToPaintBox(x) - form.scrollBox().horizontalScrollBar()->value(),
                f().ToPaintBox(y) - form.scrollBox().verticalScrollBar()->value()};
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers keys = {}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), box()->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, keys);
        QApplication::sendEvent(box(), &e);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
        Send(QEvent::MouseButtonPress, from, b, keys);
        Send(QEvent::MouseMove, (from + to) / 2, b, keys);
        Send(QEvent::MouseMove, to, b, keys);
        Send(QEvent::MouseButtonRelease, to, b, keys);
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
        Send(QEvent::MouseButtonPress, p, b, keys);
        Send(QEvent::MouseButtonRelease, p, b, keys);
    }
    bool Selected(int32_t x, int32_t y) { return getpixel(f().seldib, x, y) == 1; }
    int64_t SelectedCount() {
        int64_t n = 0;
        for (int32_t y = 0; y < DibHeight(f().seldib); ++y)
            for (int32_t x = 0; x < DibWidth(f().seldib); ++x) n += Selected(x, y);
        return n;
    }

    ScratchFolder folder;
    Translation translation;
    RecordedMessages messages;
    TDIBMainForm form;
};

}  // namespace halvora::testing
