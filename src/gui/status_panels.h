// The status bar's owner-drawn progress panel, the About box and the web button's address,
// which opens only http and https addresses, through the desktop's handler.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>

class QUrl;

namespace halvora {

// A navy bar over the part of the panel that the progress (0 ... 100) has reached.
class ProgressPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent);
    void setPosition(int32_t percent);
    int32_t position() const { return position_; }
    // Where the bar ends, in panel pixels.
    int32_t barWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t position_ = 0;
};

// The address if it is an http or https address with a host; an empty URL otherwise.
QUrl WebAddress(const QString& text);
// Opens a web address through the desktop's handler; false (and nothing started) for any other text.
bool OpenWebAddress(const QString& text);

// The About box ("Info"): the program, the year, the web address and OK.
class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QString& webAddress, QWidget* parent);
};

}  // namespace halvora
