// The picture button and the colour list.
#include "gui/small_controls.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace halvora {

namespace {

// One row of the colour list: the value as 0xRRGGBB and its name in three languages, which are
// read as UTF-8.
struct NamedColour {
    uint32_t rgb;
    const char* english;
    const char* german;
    const char* french;
};

// A row's position is its item number in the combo box, and the last one, 16, must stay at
// kCustomItem. Its white is only the swatch shown at first; UpdateSwatches later paints the
// current colour there.
const std::array<NamedColour, 17> kColours = {{
    {0x000000, "Black", "Schwarz", "Noir"},
    {0x800000, "Maroon", "Dunkelrot", "Rouge fonc\u00e9"},
    {0x008000, "Green", "Gr\u00fcn", "Vert"},
    {0x808000, "Olive", "Oliv", "Marron clair"},
    {0x000080, "Navy", "Dunkelblau", "Bleu fonc\u00e9"},
    {0x800080, "Purple", "Purpur", "Violet"},
    {0x008080, "Teal", "Gr\u00fcnblau", "Bleu-vert"},
    {0x808080, "Gray", "Grau", "Gris"},
    {0xC0C0C0, "Silver", "Silber", "Argent\u00e9"},
    {0xFF0000, "Red", "Rot", "Rouge"},
    {0x00FF00, "Lime", "Hellgr\u00fcn", "Vert"},
    {0xFFFF00, "Yellow", "Gelb", "Jaune"},
    {0x0000FF, "Blue", "Blau", "Bleu"},
    {0xFF00FF, "Fuchsia", "Rosa", "Fuchsia"},
    {0x00FFFF, "Aqua", "Hellblau", "Vert d'eau"},
    {0xFFFFFF, "White", "Wei\u00df", "Blanc"},
    {0xFFFFFF, "More...", "Mehr...", "Autres...."},
}};

// A one-pixel outline reaches one pixel beyond the given width and height, so 19 by 11 frames the
// whole 20 by 12 picture. fromRgb ignores the top byte and gives an opaque colour.
QPixmap Swatch(uint32_t rgb) {
    QPixmap swatch(20, 12);
    swatch.fill(QColor::fromRgb(rgb));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 19, 11);
    return swatch;
}

}  // namespace

TImageBtn::TImageBtn(QWidget* parent) : QLabel(parent) { setScaledContents(false); }

// While the button is held the new picture is only stored; MakeBtnUp shows it on release.
void TImageBtn::setPicture(const QPixmap& picture) {
    picture_ = picture;
    if (!inBtn_) setPixmap(picture_);
    adjustSize();
}

// The early return makes repeated calls harmless, as mouseMoveEvent calls this for every move
// inside the button.
void TImageBtn::MakeBtnDown() {
    if (inBtn_) return;
    inBtn_ = true;
    setPixmap(picture2_);
}

void TImageBtn::MakeBtnUp() {
    if (!inBtn_) return;
    setPixmap(picture_);
    inBtn_ = false;
}

void TImageBtn::mousePressEvent(QMouseEvent* event) {
    MakeBtnDown();
    inMouse_ = true;
    QLabel::mousePressEvent(event);
}

// The click is emitted last, so a receiver already finds the button up. Releasing outside the
// rectangle emits nothing, which lets the user back out of a press.
void TImageBtn::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    MakeBtnUp();
    inMouse_ = false;
    QLabel::mouseReleaseEvent(event);
    if (inside) emit clicked();
}

void TImageBtn::mouseMoveEvent(QMouseEvent* event) {
    // Qt keeps sending moves to the pressed widget even outside its area, so the picture can go up
    // on leaving and down again on return. inMouse_ marks that the press began here.
    if (inMouse_) {
        if (rect().contains(event->position().toPoint())) {
            MakeBtnDown();
        } else {
            MakeBtnUp();
        }
    }
    QLabel::mouseMoveEvent(event);
}

TVarenColorComboBox::TVarenColorComboBox(QWidget* parent) : QComboBox(parent) {
    setMinimumWidth(120);
    for (int i = 0; i < static_cast<int>(kColours.size()); ++i) addItem(Swatch(kColours[i].rgb), ColourName(i));
    setCurrentIndex(0);
    // activated comes only from a choice by the user, so the setCurrentIndex in SetColorValue does
    // not lead back into Change. It also comes when the current item is chosen again, so "More..."
    // can be opened repeatedly.
    connect(this, &QComboBox::activated, this, [this](int item) { Change(item); });
}

QString TVarenColorComboBox::ColourName(int item) const {
    if (item < 0 || item >= static_cast<int>(kColours.size())) return {};
    const NamedColour& c = kColours[static_cast<size_t>(item)];
    switch (language_) {
        case TCLanguage::lgDeutsch: return QString::fromUtf8(c.german);
        case TCLanguage::lgFrensh: return QString::fromUtf8(c.french);
        default: return QString::fromUtf8(c.english);
    }
}

void TVarenColorComboBox::SetLanguage(TCLanguage language) {
    language_ = language;
    UpdateSwatches();
}

// The custom item shows the current value even when a named colour is selected: with red chosen,
// item 16 has a red swatch too.
void TVarenColorComboBox::UpdateSwatches() {
    for (int i = 0; i < count(); ++i) {
        setItemText(i, ColourName(i));
        setItemIcon(i, Swatch(i == kCustomItem ? colorValue_ : kColours[static_cast<size_t>(i)].rgb));
    }
}

// Only items 0 to 15 are searched, so white selects "White" and not the custom item. 0xFF0000
// gives item 9 and "#FF0000"; 0x123456 has no name and gives item 16. Padding to six digits turns
// 0x80 into "#000080". The signal goes out even when the value is unchanged.
void TVarenColorComboBox::SetColorValue(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    int found = -1;
    for (int i = 0; i < kCustomItem; ++i)
        if (kColours[static_cast<size_t>(i)].rgb == rgb) found = i;
    colorValue_ = rgb;
    setCurrentIndex(found >= 0 ? found : kCustomItem);
    UpdateSwatches();
    htmlColor_ = QString("#%1").arg(rgb, 6, 16, QChar('0')).toUpper();
    emit colourChanged(rgb);
}

// Text shorter than seven characters is ignored, and so are characters after the seventh when the
// value is read. For "#ff8000" the digits build up as 15, 255, 4088 and so on to 0xFF8000.
void TVarenColorComboBox::SetHTMLcolor(const QString& text) {
    const QString t = text.isEmpty() ? QString("#000000") : text.toUpper();
    if (t.size() < 7) return;
    uint32_t rgb = 0;
    for (qsizetype i = 1; i <= 6; ++i) {
        const int digit = QStringView(u"0123456789ABCDEF").indexOf(t[i]);
        if (digit < 0) return;
        rgb = rgb * 16 + static_cast<uint32_t>(digit);
    }
    // An equal colour emits no signal. The text is stored afterwards because SetColorValue writes
    // its own form of it.
    if (rgb != colorValue_) SetColorValue(rgb);
    htmlColor_ = t;
}

void TVarenColorComboBox::Change(int item) {
    if (item == kCustomItem) {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(colorValue_), this);
        if (chosen.isValid()) {
            SetColorValue(chosen.rgb() & 0xFFFFFF);
        } else {
            // Cancelling leaves "More..." as the current item, so the old colour is set again to
            // bring its own item back. This emits colourChanged as well.
            SetColorValue(colorValue_);
        }
        return;
    }
    if (item >= 0 && item < kCustomItem) SetColorValue(kColours[static_cast<size_t>(item)].rgb);
}

}  // namespace halvora
