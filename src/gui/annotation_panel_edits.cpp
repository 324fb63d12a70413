// The annotation panel's handlers.
#include "gui/annotation_panel_edits.h"

#include "annotations/comment_links.h"
#include "annotations/field_layout.h"
#include "annotations/form_calculation.h"
#include "document/bookmark_targets.h"
#include "document/link_open.h"
#include "edit/text/search_values.h"
#include "foundation/utf.h"
#include "gui/annotation_panel.h"
#include "gui/content_edit_dialogs.h"
#include "gui/forwarding_commands.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "gui/small_controls.h"
#include "gui/text_dialog_commands.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

namespace halvora {

namespace {

// Colours are 0x00BBGGRR in records and 0xRRGGBB in the colour boxes.
uint32_t Swap(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Load and Connect use the result without a null test, so name and class must match what the
// panel's constructor adds.
template <class W>
W* Control(const TAnnotationForm& panel, const char* name) {
    return qobject_cast<W*>(panel.control(name));
}

}  // namespace

// Being a child of the panel, this object is destroyed with it. It works on the commit owned by
// the page tools, the same one whose callbacks are wrapped below.
AnnotationPanelEdits::AnnotationPanelEdits(TAnnotationForm& panel, TMainForm& form)
    : QObject(&panel), panel_(panel), form_(form), doc_(form.doc()), commit_(form.pageTools().commit()) {
    setObjectName("AnnotationPanelEdits");
    openDocument = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // A changed value runs the form's calculations once its commit is through.
    commit_.repaintPage = [this, repaint = commit_.repaintPage](int32_t page) {
        if (doc_.form.needtocalcformfields) CalculateFormFields(doc_);
        if (repaint) repaint(page);
    };
    Connect();
    panel_.installEventFilter(this);
    // Key events go to the control that has the focus, so the filter must sit on the children as
    // well as on the panel. Controls created after this point would not be covered.
    for (QWidget* w : panel_.findChildren<QWidget*>()) w->installEventFilter(this);
}

// Finds the record the panel stands for: the current annotation of the page last shown in it. Null
// means there is no such page or annotation. The pointer leads into the page's list, so it must be
// fetched again after anything that may add or remove annotations.
TComment* AnnotationPanelEdits::Record(int32_t* pageOut) const {
    const int32_t page = panel_.lastatvicecommentpage;
    if (page < 1 || static_cast<uint32_t>(page) > doc_.pages.count) return nullptr;
    TPageRec& p = doc_.pages[static_cast<size_t>(page - 1)];
    if (p.acomment < 1 || static_cast<uint32_t>(p.acomment) > p.comments.count) return nullptr;
    if (pageOut) *pageOut = page;
    return &p.comments[static_cast<size_t>(p.acomment - 1)];
}

// Fills the controls from the record. A hidden panel is left alone, so the panel has to be shown
// first. dontchangenow keeps the filling from being taken for the user's edits, and its earlier
// value is put back at the end so that nested use works.
void AnnotationPanelEdits::Load() {
    int32_t page = 0;
    TComment* c = Record(&page);
    if (!c || !panel_.isVisible()) return;
    // CommentPos counts from 0, while the page number and acomment count from 1.
    const CommentPos at{static_cast<uint32_t>(page - 1), static_cast<uint32_t>(doc_.pages[static_cast<size_t>(page - 1)].acomment - 1)};
    const bool was = panel_.dontchangenow;
    panel_.dontchangenow = true;
    Control<QPlainTextEdit>(panel_, "KommentarMemo")->setPlainText(QString::fromStdU16String(GetCommentText(doc_, at)));
    Control<QLineEdit>(panel_, "CaptionEd")->setText(QString::fromStdU16String(GetCommentCaption(doc_, at)));
    Control<QLineEdit>(panel_, "ButtonCaptionEd")->setText(QString::fromStdU16String(c->texts->ca));
    // Coordinates are in inches and the box shows points: a height of 0.25 inch becomes 18.
    Control<QSpinBox>(panel_, "FontSizeEd")->setValue(static_cast<int>(std::lround((c->y2 - c->y1) * 72)));
    Control<TVarenColorComboBox>(panel_, "FontColorBox")->SetColorValue(Swap(c->textcolor));
    // A record may hold a value outside the three entries; it is shown as the nearest one.
    Control<QComboBox>(panel_, "AlignBox")->setCurrentIndex(std::clamp(c->quadding, 0, 2));
    Control<QCheckBox>(panel_, "MultilineCheck")->setChecked((c->ffflags & kFfMultiline) != 0);
    // Widgets keep their line and background colours in fields of their own, so the two colour
    // boxes read from different places depending on the kind. The handlers in Connect make the
    // same distinction when writing.
    const bool widget = c->kind == kAnnotWidget;
    Control<TVarenColorComboBox>(panel_, "CommentColorBox")->SetColorValue(Swap(widget ? c->bccolor : c->color));
    Control<TVarenColorComboBox>(panel_, "CommentIntColorBox")->SetColorValue(Swap(widget ? c->bgcolor : c->icolor));
    Control<QSpinBox>(panel_, "LineWidEd")->setValue(static_cast<int>(std::lround(c->lw)));
    // The list has 21 entries, 0 to 20. Any other value shows the first entry, and the record
    // itself stays as it is.
    Control<QComboBox>(panel_, "IconBox")->setCurrentIndex(c->name >= 0 && c->name <= 20 ? c->name : 0);
    auto* open = Control<QCheckBox>(panel_, "OpenUpCheck");
    open->setChecked(c->openit);
    // This check box is not in the table of ShowControlsFor, so its visibility is decided here.
    open->setVisible(!widget && c->kind != kAnnotLink);
    panel_.control("DelComBtn")->setVisible(true);
    FillList(*c);
    panel_.dontchangenow = was;
}

// Rebuilds the choice list and marks the row whose value equals the field's text, or none if no
// value matches. Clearing and selecting emit currentRowChanged, hence the guard here too, since
// EditList calls this outside Load.
void AnnotationPanelEdits::FillList(const TComment& c) {
    auto* list = Control<QListWidget>(panel_, "AnnotListBox");
    const bool was = panel_.dontchangenow;
    panel_.dontchangenow = true;
    list->clear();
    int row = -1;
    for (uint32_t i = 0; i < ListsOf(c).opts.count; ++i) {
        list->addItem(QString::fromStdU16String(ListsOf(c).opts[i].text));
        if (ListsOf(c).opts[i].value == c.text) row = static_cast<int>(i);  // the last match
    }
    list->setCurrentRow(row);
    if (row < 0) list->clearSelection();
    panel_.dontchangenow = was;
}

// Sorts the controls into two groups. Delayed ones mark the document now and leave the values to
// the commit's timer; immediate ones change the record on the spot and save an undo state. A new
// control must join one group, and a delayed one must also restart the commit.
void AnnotationPanelEdits::Connect() {
    auto delayed = [this] {
        if (!panel_.dontchangenow && Record()) Delayed();
    };
    connect(Control<QPlainTextEdit>(panel_, "KommentarMemo"), &QPlainTextEdit::textChanged, this, [this, delayed] {
        // The wrapped repaintPage reads this flag at the commit and then runs the calculations.
        if (!panel_.dontchangenow) doc_.form.needtocalcformfields = true;
        delayed();
    });
    connect(Control<QLineEdit>(panel_, "CaptionEd"), &QLineEdit::textChanged, this, delayed);
    connect(Control<QLineEdit>(panel_, "ButtonCaptionEd"), &QLineEdit::textChanged, this, delayed);
    connect(Control<QListWidget>(panel_, "AnnotListBox"), &QListWidget::currentRowChanged, this, delayed);
    connect(Control<QSpinBox>(panel_, "FontSizeEd"), &QSpinBox::valueChanged, this, delayed);
    connect(Control<TVarenColorComboBox>(panel_, "FontColorBox"), &TVarenColorComboBox::colourChanged, this,
            [this, delayed](uint32_t rgb) {
                if (panel_.dontchangenow) return;
                if (TComment* c = Record()) {
                    // The colour goes into the record at once so that the view follows. Red,
                    // 0xFF0000 in the box, is stored as 0x0000FF.
                    c->textcolor = Swap(rgb);
                    c->comchanged = true;
                    form_.RefreshActiveView();
                }
                delayed();
            });
    connect(Control<QComboBox>(panel_, "IconBox"), &QComboBox::currentIndexChanged, this, [this, delayed](int index) {
        // A combo box reports -1 when it has no current entry, which must not reach the record.
        if (panel_.dontchangenow || index < 0) return;
        if (TComment* c = Record()) {
            c->name = index;
            c->comchanged = true;
            form_.RefreshActiveView();
        }
        delayed();
    });

    // Wraps a change to a record into a handler: it ignores signals while the panel is filled,
    // finds the record, applies the change and finishes with Immediate. The signal's arguments are
    // passed on, so change must accept them, as DontFillBtn's does with the unused bool of
    // clicked.
    auto immediate = [this](auto change) {
        return [this, change](auto... args) {
            int32_t page = 0;
            TComment* c = panel_.dontchangenow ? nullptr : Record(&page);
            if (!c) return;
            change(*c, args...);
            Immediate(page);
        };
    };
    connect(Control<QComboBox>(panel_, "AlignBox"), &QComboBox::currentIndexChanged, this,
            immediate([](TComment& c, int index) {
                c.quadding = std::clamp(index, 0, 2);
                c.comchanged = true;
            }));
    // clicked comes from the user's action and not from setChecked, unlike the value signals of
    // the other controls.
    connect(Control<QCheckBox>(panel_, "MultilineCheck"), &QCheckBox::clicked, this, immediate([](TComment& c, bool on) {
                c.ffflags = on ? (c.ffflags | kFfMultiline) : (c.ffflags & ~kFfMultiline);
                c.comchanged = true;
            }));
    connect(Control<QSpinBox>(panel_, "LineWidEd"), &QSpinBox::valueChanged, this, immediate([](TComment& c, int v) {
                c.lw = static_cast<float>(v);
                // For a widget the width also switches the border: 0 turns both flags off, any
                // larger value turns them on.
                if (c.kind == kAnnotWidget) c.bspresent = c.bccolorsetted = v > 0;
                c.comchanged = true;
            }));
    connect(Control<TVarenColorComboBox>(panel_, "CommentIntColorBox"), &TVarenColorComboBox::colourChanged, this,
            immediate([](TComment& c, uint32_t rgb) {
                if (c.kind == kAnnotWidget) {
                    c.bgcolor = Swap(rgb);
                    c.bgcolorsetted = true;
                } else {
                    c.icolor = Swap(rgb);
                    c.icolorpresent = true;
                }
                c.comchanged = true;
            }));
    connect(Control<QPushButton>(panel_, "DontFillBtn"), &QPushButton::clicked, this, immediate([](TComment& c, bool) {
                // Free text is filled with its main colour, so that flag is cleared; the other
                // kinds use the interior colour. A widget additionally has its own background
                // flag.
                if (c.kind == kAnnotFreeText) {
                    c.colorpresent = false;
                } else {
                    c.icolorpresent = false;
                }
                if (c.kind == kAnnotWidget) c.bgcolorsetted = false;
                c.comchanged = true;
            }));
    connect(Control<TVarenColorComboBox>(panel_, "CommentColorBox"), &TVarenColorComboBox::colourChanged, this,
            [this](uint32_t rgb) {
                TComment* c = panel_.dontchangenow ? nullptr : Record();
                if (!c) return;
                const uint32_t colour = Swap(rgb);
                c->color = colour;
                // White stands for no colour, except in free text, where white is kept as a real
                // colour.
                c->colorpresent = c->kind == kAnnotFreeText || rgb != 0xFFFFFF;
                c->comchanged = true;
                // The choice also becomes the default colour kept in the program's options, with
                // separate entries for strike-out, highlight and underline. Widgets leave the
                // defaults alone.
                auto& o = doc_.program;
                switch (c->kind) {
                    case kAnnotStrikeOut: o.defaultcommentcolor4 = static_cast<int32_t>(colour); break;
                    case kAnnotHighlight: o.defaultcommentcolor5 = static_cast<int32_t>(colour); break;
                    case kAnnotUnderline: o.defaultcommentcolor6 = static_cast<int32_t>(colour); break;
                    case kAnnotWidget: {
                        c->bccolor = colour;
                        c->bccolorsetted = true;
                        auto* width = Control<QSpinBox>(panel_, "LineWidEd");
                        // A border of width 0 would not show the chosen colour. Setting the box to
                        // 1 runs the LineWidEd handler, which writes the width and the flags into
                        // the record.
                        if (width->value() == 0) width->setValue(1);
                        break;
                    }
                    default: o.defaultcommentcolor = static_cast<int32_t>(colour); break;
                }
                form_.RefreshActiveView();
                // ConnectDelayedCommit does not listen to this box, so the timer is restarted
                // here, after the page has been handed over.
                commit_.lastatvicecommentpage = panel_.lastatvicecommentpage;
                commit_.Restart();
                Delayed();
            });
    connect(Control<QCheckBox>(panel_, "OpenUpCheck"), &QCheckBox::clicked, this, &AnnotationPanelEdits::OpenUpChanged);
    connect(Control<QPushButton>(panel_, "DelComBtn"), &QPushButton::clicked, this, &AnnotationPanelEdits::DeleteSelected);
    connect(Control<QPushButton>(panel_, "EditListBtn"), &QPushButton::clicked, this, &AnnotationPanelEdits::EditList);
    connect(Control<QPushButton>(panel_, "FollowLink"), &QPushButton::clicked, this, &AnnotationPanelEdits::FollowLink);
    // Goes through the menu's action, so button, context menu and main menu do the same thing. If
    // the action is not found, nothing happens.
    const auto duplicate = [this] {
        if (auto* a = form_.findChild<QAction*>("AnnotationsFormsDuplicateselectedfields1")) a->trigger();
    };
    connect(Control<QPushButton>(panel_, "DuplicateBtn"), &QPushButton::clicked, this, duplicate);
    // "Font...": a delayed edit like the value, committed with it.
    connect(Control<QPushButton>(panel_, "ComFontBtn"), &QPushButton::clicked, this, [this] {
        TComment* c = panel_.dontchangenow ? nullptr : Record();
        if (!c || !ChooseCommentFont(form_, *c)) return;
        form_.RefreshActiveView();
        commit_.lastatvicecommentpage = panel_.lastatvicecommentpage;
        commit_.Restart();
        Delayed();
    });
    // The annotation context menu's items are the panel's delete and the menu's duplicate.
    if (TKommentarMenu* menu = AnnotationContextMenu(form_)) {
        menu->deleteComment = [this] { DeleteSelected(); };
        menu->duplicateSelectedFields = duplicate;
        menu->UpdateItems();
    }
}

// Saves no undo state itself. The present nosaveundo is handed to the commit, which runs later,
// when the flag may have changed.
void AnnotationPanelEdits::Delayed() {
    // The window's own connections restart the commit; here the change marks the document.
    if (doc_.undo.nosaveundo) commit_.nexttimer1withnosaveundo = true;
    SetStateToModified(doc_);
    form_.UpdateCaption();
}

// Ends a change that is already in the record; callers must have finished writing before they call
// it.
void AnnotationPanelEdits::Immediate(int32_t page) {
    form_.RefreshActiveView();
    SaveForUndo(doc_, page);
    SetStateToModified(doc_);
    form_.UpdateCaption();
}

// Removes the panel's annotation by way of the page's selection, which is why the record is first
// flagged as selected.
void AnnotationPanelEdits::DeleteSelected() {
    int32_t page = 0;
    TComment* c = Record(&page);
    if (!c) return;
    // The commit's copy function is told a page, not an annotation, so waiting values must be
    // written while this annotation is still the page's current one.
    commit_.CommitPending();
    c->selected = true;
    DeleteSelectedAnnotations(doc_, page);
    // With -1 Record returns null, so the handlers do nothing until commentchanged assigns a page
    // again.
    panel_.lastatvicecommentpage = -1;
    DeHighlightAll(doc_);
    form_.RefreshActiveView();
    form_.commentchanged();
    SaveForUndo(doc_, page);
    SetStateToModified(doc_);
}

// Sets the record's flag and keeps the popup note in step. A popup that is switched off loses its
// selection and the panel closes; another annotation passes the flag to its popup, or gets a new
// popup when switched on without one. Widgets change just their own flag.
void AnnotationPanelEdits::OpenUpChanged(bool on) {
    int32_t page = 0;
    TComment* c = panel_.dontchangenow ? nullptr : Record(&page);
    if (!c) return;
    TPageRec& p = doc_.pages[static_cast<size_t>(page - 1)];
    const auto index = static_cast<uint32_t>(p.acomment - 1);
    c->openit = on;
    if (c->kind == kAnnotPopup && !on) {
        c->selected = false;
        // With no current annotation on the page, the commentchanged call below hides the panel.
        p.acomment = 0;
        SetStateToModified(doc_);
        form_.commentchanged();
    } else if (c->kind != kAnnotPopup && c->kind != kAnnotWidget) {
        if (const auto popup = FindPopup(doc_, CommentPos{static_cast<uint32_t>(page - 1), index})) {
            p.comments[popup->index].openit = on;
        } else if (on) {
            const int32_t ownerflex = getnewflex(p.comments, doc_.objectedit.namerandom);
            // Read before AddNewComment, because c may point to the wrong place once the list has
            // grown.
            const float X = c->x2, T = c->y1;
            TComment* u = AddNewComment(p.comments);
            u->flex = -1;
            const int32_t popflex = getnewflex(p.comments, doc_.objectedit.namerandom);
            u->flex = popflex;
            u->rotate = p.rotate;
            u->kind = kAnnotPopup;
            u->subtype = u"/Popup";
            u->parentsetted = u->parentflex = true;
            // The link runs both ways: the popup holds the owner's number here, and the owner
            // receives the popup's number in popflex below.
            u->linkflex = ownerflex;
            u->openit = true;
            // Two inches square, 0.6 inch right of the owner, from half an inch above its top.
            u->x1 = X + 0.6f, u->x2 = X + 2.6f, u->y1 = T - 0.5f, u->y2 = T + 1.5f;
            // Brings negative and large angles into 0 to 359: -90 becomes 270, and 450 becomes 90.
            const int32_t r = ((p.rotate % 360) + 360) % 360;
            // On a page turned sideways width and height change places. The 2 by 2 square stays as
            // it is, but another size would need this.
            if (r == 90 || r == 270) {
                const float w = u->x2 - u->x1, h = u->y2 - u->y1;
                u->y2 = u->y1 + w;
                u->x2 = u->x1 + h;
            }
            const float w = u->x2 - u->x1, h = u->y2 - u->y1;
            // The box is moved by its own size to suit the turned page. At 180 degrees with X = 3
            // and T = 4, x runs from 1.6 to 3.6 instead of 3.6 to 5.6, and y from 1.5 to 3.5
            // instead of 3.5 to 5.5.
            if (r == 180) u->x1 -= w, u->x2 -= w, u->y1 -= h, u->y2 -= h;
            if (r == 270) u->x1 -= w, u->x2 -= w;
            if (r == 90) u->y1 -= h, u->y2 -= h;
            TComment& owner = p.comments[index];  // found again: the list may have moved
            owner.popupsetted = owner.popupflex = true;
            owner.popflex = popflex;
            owner.flex = ownerflex;
        }
    }
    Immediate(page);
}

// Edits a copy of the options, so a cancelled dialog leaves the record untouched. When the
// editList callback is set it takes the place of the dialog.
void AnnotationPanelEdits::EditList() {
    int32_t page = 0;
    TComment* c = Record(&page);
    if (!c) return;
    std::vector<ListEntry> rows;
    for (const TComOpt& o : ListsOf(*c).opts) rows.push_back({o.text, o.value});
    std::optional<std::vector<ListEntry>> edited;
    if (editList) {
        edited = editList(rows);
    } else {
        TEditListForm dialog(&form_);
        dialog.setEntries(rows);
        if (dialog.exec() == QDialog::Accepted) edited = dialog.entries();
    }
    if (!edited) return;
    // The dialog runs its own event loop, in which the record may have moved or gone, so the
    // earlier pointer is not reused.
    c = Record();
    if (!c) return;
    EditLists(*c).opts.Clear();
    for (const ListEntry& e : *edited) {
        // Rows without a caption are dropped. A row with a caption but no value uses the caption
        // for both: "Red" with an empty value is stored as "Red", "Red".
        if (e.caption.empty()) continue;
        TComOpt* o = EditLists(*c).opts.Add();
        o->text = e.caption;
        o->value = e.value.empty() ? e.caption : e.value;
    }
    c->comchanged = true;
    FillList(*c);
    Immediate(page);
}

// The target is taken from the first source present: a valid page number, then the action, then
// the destination. An action that cannot be resolved does not fall back to the destination. Kind 0
// is a page in this document, kind 1 something outside it; other kinds do nothing.
void AnnotationPanelEdits::FollowLink() {
    TComment* c = Record();
    if (!c) return;
    LinkTarget t;
    if (c->linkpage >= 1 && static_cast<uint32_t>(c->linkpage) <= doc_.pages.count) {
        t.found = true;
        t.kind = 0;
        t.seite = c->linkpage;
    } else if (!c->action.empty()) {
        ParseAction(doc_, c->action, t);
    } else if (!c->dest.empty()) {
        ParseDest(doc_, c->dest, t);
        if (t.found) t.kind = 0;
    }
    if (!t.found) return;
    if (t.kind == 0) {
        // As if the page number were typed into the page box: the view moves there.
        form_.pageEdit()->setText(QString::number(t.seite));
        // setText does not emit this signal, so it is sent by hand to start the page change.
        emit form_.pageEdit()->returnPressed();
        return;
    }
    if (t.kind != 1) return;
    // An outside target: the user sees it and decides; only web addresses and documents of the
    // document's own folder open, through the desktop, and no program is started.
    const std::filesystem::path folder = std::filesystem::path(doc_.opening.afilename).parent_path();
    const LinkOpenPlan plan = PlanLinkOpen(t.execute, folder);
    if (plan.kind == LinkOpenKind::Refused) {
        doc_.services().messages.show(MessageKind::Warning, u"The link leads to \"" + FromUtf8(t.execute) +
                                                                u"\", which is not opened: " + FromUtf8(plan.reason) + u".");
        return;
    }
    if (!doc_.services().prompter.askYesNo(u"Open \"" + FromUtf8(plan.target) + u"\"?", false)) return;
    const QString target = QString::fromStdString(plan.target);
    // fromLocalFile takes the path literally, so a # or % in a file name is not read as part of a
    // web address.
    if (openDocument) openDocument(plan.kind == LinkOpenKind::WebAddress ? QUrl(target) : QUrl::fromLocalFile(target));
}

// Moves to the next annotation in list order, wrapping at the end, and makes it the page's single
// selected one.
void AnnotationPanelEdits::TabisPressed() {
    int32_t page = panel_.lastatvicecommentpage;
    if (page < 1 || static_cast<uint32_t>(page) > doc_.pages.count) return;
    TPageRec& p = doc_.pages[static_cast<size_t>(page - 1)];
    const auto n = static_cast<int32_t>(p.comments.count);
    if (n == 0) return;
    // Must come before acomment changes; otherwise the waiting values would be copied into the
    // next annotation.
    commit_.CommitPending();
    int32_t next = p.acomment;  // 1-based; 0 starts at the first
    for (int32_t tries = 0; tries < n; ++tries) {
        // With three annotations, 3 leads to 3 % 3 + 1 = 1, and 0 also leads to 1. The count of
        // tries ends the loop even if every entry is a parent; the last one looked at is then
        // taken.
        next = next % n + 1;
        if (ListsOf(p.comments[static_cast<size_t>(next - 1)]).ckids.count == 0) break;  // parents are skipped
    }
    for (TComment& c : p.comments) c.selected = false;
    p.acomment = next;
    p.comments[static_cast<size_t>(next - 1)].selected = true;
    form_.RefreshActiveView();
    form_.commentchanged();
    // Comes last because commentchanged may have given the focus to the memo.
    form_.view().setFocus();
}

// Returning true consumes the key, so Tab neither moves the focus between the controls nor enters
// a tab in the memo. Shift+Tab arrives as a different key and passes through.
bool AnnotationPanelEdits::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        TabisPressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace halvora
