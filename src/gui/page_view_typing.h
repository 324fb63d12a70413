// Direct typing in the page view: an application-wide key filter hands the keys typed while the
// view has the focus to the typing core, the view shows its own blinking 2-pixel caret and the
// marking inverted over the page picture, and the clipboard takes marked text as formatted text
// and gives text to type.
#pragma once

#include "edit/text/caret_model.h"
#include "edit/text/typing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QImage;
class QKeyEvent;
class QMimeData;
class QPainter;
class QWidget;

namespace halvora {

class DocumentState;
class PageView;
class PageViewTools;
struct PressValues;

// Inverts the cells (pixels of the page as shown, moved by offset) on the painter: XOR with white,
// so drawing them twice gives the picture back.
void DrawMarkingToCanvas(QPainter& p, const std::vector<QRect>& cells);

// The copied paragraphs as the clipboard's formatted text (HTML with sizes and colours) and plain
// text.
QMimeData* CopiedTextMime(const std::vector<CopiedParagraph>& paragraphs);

class PageViewTyping final : public QObject {
    Q_OBJECT
public:
    PageViewTyping(DocumentState& doc, PageView& view, PageViewTools& tools, QWidget* window);

    CaretModel& caret() { return caret_; }
    // Sets the caret after character pos of record index (its page becomes the caret page) and
    // gives the view the focus. False (message 53 once) when the page's content is not decoded.
    bool StartAt(int32_t index, int32_t pos, bool reflow);
    // A press of the typing tool (or a double click on a text run): the caret goes to the run
    // under the press, else typing ends.
    bool ClickToCaret(const PressValues& p, bool reflow);
    // Ends typing: the caret goes away; page and positions stay.
    void EndTyping();
    bool typing() const { return caret_.HasCaret() && active_; }

    // The caret and the marking in pixels of the paint box (empty when not shown).
    QRect caretOnScreen() const;
    std::vector<QRect> markingOnScreen();

    // The keys (also what the event filter hands on).
    bool HandleKey(QKeyEvent* e);
    void CopyText();
    void PasteTextFromClipboard();
    // "Copy the text to the clipboard": the document's text as the text export lays it out.
    void CopyDocumentText();
    // "Paste text from the clipboard and select position...": the add-text tool, whose next press
    // opens the Add text dialog with the clipboard's text.
    void PasteTextClipActionExecute();
    // The add-text press: the clipboard's text once after that command (choosing another tool
    // ends the mode), else nothing.
    std::optional<std::u16string> TakeTextToPaste();

    // Whether the slow-typing question counts as asked in this run. Window tests set it: how long a
    // key's repaint takes there says more about the machine's load than about the file.
    void SetSlowTypingAsked(bool asked) { askedslow_ = asked; }

    // A double click on the page's only selected object when it is a picture: the picture's
    // editing cycle for that object index.
    std::function<void(int32_t)> editPicture;
    // Called when typing ends (the text typed into may have grown under the pointer).
    std::function<void()> typingEnded;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activate(const CaretModel& c);
    // New text at a press: an empty run with the caret in it.
    bool NewTextAt(const PressValues& p);
    // After a key: the caret page is drawn again when the document changed, only within the
    // rectangle the key collected when partial is set.
    void AfterEdit(bool changed, bool partial = false);
    // The rectangle collected by the last key, with the caret run as it is now, in pixels of the
    // caret page as shown.
    std::optional<QRect> RepaintPart();
    // "Draw only text when edit text" acts while typing: the pages are drawn again when it
    // starts or stops acting.
    void ShowOnlyText(bool on);
    // The caret page drawn anew, with or without the flow limits.
    void RepaintCaretPage();
    // Scrolls the view vertically so that the caret is inside it.
    void ScrollCursorinView();
    void SyncMarkingState();
    void Paint(QPainter& p);
    std::optional<QRect> ShownRect(const TRect& r) const;
    bool Option(const char* name) const;
    bool DoubleClick(QPoint at);

    DocumentState& doc_;
    PageView& view_;
    PageViewTools& tools_;
    QWidget* window_;
    CaretModel caret_;
    bool active_ = false;
    bool blinkOn_ = true;
    QTimer blink_;
    QElapsedTimer lastKey_;
    bool askedslow_ = false;
    bool intextpastemode_ = false;
};

}  // namespace halvora
