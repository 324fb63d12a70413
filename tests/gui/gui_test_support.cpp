// The application object for the window tests and their helpers.
#include "gui/gui_test_support.h"

#include "gui/main_form.h"
#include "gui/page_view_typing.h"
#include "pdf/file/classic_pdf_builder.h"
#include "test_paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <cstdlib>
#include <fstream>

namespace halvora::testing {

namespace {

// Sets up one QApplication for the whole test run and gives the window tests PDF files, shown
// forms, picture comparison and answers to modal windows. googletest calls SetUp before the first
// test, so the helpers may count on an application object. The PDF builders return text, which
// OpenedForm writes to disk and opens in a form from ShownForm. Answers wait in two queues shared
// by the whole process; a repeating timer started by the first request takes them out while a
// modal window runs its own event loop, and the texts of answered windows gather in one list.
class GuiEnvironment final : public ::testing::Environment {
public:
    // The environment variables have to be in place before the QApplication is built, because its
    // constructor picks the platform plugin.
    void SetUp() override {
        // Offscreen unless a run on a real display asks for its platform (the screenshots).
        const char* platform = std::getenv("HALVORA_TEST_PLATFORM");
        setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
        // Settings and the program's user files go to a folder of this run.
        home_ = std::make_unique<ScratchFolder>();
        setenv("HOME", home_->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_->path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_->path() / "config").c_str(), 1);
        // QApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static and outlive this call.
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        // Debug messages and warnings rank below QtCriticalMsg and are dropped, which keeps the
        // test output readable.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type >= QtCriticalMsg) std::fprintf(stderr, "qt: %s\n", qPrintable(text));
        });
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("Halvora");
        QApplication::setOrganizationName("Vorlund");
    }
    // The application goes first, so that the home folder still exists while it shuts down.
    void TearDown() override {
        app_.reset();
        home_.reset();
    }

private:
    std::unique_ptr<ScratchFolder> home_;
    std::unique_ptr<QApplication> app_;
};

// googletest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

std::vector<QString> answered;

// Gives up to six significant digits without trailing zeros: 612 becomes "612", 306.5 stays
// "306.5". From a million up %g switches to an exponent, which PDF numbers do not have, so page
// sizes must stay below that.
std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

std::string DrawnPdf(const std::vector<TestPage>& pages) {
    ClassicPdf pdf;
    const int count = static_cast<int>(pages.size());
    std::string kids;
    // Page i is object 3 + 2i and its content the number after it. Two pages give "3 0 R 5 0 R ",
    // with contents 4 and 6.
    for (int i = 0; i < count; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(count) + " >>");
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}, {1}, {2}};
    for (int i = 0; i < count; ++i) {
        const TestPage& p = pages[static_cast<size_t>(i)];
        const int page = 3 + 2 * i, content = page + 1;
        // A red block at the top left, a blue bar along the bottom, a green diagonal and a black
        // frame: no turn or mirror of the page looks the same.
        const std::string w = Num(p.width), h = Num(p.height);
        // PDF coordinates start at the bottom left: on a page 792 high the block runs from 672 to
        // 772, 20 points below the top edge.
        std::string ops = "1 0 0 rg 20 " + Num(p.height - 120) + " 100 100 re f\n";
        ops += "0 0 1 rg 0 0 " + w + " 30 re f\n";
        ops += "0 0.6 0 RG 4 w 0 0 m " + w + " " + h + " l S\n";
        ops += "0 g 1 w 10 10 " + Num(p.width - 20) + " " + Num(p.height - 20) + " re S\n";
        // The purple bar widens by 5 points a page (10, 15, 20), so pages of equal size can still
        // be told apart.
        ops += "0.5 0 0.5 rg " + Num(p.width / 2) + " " + Num(p.height / 2) + " " + Num(10.0f + 5 * i) + " 40 re f\n";
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents " +
                           std::to_string(content) + " 0 R";
        if (p.rotate != 0) dict += " /Rotate " + std::to_string(p.rotate);
        dict += " >>";
        pdf.Obj(page, dict);
        pdf.Obj(content, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "endstream");
        rows.push_back({page});
        rows.push_back({content});
    }
    // /Size is the highest object number plus one: with two pages the last object is 6 and the
    // size 7.
    pdf.StartXRef(pdf.XRef(rows, "<< /Size " + std::to_string(3 + 2 * count) + " /Root 1 0 R >>"));
    return pdf.text;
}

std::string OnePagePdf(std::string_view ops, bool info) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + std::string(ops) + "\nendstream");
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}};
    std::string trailer = "<< /Size 6 /Root 1 0 R >>";
    // The information dictionary becomes object 6, so the table gets one more row and /Size rises
    // from 6 to 7.
    if (info) {
        pdf.Obj(6, "<< /Producer (Test) >>");
        rows.push_back({6});
        trailer = "<< /Size 7 /Root 1 0 R /Info 6 0 R >>";
    }
    pdf.StartXRef(pdf.XRef(rows, trailer));
    return pdf.text;
}

QImage RenderToolPicture(const std::filesystem::path& file, int page, double dpi) {
    const std::filesystem::path out = file.string() + ".render.png";
    const QStringList args = {QString::fromStdString(file.string()), "--page", QString::number(page), "--dpi",
                              QString::number(dpi), "--out", QString::fromStdString(out.string()), "--annotations"};
    // A tool that cannot start or crashes gives a negative result, so this covers those cases as
    // well as a failing exit code.
    if (QProcess::execute(HALVORA_RENDER_PATH, args) != 0) return {};
    QImage picture(QString::fromStdString(out.string()));
    std::filesystem::remove(out);
    return picture.convertToFormat(QImage::Format_RGB32);
}

int64_t DifferentPixels(const QImage& a, const QImage& b) {
    // Sizes 300 x 200 and 200 x 300 count as 300 * 300 = 90000. Two null pictures have equal sizes
    // and give 0, so a caller should check for null first.
    if (a.size() != b.size()) return int64_t{std::max(a.width(), b.width())} * std::max(a.height(), b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t differ = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        // The mask leaves out the top byte, which holds no colour in RGB32.
        for (int col = 0; col < x.width(); ++col) differ += (p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF);
    }
    return differ;
}

std::unique_ptr<TMainForm> ShownForm(const ScratchFolder& folder, std::vector<std::string> params) {
    auto form = std::make_unique<TMainForm>(std::move(params), folder.path());
    // A key that repaints slowly under load would otherwise ask once whether to draw only text,
    // and the box would take keys, answers and pixels meant for the test.
    if (auto* typing = form->findChild<PageViewTyping*>()) typing->SetSlowTypingAsked(true);
    form->resize(1000, 760);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Keys reach the page only through the focused widget; on a loaded machine the window can be exposed
    // well before it becomes the active one, and typed keys would then go nowhere.
    form->activateWindow();
    // The widget's own state, which the keys need: qWaitForWindowActive could return before the
    // application counted the window as active.
    TMainForm* shown = form.get();
    // Returns as soon as the window is active; the minute is just the upper limit. A failed
    // expectation marks the test as failed but still hands back the form.
    EXPECT_TRUE(QTest::qWaitFor([shown] { return shown->isActiveWindow(); }, 60000));
    form->FirstShow();
    return form;
}

std::unique_ptr<TMainForm> OpenedForm(const ScratchFolder& folder, const std::vector<TestPage>& pages,
                                      std::filesystem::path* file) {
    const std::filesystem::path name = folder.path() / "plan.pdf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // OpenFile reads it.
    std::ofstream(name, std::ios::binary) << DrawnPdf(pages);
    if (file) *file = name;
    auto form = ShownForm(folder);
    EXPECT_TRUE(form->OpenFile(name.string()));
    return form;
}

namespace {

std::deque<QMessageBox::StandardButton> boxAnswers;
std::deque<std::optional<QString>> inputAnswers;
bool autoOk = false;

// Handles at most one window per timer tick. Modal windows other than message boxes and input
// dialogs are left alone.
void AnswerOpenModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Without a waiting answer or automatic OK the box stays open, and a later tick can still
        // answer it.
        if (boxAnswers.empty() && !autoOk) return;
        QMessageBox::StandardButton button = QMessageBox::Ok;
        // A queued answer goes before the automatic OK.
        if (!boxAnswers.empty()) {
            button = boxAnswers.front();
            boxAnswers.pop_front();
        }
        // Noted before the click, since closing the box may end its life.
        answered.push_back(box->text());
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            // The box has no such button; rejecting it still closes it, so the test does not hang.
            box->reject();
        }
    } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        if (inputAnswers.empty()) return;
        // A copy, because pop_front destroys the queue's element.
        const std::optional<QString> text = inputAnswers.front();
        inputAnswers.pop_front();
        answered.push_back(input->labelText());
        // An empty string is still a text and is confirmed; nullopt alone cancels.
        if (text) {
            input->setTextValue(*text);
            input->accept();
        } else {
            input->reject();
        }
    }
}

// Needs the application object, which becomes the timer's parent. Later calls find the timer
// running and return, so requests share one timer that looks for a modal window every 10 ms.
void StartAnswering() {
    static QTimer* timer = nullptr;
    if (timer) return;
    timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [] { AnswerOpenModal(); });
    timer->start(10);
}

}  // namespace

// Appends to what is already waiting, so several calls in a row are answered in call order.
void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons) {
    boxAnswers.insert(boxAnswers.end(), buttons.begin(), buttons.end());
    StartAnswering();
}

void AnswerInputs(std::vector<std::optional<QString>> texts) {
    inputAnswers.insert(inputAnswers.end(), texts.begin(), texts.end());
    StartAnswering();
}

void SetAutoOk(bool on) {
    autoOk = on;
    StartAnswering();
}

// Zero after an action means that the queued answers were used up, so the expected windows did
// appear. Automatic OKs are not counted.
size_t PendingAnswers() { return boxAnswers.size() + inputAnswers.size(); }

// The timer keeps ticking but finds nothing to give. The list of answered texts stays as it is.
void ClearAnswers() {
    boxAnswers.clear();
    inputAnswers.clear();
    autoOk = false;
}

// Hands out the list itself, so a test can clear it before the step it wants to check.
std::vector<QString>& AnsweredTexts() { return answered; }

}  // namespace halvora::testing
