// The vectoriser window offscreen: a picture opened, a scale drawn with two clicks, recognition,
// the DXF saved and read back; Cancel during recognition, a scale of no length, and the main
// window's route from the current page.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/vectoriser_dialogs.h"
#include "gui/vectoriser_window.h"

#include "export/vector_dxf_read.h"
#include "export/vector_picture.h"
#include "foundation/translation.h"
#include "platform/dib/dib_library.h"
#include "platform/services.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

// Runs work while answering the modal windows that open, in order.
void WithAnswers(const std::function<void()>& work, std::vector<std::function<void(QWidget*)>> answers) {
    auto pending = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(answers));
    auto seen = std::make_shared<QWidget*>(nullptr);
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [pending, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == *seen || pending->empty()) return;
        *seen = modal;
        const auto answer = pending->front();
        pending->erase(pending->begin());
        answer(modal);
    });
    timer.start();
    work();
    timer.stop();
    EXPECT_TRUE(pending->empty()) << pending->size() << " windows did not open";
}

class RecordedMessages : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { texts.emplace_back(text); }
    std::vector<std::u16string> texts;
};

// A white picture with a black frame of 10 pixels around (20, 20) to (179, 79).
dib FramePicture(int32_t w = 200, int32_t h = 100) {
    dib d;
    newdib(d, w, h, 24);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool ink = x >= 20 && x < 180 && y >= 20 && y < 80 && (x < 30 || x >= 170 || y < 30 || y >= 70);
            setpixel(d, x, y, ink ? 0 : 0xFFFFFF);
        }
    }
    return d;
}

class VectoriserWindow : public ::testing::Test {
protected:
    VectoriserWindow() : form(translation, nullptr) {
        form.setMessageSink(&messages);
        form.show();
    }
    // Clicks the picture point (x, y) at the window's zoom.
    void Click(double x, double y) {
        const double z = form.ZoomEd->value() / 100.0;
        QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, QPoint(static_cast<int>(x * z), static_cast<int>(y * z)));
    }
    // Draws a scale from (x1, y1) to (x2, y2) and gives it `units` in the dialog.
    void DrawScale(double x1, double y1, double x2, double y2, double units) {
        form.DrawScaleBtn->click();
        Click(x1, y1);
        WithAnswers([&] { Click(x2, y2); }, {[units](QWidget* w) {
                        auto* dialog = qobject_cast<TScaleDXFForm*>(w);
                        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                        dialog->ScaleEd->setValue(units);
                        QTimer::singleShot(0, dialog, &QDialog::accept);
                    }});
    }

    ScratchFolder folder;
    Translation translation;
    RecordedMessages messages;
    TMirendoForm form;
};

TEST_F(VectoriserWindow, OpenScaleRecogniseSave) {
    const fs::path picture = folder.path() / "frame.png";
    ASSERT_TRUE(SaveDib(FramePicture(), picture.string(), static_cast<int32_t>(DibFileType::Png)));
    EXPECT_FALSE(form.OpenPic(QString::fromStdString((folder.path() / "missing.png").string())));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, 19), u"Error opening file ");
    ASSERT_TRUE(form.OpenPic(QString::fromStdString(picture.string())));
    EXPECT_EQ(form.model().width(), 200);
    EXPECT_EQ(form.ZoomEd->value(), ZoomToFit(form.ScrollBox1->viewport()->width(), 200));
    // The view takes the picture's size at the zoom.
    const double z = form.ZoomEd->value() / 100.0;
    EXPECT_EQ(form.PaintBox1->size(), QSize(static_cast<int>(200 * z), static_cast<int>(100 * z)));
    form.ZoomEd->setValue(250);
    EXPECT_EQ(form.PaintBox1->size(), QSize(500, 250));
    form.ZoomEd->setValue(static_cast<int>(z * 100));

    // The frame's width is 160 pixels; call it 80 units.
    DrawScale(20, 50, 180, 50, 80);
    EXPECT_TRUE(form.model().scaleSet());
    EXPECT_NEAR(form.model().scalezoom(), 0.5, 0.5 / form.ZoomEd->value() * 100);

    form.ErkennenBtn->click();
    EXPECT_EQ(form.model().plines().size(), 2u);
    const fs::path dxf = folder.path() / "frame.dxf";
    ASSERT_TRUE(form.SaveDxfTo(false, QString::fromStdString(dxf.string())));
    std::vector<tpoly> polys;
    ASSERT_TRUE(LoadDxf(dxf, polys));
    ASSERT_EQ(polys.size(), 2u);
    double maxX = 0;
    for (const tpoly& p : polys) {
        for (const Tmypoi& v : p.ps) maxX = std::max(maxX, v.x);
    }
    EXPECT_NEAR(maxX, 180 * form.model().scalezoom(), 1e-9);
    EXPECT_EQ(form.windowTitle(), "Vorlund Mirendo 3.0");

    const fs::path saved = folder.path() / "frame-1bit.png";
    ASSERT_TRUE(form.SavePictureTo(QString::fromStdString(saved.string()), 3));
    dib back;
    OpenDib(back, saved.string(), kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    EXPECT_EQ(DibWidth(back), 200);
}

TEST_F(VectoriserWindow, AScaleOfNoLengthIsRefused) {
    ASSERT_TRUE(form.UseScannedDib(FramePicture()));
    DrawScale(50, 50, 150, 50, 20);
    const double before = form.model().scalezoom();
    DrawScale(60, 60, 60, 60, 7);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(form.model().scalezoom(), before);
}

TEST_F(VectoriserWindow, CancelDuringRecognitionKeepsWhatWasLinked) {
    // Many small dots: linking them takes long enough for the Cancel button to be pressed.
    dib d;
    newdib(d, 1600, 1200, 1);
    for (int32_t y = 0; y < 1200; ++y) std::fill_n(d.TopRow(y), d.bytew, uint8_t{0x99});
    ASSERT_TRUE(form.UseScannedDib(std::move(d)));
    // Cancel once the first stripe is linked (its caption shows), as a user would while it runs.
    const QMetaObject::Connection press = QObject::connect(&form, &QWidget::windowTitleChanged, [this](const QString& title) {
        if (title == "Connect straight line segments...") form.BreakBtn->click();
    });
    EXPECT_FALSE(form.Recognise(false));
    QObject::disconnect(press);
    EXPECT_GT(form.model().plines().size(), 0u);
    EXPECT_TRUE(form.ErkennenBtn->isEnabled());
    // Escape while nothing runs closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(VectoriserRoute, ThePageBecomesAPictureAtTheChosenResolution) {
    ScratchFolder folder;
    const std::unique_ptr<TMainForm> main = OpenedForm(folder, {{300, 200}});
    ASSERT_TRUE(main);
    QAction* action = main->action("ConverttoPicExportasDXFAction");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    int32_t width = 0, height = 0;
    WithAnswers([&] { action->trigger(); },
                {[](QWidget* w) {
                     auto* dialog = qobject_cast<TBitmapResolutionSimpleForm*>(w);
                     ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                     dialog->findChild<QPushButton*>("Res72Btn")->click();
                     EXPECT_EQ(dialog->ResEd->value(), 72);
                     QTimer::singleShot(0, dialog, &QDialog::accept);
                 },
                 [&](QWidget* w) {
                     auto* window = qobject_cast<TMirendoForm*>(w);
                     ASSERT_NE(window, nullptr) << w->metaObject()->className();
                     width = window->model().width();
                     height = window->model().height();
                     // Given before the window showed, the picture fills the view's width now.
                     EXPECT_EQ(window->ZoomEd->value(), ZoomToFit(window->ScrollBox1->viewport()->width(), width));
                     QTimer::singleShot(0, window->BackBtn, &QPushButton::click);
                 }});
    // 72 / 100 pixels per point.
    EXPECT_NEAR(width, 216, 1);
    EXPECT_NEAR(height, 144, 1);
}

}  // namespace
}  // namespace halvora::testing
