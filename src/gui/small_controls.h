// Small controls of the windows: a picture that acts as a button (showing a second picture while
// it is held) and the colour list of 16 named colours plus a custom colour, which gives the chosen
// colour as a value and as HTML text.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include <cstdint>

namespace halvora {

class TImageBtn final : public QLabel {
    Q_OBJECT
public:
    explicit TImageBtn(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    // The picture shown while the button is held.
    void SetGlyph(const QPixmap& picture2) { picture2_ = picture2; }
    bool isDown() const { return inBtn_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void MakeBtnDown();
    void MakeBtnUp();

    QPixmap picture_, picture2_;
    bool inMouse_ = false;
    bool inBtn_ = false;
};

enum class TCLanguage { lgEnglish, lgDeutsch, lgFrensh };

class TVarenColorComboBox final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kCustomItem = 16;

    explicit TVarenColorComboBox(QWidget* parent = nullptr);

    // Colours are 0xRRGGBB.
    uint32_t ColorValue() const { return colorValue_; }
    void SetColorValue(uint32_t rgb);
    QString HTMLcolor() const { return htmlColor_; }
    // "#RRGGBB"; the first character is not examined, an empty text is black, text whose digits
    // are not hexadecimal changes nothing.
    void SetHTMLcolor(const QString& text);
    TCLanguage Language() const { return language_; }
    void SetLanguage(TCLanguage language);
    // The colour's name in the current language.
    QString ColourName(int item) const;

signals:
    void colourChanged(uint32_t rgb);

private:
    void Change(int item);
    void UpdateSwatches();

    TCLanguage language_ = TCLanguage::lgEnglish;
    uint32_t colorValue_ = 0;
    QString htmlColor_ = "#000000";
    bool settingItem_ = false;
};

}  // namespace halvora
