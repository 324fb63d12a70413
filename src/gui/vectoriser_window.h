// The vectoriser window: shows the working 1-bit picture with the recognised lines in red, takes
// pictures from files, scanners and the main window, lets the user draw a scale into the picture,
// and runs recognition and the DXF save of the headless vectoriser with a cancel button.
#pragma once

#include "export/vectoriser.h"
#include "platform/dib/dib.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace halvora {

class MessageSink;
class Scanner;
class TMainForm;
class Translation;
class TMirendoForm;

// The picture at the zoom, the lines over it and the scale segment being drawn.
class VectorView final : public QWidget {
    Q_OBJECT
public:
    explicit VectorView(TMirendoForm& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TMirendoForm& form_;
};

class TMirendoForm final : public QDialog {
    Q_OBJECT
public:
    TMirendoForm(Translation& translation, QWidget* parent);
    ~TMirendoForm() override;

    Vectoriser& model() { return model_; }
    // Message boxes go here (tests record them).
    void setMessageSink(MessageSink* sink) { messages_ = sink; }

    // Takes a picture over (reduced to 1 bit) and fits the zoom to the view's width; nothing for
    // a picture without pixels.
    bool UseScannedDib(dib picture);
    // Reads a picture file; "Error opening file" and the picture stays when it cannot be read.
    bool OpenPic(const QString& file);
    // Recognises outlines or mid lines; false when cancelled.
    bool Recognise(bool midlines);
    // The DXF save after its file dialog; false (with a message when writing failed) when no
    // file was written.
    bool SaveDxfTo(bool midlines, const QString& file);
    // Saves the working picture as BMP (filter 1), JPEG (2) or PNG (3).
    bool SavePictureTo(const QString& file, int filter);
    // Starts drawing a scale: the next two clicks on the picture set its ends.
    void DrawScale();

    // The cancel request the running work polls.
    bool globalbreakit = false;
    bool running() const { return running_; }

    QSpinBox* ZoomEd = nullptr;
    QDoubleSpinBox* AbwEd = nullptr;
    QSpinBox* SchwellEd = nullptr;
    QSpinBox* SkaleOutEd = nullptr;
    QDoubleSpinBox* AbweichEd = nullptr;
    QSpinBox* Test2Ed = nullptr;
    QSpinBox* TestEd = nullptr;
    QCheckBox* KreisBogenCheck = nullptr;
    QCheckBox* ShowLinesCheck = nullptr;
    QCheckBox* ViewPicCheck = nullptr;
    QPushButton* OpenPicsBtn = nullptr;
    QPushButton* SavePicBtn = nullptr;
    QPushButton* ErkennenBtn = nullptr;
    QPushButton* SaveDXFBtn1 = nullptr;
    QPushButton* BitBtnXP2 = nullptr;
    QPushButton* BitBtnXP3 = nullptr;
    QPushButton* SelectScannerBtn = nullptr;
    QPushButton* ScanBtn = nullptr;
    QPushButton* DrawScaleBtn = nullptr;
    QPushButton* BreakBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    VectorView* PaintBox1 = nullptr;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    friend class VectorView;
    class Sink;

    void BuildControls();
    void LoadStoredOptions();
    void StoreOptions() const;
    void ReadSettings();
    void PictureChanged();
    // The view's size at the zoom: the picture's pixels times zoom / 100, cut to whole pixels.
    void ResizeView();
    void FitZoom();
    void SetWorking(bool working);
    void Message(int number, const QString& suffix);
    void ScaleClick(double x, double y);
    void OpenPicsBtnClick();
    void SavePicBtnClick();
    void SaveDXFBtnClick(bool midlines);
    void SelectScannerBtnClick();
    void ScanBtnClick();
    double zoom() const;

    Translation& translation_;
    Vectoriser model_;
    QImage image_;
    // Polylines found while recognition runs, shown until it ends.
    std::vector<VecPolyline> found_;
    MessageSink* messages_ = nullptr;
    std::unique_ptr<MessageSink> boxes_;
    std::unique_ptr<Scanner> scanner_;
    QString maincap_;
    bool running_ = false;
    bool fitPending_ = false;
    // The scale being drawn.
    bool inscale_ = false;
    int scalemode_ = 0;
    double scalex_ = 0, scaley_ = 0, scalex2_ = 0, scaley2_ = 0;
};

// Gives a picture to the vectoriser window (made once, kept with the main window) and shows it
// modally.
void ExportalsDXFDatei1Click(TMainForm& form, dib picture);

// The current page as a picture at the resolution the user picks (resolution / 100 pixels per
// point), then the vectoriser.
void ConverttoPicExportasDXFActionExecute(TMainForm& form);

// Connects the page-to-picture action and the DXF panel's button to the vectoriser.
void ConnectVectoriser(TMainForm& form);

}  // namespace halvora
