// The crop box and duplicate-fields dialogs: millimetre and inch boxes that follow each other,
// the inches they hand over, and the stored duplicate settings.
#include "gui/gui_test_support.h"
#include "gui/length_pair_dialogs.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace halvora {
namespace {

// Types into the paired spin boxes of the crop box and duplicate-fields dialogs and checks both
// the partner box and the inches handed over. The first test works on a form it builds itself; the
// second goes through AskCropBox and AskDuplicateFields, which run their dialogs modally.
// CloseNextDialog therefore has to be called before the Ask function, since it only schedules what
// happens to the dialog that comes up next.
void TypeInto(QDoubleSpinBox* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
    box->interpretText();
}

void CloseNextDialog(std::function<void(QDialog&)> fill, bool ok) {
    // A zero timer fires on the next turn of an event loop, which here is the dialog's own, so the
    // dialog is already the active modal widget. If none is up, nothing is filled or closed.
    QTimer::singleShot(0, [fill = std::move(fill), ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        fill(*dialog);
        ok ? dialog->accept() : dialog->reject();
    });
}

TEST(LengthPairDialogs, CropMarginsFollowEachOtherInMillimetresAndInches) {
    TCropForm form;
    TypeInto(form.inchEdit(0), "1");
    EXPECT_EQ(form.millimetreEdit(0)->text(), "25.40 mm");
    EXPECT_NEAR(form.millimetreEdit(0)->value(), 25.4, 1e-9);
    TypeInto(form.millimetreEdit(2), "25.4");
    EXPECT_EQ(form.inchEdit(2)->text(), "1.0000 inch");
    TypeInto(form.millimetreEdit(3), "50.8");
    EXPECT_NEAR(form.values().bottom, 2.0, 1e-4);
    form.allPages()->setChecked(true);
    const CropBoxValues v = form.values();
    // Index 0 is left, 2 is right and 3 is bottom: 1 inch, 25.4 mm and 50.8 mm come back as 1, 1
    // and 2 inches.
    EXPECT_NEAR(v.left, 1.0, 1e-9);
    EXPECT_NEAR(v.right, 1.0, 1e-4);
    EXPECT_TRUE(v.allpages);
}

TEST(LengthPairDialogs, ValuesAfterOkAndNothingAfterCancel) {
    const CropBoxValues crop{0.5, 1.25, 0, 2, true};
    CloseNextDialog([&crop](QDialog& d) { static_cast<TCropForm&>(d).setValues(crop); }, true);
    EXPECT_EQ(AskCropBox(nullptr, {}), crop);
    CloseNextDialog([](QDialog& d) { TypeInto(static_cast<TCropForm&>(d).inchEdit(0), "3"); }, false);
    EXPECT_EQ(AskCropBox(nullptr, crop), std::nullopt);

    // The stored spaces show in millimetres too when the dialog opens.
    TDuplicateForm::Store({1, 0.2, 0});
    CloseNextDialog([](QDialog& d) {
        auto& form = static_cast<TDuplicateForm&>(d);
        // 0.2 inch stored times 25.4 gives 5.08 mm; below, 12.7 mm typed comes back as 0.5 inch.
        EXPECT_EQ(form.millimetreEdit(0)->text(), "5.08 mm");
        form.copiesEdit()->setValue(4);
        TypeInto(form.millimetreEdit(1), "12.7");
    }, true);
    const std::optional<DuplicateFieldsValues> dup = AskDuplicateFields(nullptr);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->copies, 4);
    EXPECT_NEAR(dup->xspace, 0.2, 1e-9);
    EXPECT_NEAR(dup->yspace, 0.5, 1e-4);
    EXPECT_EQ(TDuplicateForm::Stored(), *dup);
    // Cancel keeps the stored values.
    CloseNextDialog([](QDialog& d) { static_cast<TDuplicateForm&>(d).copiesEdit()->setValue(99); }, false);
    EXPECT_EQ(AskDuplicateFields(nullptr), std::nullopt);
    EXPECT_EQ(TDuplicateForm::Stored(), *dup);
}

}  // namespace
}  // namespace halvora
