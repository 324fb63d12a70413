// The batch watermark window: a list of PDF files, two texts and a picture put on each of them,
// every file written into a sub-folder beside it. Its settings are kept between runs and go to and
// from settings files (".pws").
#pragma once

#include "platform/dib/dib.h"
#include "tools/watermark/pws_file.h"
#include "tools/watermark/watermark_batch.h"
#include "tools/watermark/watermark_settings.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSettings;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace halvora {

class TMainForm;
class TVarenColorComboBox;

class TLissentForm final : public QDialog {
    Q_OBJECT
public:
    explicit TLissentForm(TMainForm& form, QWidget* parent = nullptr);
    ~TLissentForm() override;

    // The controls of one text tab.
    struct TextTab {
        QDoubleSpinBox *PosXEd = nullptr, *PosXEdin = nullptr, *PosYEd = nullptr, *PosYEdin = nullptr;
        QPlainTextEdit* Memo = nullptr;
        QDoubleSpinBox* WinkelEd = nullptr;
        TVarenColorComboBox* ColorBox = nullptr;
        QPushButton* FontBtn = nullptr;
        QRadioButton *AddTextCheck = nullptr, *AddNoTextCheck = nullptr, *AddTextOnePageCheck = nullptr;
        QSpinBox *TextPageEd = nullptr, *TextPageEd2 = nullptr, *StartEd = nullptr;
        QCheckBox *TextrechtsCheck = nullptr, *TextobenCheck = nullptr, *PasteinBackCheck = nullptr;
        QPushButton *PageNoBtn = nullptr, *PageCountBtn = nullptr;
        WatermarkFont font;
    };

    // Everything the controls hold, and the controls set from settings (the picture included).
    WatermarkSettings settings() const;
    void setSettings(const WatermarkSettings& s);

    // The event handlers the buttons run.
    void AddBtnClick();
    void DelBtnClick();
    void NewBtnClick();
    void OpenPicBtnClick();
    void AddPDFBtnClick();
    void OpenBtnClick();
    void SaveBtnClick();
    void InsertTag(TextTab& tab, std::u16string_view tag);
    void FontBtnClick(TextTab& tab);

    // The form storage: the kept controls to and from the program's settings.
    void StoreKept(QSettings& storage) const;
    void LoadKept(QSettings& storage);

    // Dialog answers; tests replace them. Empty: cancelled.
    std::function<QStringList()> chooseSources;
    std::function<QString()> choosePicture;
    std::function<QString()> chooseSettingsToOpen;
    std::function<QString()> chooseSettingsToSave;
    std::function<bool(WatermarkFont&)> chooseFont;

    // The last run's result (tests read it).
    const WatermarkBatchResult& lastRun() const { return lastRun_; }
    const dib& picture() const { return di_; }

    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton *AddBtn = nullptr, *DelBtn = nullptr;
    TextTab text1, text2;
    QSpinBox* FOpaEd = nullptr;
    QSlider* TrackBar2 = nullptr;
    QDoubleSpinBox *PicPosxEd = nullptr, *PicPosxEdin = nullptr, *PicPosyEd = nullptr, *PicPosyEdin = nullptr;
    QDoubleSpinBox *PicwidEd = nullptr, *PicwidEdin = nullptr, *PicheiEd = nullptr, *PicheiEdin = nullptr;
    QCheckBox *SverHCheck = nullptr, *PicPasteBackCheck = nullptr, *AddTransCheck = nullptr, *BildrechtsCheck = nullptr;
    QRadioButton *AddPicCheck = nullptr, *AddPicToOnePageCheck = nullptr, *NoPicChecked = nullptr;
    QSpinBox *PicPageEd = nullptr, *PicPageEd2 = nullptr, *TolEd = nullptr;
    TVarenColorComboBox* TransColorBox = nullptr;
    QPushButton* OpenPicBtn = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget* PaintBox2 = nullptr;
    QPushButton* AddPDFBtn = nullptr;
    QLineEdit* OutDirEd = nullptr;
    QCheckBox* ShowPDFCheck = nullptr;
    QPushButton *OpenBtn = nullptr, *SaveBtn = nullptr, *NewBtn = nullptr;

protected:
    void done(int result) override;

private:
    QWidget* BuildTextTab(TextTab& tab, bool second);
    QWidget* BuildPictureTab();
    QWidget* BuildProcessTab();
    QWidget* BuildSourceTab();
    // The unit coupling: mm -> inch and back, with the aspect rule for the picture's size.
    void CoupleUnits(QDoubleSpinBox* mm, QDoubleSpinBox* inch, const std::function<void(bool fromInch)>& after = {});
    void FollowAspect(bool widthChanged);
    void SetPicture(dib picture);
    bool AskToSaveDocument();
    // Reports the picture rows of a settings file read or written on the main window.
    RowProgress RowProgressShown();
    // The whole-number fields the form storage keeps (the page fields of text 2 and the picture's
    // first page are not kept).
    std::vector<QSpinBox*> keptNumbers() const;

    TMainForm& form_;
    dib di_;
    bool inch_ = false;  // a unit handler is writing the other field
    WatermarkBatchResult lastRun_;
    std::string sourcedir_, picturedir_, settingsopendir_, settingssavedir_;
};

// "Add text and pictures to multiple pdf files...": the window, shown modally.
void LissentmarksActionExecute(TMainForm& form);
void ConnectWatermarkWindow(TMainForm& form);

}  // namespace halvora
