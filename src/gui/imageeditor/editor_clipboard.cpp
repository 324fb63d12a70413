// The editor's clipboard: "Copy" puts the picture or the selection on it as a BMP (exact indexes
// and palette between our copies), as an image for other programs, and the selection's shape in
// the private type; pasting reads a BMP through our reader, else the clipboard's image.
#include "gui/imageeditor/editor_window.h"

#include "gui/imageeditor/image_view.h"
#include "imageeditor/selection_commands.h"
#include "platform/dib/dib_depth.h"
#include "render/page_picture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>

namespace halvora {

namespace {

std::span<const uint8_t> Bytes(const QByteArray& a) {
    return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<size_t>(a.size())};
}

// The clipboard's picture: a BMP through our reader; otherwise the image another program put
// there (composited on white). Empty when there is none or it cannot be read.
dib ClipboardPicture(const QMimeData* data, const DibSettings& settings) {
    dib picture;
    if (data == nullptr) return picture;
    if (data->hasFormat(kBmpMimeType)) {
        OpenDibFromMemory(picture, Bytes(data->data(kBmpMimeType)), kOpenByContent, settings);
        return picture;
    }
    QImage image;
    if (data->hasImage()) {
        image = qvariant_cast<QImage>(data->imageData());
    } else {
        for (const QString& format : data->formats()) {
            if (!format.startsWith("image/")) continue;
            image = QImage::fromData(data->data(format));
            if (!image.isNull()) break;
        }
    }
    if (image.isNull()) return picture;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    if (!Bitmap2DIB(opaque, picture)) picture = dib{};
    return picture;
}

}  // namespace

void TDIBMainForm::CopyToClipboard() {
    const ClipboardBlocks blocks = CopyToBlocks(*frame_);
    if (blocks.bmp.empty()) return;
    auto* data = new QMimeData;
    const QByteArray bmp(reinterpret_cast<const char*>(blocks.bmp.data()), static_cast<qsizetype>(blocks.bmp.size()));
    data->setData(kBmpMimeType, bmp);
    data->setData(kSelectionMimeType, QByteArray(reinterpret_cast<const char*>(blocks.selection.data()),
                                                 static_cast<qsizetype>(blocks.selection.size())));
    data->setImageData(QImage::fromData(bmp, "BMP"));
    QApplication::clipboard()->setMimeData(data);
    UpdateMenuItems();
}

void TDIBMainForm::CutToClipboard() {
    CopyToClipboard();
    DeleteSelection(*frame_);
    Repaint();
    UpdateCaption();
    UpdateMenuItems();
}

void TDIBMainForm::PasteAsNewPicture() {
    dib picture = ClipboardPicture(QApplication::clipboard()->mimeData(), dibSettings);
    if (picture.poi == nullptr) return;
    DIBCheckDepth16(picture);
    cansave = false;
    NewWindow(std::move(picture), u"");
}

void TDIBMainForm::PasteAsSelection(bool transparent) {
    frame_->SaveForUndo();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    dib picture = ClipboardPicture(data, dibSettings);
    if (picture.poi != nullptr) {
        const QByteArray selection = data->hasFormat(kSelectionMimeType) ? data->data(kSelectionMimeType) : QByteArray();
        halvora::PasteAsSelection(*frame_, std::move(picture), Bytes(selection), transparent);
    }
    scrollBox_->SyncFromFrame();
    Repaint();
    UpdateCaption();
    UpdateMenuItems();
}

void TDIBMainForm::EmptyClipboard() {
    QApplication::clipboard()->clear();
    UpdateMenuItems();
}

}  // namespace halvora
