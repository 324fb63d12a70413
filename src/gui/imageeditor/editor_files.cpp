// New pictures, opening and saving picture files in the editor.
#include "gui/imageeditor/editor_window.h"

#include "foundation/translation.h"
#include "gui/imageeditor/editor_file_dialogs.h"
#include "gui/imageeditor/image_view.h"
#include "gui/translate_components.h"
#include "imageeditor/standard_palettes.h"
#include "platform/dib/dib_open.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>

#include <array>
#include <filesystem>
#include <cstring>

namespace halvora {

namespace {

// Entry i belongs to format code i + 3 and to line i + 1 of the save filter: ".bmp" is code 3,
// ".jpg" code 8, ".png" code 15. The save filter must list its formats in this same order.
constexpr std::array<const char*, 13> kSaveExtensions = {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm",
                                                         ".pcx", ".rle", ".tga", ".tif", ".jp2", ".png"};

std::string FileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The format code "Save" keeps for a file opened under this extension; 0 when "Save" must ask.
int32_t FormatOfExtension(const QString& name) {
    // The position plus 3 is the format code, as in the table of save extensions, but PNG is left
    // out, so a PNG file gives 0 and "Save" goes through "Save as...".
    static constexpr std::array<const char*, 12> kCodes = {".BMP", ".DIB", ".GIF", ".IFF", ".JIF", ".JPG",
                                                           ".LBM", ".PCX", ".RLE", ".TGA", ".TIF", ".JP2"};
    QString ext = QFileInfo(name).suffix();
    QString upper;
    // Only a to z are raised, which keeps the comparison independent of the language settings.
    for (QChar c : ext) upper += (c >= 'a' && c <= 'z') ? QChar(c.unicode() - 32) : c;
    upper = "." + upper;
    for (size_t i = 0; i < kCodes.size(); ++i)
        if (upper == kCodes[i]) return static_cast<int32_t>(i) + 3;
    return 0;
}

// Sets all bytes of all rows to 255. At 24 bits that is white; at 1, 4 and 8 bits it is the
// highest index, 1, 15 or 255, whose colour depends on the palette.
void FillWhite(dib& d) {
    if (d.poi) std::memset(d.poi, 255, static_cast<size_t>(d.bytew) * DibHeight(d));
}

}  // namespace

void TDIBMainForm::NewPicture() {
    std::optional<NewPictureChoice> choice;
    // Asked before the size dialog, so a refusal leaves the present picture alone. A hook such as
    // askNewPicture, when set, takes the place of the dialog; an empty answer counts as cancelled.
    if (!AskSaveChanges()) return;
    if (askNewPicture) {
        choice = askNewPicture();
    } else {
        TNewForm form(this);
        TranslateComponents(&form, translation_);
        if (form.exec() == QDialog::Accepted)
            choice = NewPictureChoice{form.BreitEdit->value(), form.HochEdit->value(), form.TiefeBox->currentIndex()};
    }
    if (!choice) return;
    static constexpr std::array<int32_t, 4> kBits = {1, 4, 8, 24};
    // The hook's values have not passed through the dialog's widgets, so the item and, further
    // down, the width and height are forced into range here.
    const int32_t bits = kBits[static_cast<size_t>(std::clamp(choice->depthItem, 0, 3))];
    std::array<RGBQUAD, 256> palette{};
    int32_t count = 0;
    if (bits == 4 || bits == 8) {
        count = bits == 4 ? 16 : 256;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t c = bits == 4 ? kStandardPalette16[static_cast<size_t>(i)]
                                         : kStandardPalette256[static_cast<size_t>(i)];
            palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                               static_cast<uint8_t>(c >> 16), 0};
        }
    }
    dib d;
    newdib(d, std::clamp(choice->width, 1, 32767), std::clamp(choice->height, 1, 32767), bits,
           count ? palette.data() : nullptr, count);
    // No picture came about, for instance for lack of memory; the one in the frame stays.
    if (d.poi == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const RGBQUAD& q = palette[static_cast<size_t>(i)];
        d.SetPaletteEntry(i, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    FillWhite(d);
    // The new picture has no file yet, so the next "Save" has to ask for a name.
    cansave = false;
    NewWindow(std::move(d), u"NONAME");
}

std::optional<QString> TDIBMainForm::AskPictureFile() {
    std::optional<QString> file;
    if (askOpenFile) {
        file = askOpenFile();
    } else {
        const QString name = QFileDialog::getOpenFileName(this, tr("Open..."), openFolder_,
                                                          DialogFilters(GetDIBOpenFilter()).join(";;"));
        if (!name.isEmpty()) file = name;
    }
    // The folder is remembered as soon as a file is chosen, even if opening it fails afterwards.
    if (file) openFolder_ = QFileInfo(*file).absolutePath();
    return file;
}

void TDIBMainForm::OpenFile() {
    if (!AskSaveChanges()) return;
    if (const std::optional<QString> file = AskPictureFile()) OpenPictureFile(*file);
}

bool TDIBMainForm::OpenPictureFile(const QString& name) {
    dib picture;
    // The file is read into a local dib, so a failure leaves the frame and the save settings as
    // they were. The reader goes by content, while the format for saving is taken from the file's
    // extension below.
    const std::string error = OpenDibWithError(picture, FileName(name), kOpenByContent, dibSettings);
    if (picture.poi == nullptr) {
        messages_->show(MessageKind::Error, QString::fromStdString(error).toStdU16String(),
                        translation_.LanguageMessage(27) + name.toStdU16String());
        ShowProzent->setValue(0);
        return false;
    }
    LoadIntoFrame(std::move(picture), QFileInfo(name).fileName().toStdU16String());
    SaveFormat = FormatOfExtension(name);
    cansave = SaveFormat != 0;
    // Code 3 is BMP, the first line of the filter, which "Save as..." then offers.
    if (!cansave) SaveFormat = 3;
    SaveFilename = name;
    UpdateAllColors();
    UpdateMenuItems();
    return true;
}

// An empty result means the user cancelled; both callers then give up the save before anything is
// written.
std::optional<int> TDIBMainForm::JpegQuality() {
    if (askJpegQuality) return askJpegQuality();
    TJPEGQForm form(this);
    TranslateComponents(&form, translation_);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.QualED1->value();
}

bool TDIBMainForm::WritePicture(const QString& file, int32_t format) {
    // A write-protected file (no write permission for anyone) stays as it is: the save fails
    // instead of replacing it, whatever rights the program runs with.
    const QFileInfo info(file);
    std::error_code ec;
    // The write bits are read from the file itself. Mode 0444 has none and counts as protected,
    // 0644 does not; if the status cannot be read, the save is tried.
    const auto perms = std::filesystem::status(FileName(file), ec).permissions();
    const bool protectedFile = !ec && info.exists() &&
                               (perms & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write)) == std::filesystem::perms::none;
    bool written = false;
    if (!protectedFile) written = SaveDib(frame_->di, FileName(file), format, dibSettings);
    ShowProzent->setValue(0);
    if (!written) {
        messages_->show(MessageKind::Information, translation_.LanguageMessage(5) + file.toStdU16String());
        return false;
    }
    // The picture counts as unchanged only after a successful write; after a failure the changed
    // flag and the window name stay, so the user can try again.
    frame_->changed = false;
    frame_->WinName = info.fileName().toStdU16String();
    UpdateCaption();
    return true;
}

void TDIBMainForm::SaveFile() {
    if (!cansave) {
        SaveFileAs();
        return;
    }
    // Codes 7 and 8 are .jif and .jpg, the two formats that ask for a quality first.
    if (SaveFormat == 7 || SaveFormat == 8) {
        const std::optional<int> q = JpegQuality();
        if (!q) return;
        dibSettings.SetJPEGQual(*q);
    }
    WritePicture(SaveFilename, SaveFormat);
}

void TDIBMainForm::SaveFileAs() {
    std::optional<std::pair<QString, int>> chosen;
    if (askSaveFile) {
        chosen = askSaveFile();
    } else {
        const QStringList filters = DialogFilters(GetDIBSaveFilter());
        // Turns the format code back into a filter position: code 8 gives 5, the sixth line. A
        // position the list lacks gives an empty string.
        QString selected = filters.value(std::clamp(SaveFormat - 3, 0, 12));
        QFileDialog dialog(this, tr("Save as..."), saveFolder_);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(selected);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = std::make_pair(dialog.selectedFiles().first(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
    }
    if (!chosen) return;
    QString file = chosen->first;
    const int index = chosen->second;
    saveFolder_ = QFileInfo(file).absolutePath();
    // The index counts from 1. A name typed without an extension gets that of the chosen filter:
    // with index 2, "photo" becomes "photo.dib" and is written as format 4.
    if (QFileInfo(file).suffix().isEmpty() && index >= 1 && index <= 13)
        file += kSaveExtensions[static_cast<size_t>(index - 1)];
    // An unknown filter arrives as 0, because indexOf returns -1, and ends the command here.
    if (index < 1 || index > 13) return;
    const int32_t format = index + 2;
    if (format == 7 || format == 8) {
        const std::optional<int> q = JpegQuality();
        if (!q) return;
        dibSettings.SetJPEGQual(*q);
    }
    // Name and format are taken over after the write has succeeded, so a failed "Save as..." does
    // not redirect the next "Save".
    if (!WritePicture(file, format)) return;
    cansave = true;
    SaveFormat = format;
    SaveFilename = file;
}

}  // namespace halvora
