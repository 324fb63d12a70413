// Progress panel, About box and web addresses.
#include "gui/status_panels.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

namespace {

#ifdef HALVORA_VERSION
constexpr char kProgramVersion[] = HALVORA_VERSION;
#else
constexpr char kProgramVersion[] = "(development build)";
#endif

}  // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusBarPanel3");
    setFixedWidth(192);
    setMinimumHeight(16);
}

// Out-of-range input is clamped first, so 250 counts as 100 and -5 as 0. An unchanged percentage
// returns before the repaint, so a loop may report every step and pays for drawing only when the
// whole number changes.
void ProgressPanel::setPosition(int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == position_) return;
    position_ = percent;
    // Drawn at once: progress comes from inside long loops.
    repaint();
}

// Multiplies before dividing, because position_ / 100 in integers would be 0 for all values below
// 100. At width 192, 50 percent gives 96 pixels and 1 percent gives 1.
int32_t ProgressPanel::barWidth() const { return width() * position_ / 100; }

void ProgressPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int32_t bar = barWidth();
    // The two rectangles meet at bar and together cover the whole panel, so no navy is left behind
    // when the progress goes back.
    p.fillRect(QRect(0, 0, bar, height()), QColor(0, 0, 128));
    p.fillRect(QRect(bar, 0, width() - bar, height()), palette().color(QPalette::Button));
}

QUrl WebAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A name typed without a scheme parses as a path and has no host, so it is refused here.
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") return {};
    return url;
}

bool OpenWebAddress(const QString& text) {
    const QUrl url = WebAddress(text);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

TAboutBox::TAboutBox(const QString& webAddress, QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutBox");
    setWindowTitle(tr("Info"));
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(QStringLiteral("Halvora ") + tr("version") + ' ' + QString::fromLatin1(kProgramVersion), this);
    version->setObjectName("VersionLabel");
    layout->addWidget(version);
    layout->addWidget(new QLabel(QString("Copyright (c) XXXX Vorlund").replace("XXXX", QString::number(QDate::currentDate().year())), this));
    auto* web = new QPushButton(webAddress, this);
    web->setObjectName("WebButton");
    // The address is captured by value because the constructor's reference ends before any click.
    connect(web, &QPushButton::clicked, this, [webAddress] { OpenWebAddress(webAddress); });
    layout->addWidget(web);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace halvora
