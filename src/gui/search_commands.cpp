/*
 * Connects the search and replace menu actions to the text functions that do the work. A command
 * asks for its values through a replaceable dialog function, keeps the answer as the next
 * proposal, and then runs the work through Run, which shows wildcard errors as messages. The two
 * page searches end in ShowFound, which moves the view to the hit or puts it back. The folder
 * commands work with the form's own document state and reload the document tabs afterwards.
 */
#include "gui/search_commands.h"

#include "pdf/content/content_splice.h"
#include "edit/text/folder_search.h"
#include "edit/text/search_replace.h"
#include "foundation/utf.h"
#include "gui/document_tabs.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/search_dialogs.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace halvora {

namespace {

// The bounds of a mark's four corners.
QRect MarkBounds(const TTextMarkInt& q) {
    // The corners come in no fixed order, since a mark may be turned or mirrored; the smallest and
    // largest values give the upright box around it.
    const auto [left, right] = std::minmax({q.x1, q.x2, q.x3, q.x4});
    const auto [top, bottom] = std::minmax({q.y1, q.y2, q.y3, q.y4});
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString Message(TMainForm& form, int n) { return QString::fromStdU16String(form.doc().translation.LanguageMessage(n)); }

// Goes through Qt's file name encoding, so that the path has the bytes the platform expects for
// names outside ASCII.
std::filesystem::path PathOf(const std::u16string& name) {
    return QFile::encodeName(QString::fromStdU16String(name)).toStdString();
}

}  // namespace

// The form is the parent of this object and of the results window and so destroys both. Closing
// the results window sets escapepressed in the document's flags.
SearchCommands::SearchCommands(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("SearchCommands");
    results_ = new TSearchResultForm(&form);
    results_->onClose = [this] { form_.doc().flags.escapepressed = true; };
    results_->onOpen = [this](const QString& file) { form_.OpenFile(QFile::encodeName(file).toStdString()); };
    askSearch = [this](const std::u16string& start) { return AskTextSearch(&form_, start, Message(form_, 139)); };
    askReplace = [this](const SearchReplaceValues& start) { return AskTextReplace(&form_, start); };
    askSourceReplace = [this](const SearchReplaceValues& start) { return AskSourceReplace(&form_, start); };
    askPrices = [this](const ReplacePricesValues& start) { return AskReplacePrices(&form_, start); };
    askBatch = [this](const BatchSearchValues& start) { return AskBatchReplace(&form_, start); };
    askFolderSearch = [this](const FolderSearchValues& start) { return AskFolderSearch(&form_, start); };
}

// The exception is caught inside the work, so it does not pass through RunDocumentWork. The caller
// goes on normally afterwards: in a search, found then keeps its 0.
void SearchCommands::Run(const std::function<void()>& work) {
    form_.RunDocumentWork([&] {
        try {
            work();
        } catch (const WildcardError& e) {
            form_.doc().services().messages.show(MessageKind::Error, FromUtf8(e.what()));
        }
    });
}

// Searching again skips the dialog and uses the stored text; without an earlier search that text
// is empty and nothing happens.
void SearchCommands::Search(bool again) {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    if (!again) {
        const std::optional<std::u16string> search = askSearch(text_.search);
        if (!search) return;
        text_.search = WithoutMarks(*search);
    }
    if (text_.search.empty()) return;
    // A new search includes the current page, a repeated one begins after it: on page 3 they start
    // at 3 and 4.
    const int32_t start = CurrentPageNumber(doc) + (again ? 1 : 0);
    const double before = doc.view.pageed;
    int32_t found = 0;
    Run([&] { found = SearchWithinTextObjects(doc, text_.search, start); });
    ShowFound(found, before);
}

// Differs from Search in two ways: a new search begins at page 1 wherever the user is, and the
// text is kept exactly as entered.
void SearchCommands::SearchConnected(bool again) {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    if (!again) {
        const std::optional<std::u16string> search = askSearch(text_.search);
        if (!search) return;
        text_.search = *search;
    }
    if (text_.search.empty()) return;
    const int32_t first = again ? CurrentPageNumber(doc) + 1 : 1;
    const double before = doc.view.pageed;
    int32_t found = 0;
    Run([&] { found = SearchwithTextFlow(doc, text_.search, first); });
    ShowFound(found, before);
}

// Takes the page of the hit, or a value below 1 for none, and the view position from before the
// search. The hits themselves are read from the selected texts of the document.
void SearchCommands::ShowFound(int32_t page, double before) {
    DocumentState& doc = form_.doc();
    PageView& view = form_.view();
    if (page < 1) {
        // The search walked through the pages; the view stays where the user was.
        doc.view.pageed = before;
        if (view.onPageFollowed) view.onPageFollowed();
        doc.services().messages.show(MessageKind::Information, Message(form_, 71).toStdU16String(),
                                     Message(form_, 139).toStdU16String());
        return;
    }
    // The hits are the selection: the view frames them as it frames selected objects.
    form_.pageTools().gestures().RefreshSelectionRect();
    // As "go to page", but the page's interpretation holds the marks of the hits and is kept.
    doc.view.pageed = page;
    {
        // The block ends the scroll bars' quiet state before the page is announced and painted.
        QuietScrollBars quiet(view);
        view.SetScrollposToPage();
    }
    if (view.onPageFollowed) view.onPageFollowed();
    view.PaintBox1Paint();
    // The first hit in reading order comes into the view, a third from its top.
    std::optional<QRect> first;
    for (const ttext& t : doc.texte) {
        if (t.page != page || !t.selected) continue;
        const QRect r = MarkBounds(RareOf(t).selectedhhrect);
        // A smaller top wins, and the smaller left decides between equal tops: of hits at (80, 20)
        // and (10, 20), the second is taken.
        if (!first || r.top() < first->top() || (r.top() == first->top() && r.left() < first->left())) first = r;
    }
    // The point depends on the scroll position, so it is asked for only after the view has moved
    // to the page. Without a hit or a point the view stays at the page's start position.
    const std::optional<QPoint> at = first ? form_.pageTools().BoxPointOf(page, first->left(), first->top()) : std::nullopt;
    if (!at) return;
    const QSize box = view.paintBox()->size();
    {
        QuietScrollBars quiet(view);
        // A hit in the first two thirds is left alone. In a box 600 high, one at 700 scrolls by
        // 700 - 200 = 500 and ends at 200; a negative position scrolls back in the same way. The
        // width is treated alike.
        if (at->y() < 0 || at->y() >= box.height() * 2 / 3) {
            view.vertScrollBar()->setValue(view.vertScrollBar()->value() + at->y() - box.height() / 3);
        }
        if (at->x() < 0 || at->x() >= box.width() * 2 / 3) {
            view.horzScrollBar()->setValue(view.horzScrollBar()->value() + at->x() - box.width() / 3);
        }
    }
    view.PaintBox1Paint();
}

namespace {

// The replace dialog's answer as the settings both text replacements take.
ReplaceSettings SettingsOf(const SearchReplaceValues& v) {
    ReplaceSettings settings;
    settings.search = v.search;
    settings.replacement = v.replace;
    settings.onlyselected = v.onlyselected;
    return settings;
}

}  // namespace

void SearchCommands::ReplaceInTextObjects() {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    const std::optional<SearchReplaceValues> v = askReplace(text_);
    if (!v) return;
    // The searches share text_, so searching again after a replacement looks for the text entered
    // here.
    text_ = *v;
    const ReplaceSettings settings = SettingsOf(*v);
    Run([&] { SearchandReplacewithinTextObjects(doc, settings); });
}

void SearchCommands::ReplaceConnected() {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    const std::optional<SearchReplaceValues> v = askReplace(text_);
    if (!v) return;
    text_ = *v;
    const ReplaceSettings settings = SettingsOf(*v);
    Run([&] { SearchandReplacewithTextFlow(doc, settings); });
}

// Keeps its values in source_, apart from text_, so source code fragments do not turn up as
// proposals in the text dialogs.
void SearchCommands::ReplaceInSourceCode() {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    const std::optional<SearchReplaceValues> v = askSourceReplace(source_);
    if (!v) return;
    source_ = *v;
    Run([&] { SearchandReplacewithinsourcecode(doc, v->search, v->replace); });
}

void SearchCommands::ReplacePrices() {
    // The dialog shows also without a document.
    const std::optional<ReplacePricesValues> v = askPrices(prices_);
    if (!v) return;
    // Stored before the page check, so the factor entered without a document is proposed again
    // next time.
    prices_ = *v;
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    ReplaceSettings settings;
    settings.prices = true;
    settings.price = {v->usecomma, v->factor};
    settings.onlyselected = v->onlyselected;
    Run([&] { SearchandReplacewithinTextObjects(doc, settings); });
}

void SearchCommands::ReplaceInFolder() {
    const std::optional<BatchSearchValues> v = askBatch(batch_);
    if (!v) return;
    batch_ = *v;
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    // The two lists belong together by index, so replace needs at least as many entries as search.
    for (size_t i = 0; i < v->search.size(); ++i) pairs.emplace_back(v->search[i], v->replace[i]);
    Run([&] { SearchandReplaceWithinFolder(form_.doc(), PathOf(v->folder), pairs, text_.onlyselected); });
    form_.documentTabs().LoadFromDocument();
}

// Keeps the text in text_ as well, so it becomes the proposal of the page searches. Old results
// are cleared before the window is shown.
void SearchCommands::SearchInAllFiles() {
    const std::optional<FolderSearchValues> v = askFolderSearch(folder_);
    if (!v) return;
    folder_ = *v;
    text_.search = v->search;
    results_->clear();
    if (results_->isHidden()) results_->show();
    FolderSearchCallbacks callbacks;
    callbacks.file = [this](int32_t k, int32_t total) {
        results_->setInfo(Message(form_, 191) + ' ' + QString::number(k), Message(form_, 192) + ' ' + QString::number(total));
        // Lets the results window repaint during the run and handles its clicks, so closing it can
        // set escapepressed while the search is still going on.
        QApplication::processEvents();
    };
    callbacks.hit = [this](const FolderSearchHit& hit) {
        results_->addResult(QFile::decodeName(hit.file.string().c_str()), QString::fromStdU16String(hit.findspot));
    };
    // The namespace is needed because the member of the same name would hide the free function.
    Run([&] { halvora::SearchInAllFiles(form_.doc(), PathOf(v->folder), v->search, callbacks); });
    form_.documentTabs().LoadFromDocument();
    results_->setInfo(Message(form_, 78), QString());
}

// The returned object belongs to the form, so the caller must not delete it.
SearchCommands& ConnectSearchCommands(TMainForm& form) {
    auto* commands = new SearchCommands(form);
    const std::pair<const char*, std::function<void()>> table[] = {
        {"EditSearchwithineachtextobject1", [commands] { commands->Search(false); }},
        {"SearchagainAction", [commands] { commands->Search(true); }},
        {"EditSearchandReplacewithineachtextobject1", [commands] { commands->ReplaceInTextObjects(); }},
        {"SearchConnectObjetsAction", [commands] { commands->SearchConnected(false); }},
        {"SearchAgainConnectAction", [commands] { commands->SearchConnected(true); }},
        {"SearchAndReplaceflowingtext", [commands] { commands->ReplaceConnected(); }},
        {"EditSearchandReplacewithinsourcecodeofallpages1", [commands] { commands->ReplaceInSourceCode(); }},
        {"ReplacePricesAction", [commands] { commands->ReplacePrices(); }},
        {"SearchandReplaceWithinFolder", [commands] { commands->ReplaceInFolder(); }},
        {"SearchInAllFilesAction", [commands] { commands->SearchInAllFiles(); }},
        // The split tool, chosen from the menu as from the tool bar.
        {"Splittextobject1", [&form] {
             // The tool's action is looked up at each click, and a missing one is ignored.
             if (QAction* tool = form.tools().action("SplitTextObject1")) tool->trigger();
         }},
    };
    for (const auto& [name, work] : table) {
        // Names without an action in the form are skipped. The connection holds its own copy of
        // the function, so the local table may go away.
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, commands, work);
    }
    return *commands;
}

}  // namespace halvora
