/*
 * Ties the page view's presses, moves and releases to the tools for shapes, annotations, areas,
 * pictures and texts, and builds the preview that follows the pointer. Each window has one
 * CreationTools, which gives those tools callbacks for the dialogs and settings they need; an
 * empty optional from such a callback means that nothing was chosen. ConnectCreationTools then
 * points the gesture routines at the tools. A move is stored first together with its hover marks
 * or text outline, and Preview later draws from that stored state, so whatever changes the state
 * has to ask for a repaint.
 */
#include "gui/creation_tools.h"

#include "app/new_picture.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/add_text_preview.h"
#include "gui/add_picture_dialog.h"
#include "gui/add_text_dialog.h"
#include "gui/dialog_buttons.h"
#include "gui/imageeditor/edit_picture.h"
#include "gui/tools/scanned_edit_picture.h"
#include "gui/length_dialogs.h"
#include "gui/link_dialogs.h"
#include "gui/main_form.h"
#include "gui/measure_commands.h"
#include "gui/number_boxes.h"
#include "gui/page_context_menus.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/page_view_typing.h"
#include "gui/palette_panel.h"
#include "gui/picture_windows.h"
#include "gui/preset_text.h"
#include "gui/small_controls.h"
#include "gui/stamp_tool_commands.h"
#include "gui/stamps_menu.h"
#include "gui/text_dialog_commands.h"
#include "gui/text_dialog_parts.h"
#include "gui/tool_selection.h"
#include "gui/vector_text_dialog.h"
#include "gui/vectoriser_window.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "edit/undo_states.h"
#include "render/page_picture.h"
#include "render/picture_painter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvora {

// CreationTools makes this dialog once and keeps it, so it opens again with the numbers entered
// last.
TCreateTableForm::TCreateTableForm(QWidget* parent) : QDialog(parent) {
    setObjectName("CreateTableForm");
    setWindowTitle(tr("Create table"));
    RxSpinEdit1 = NumberBox(this, "RxSpinEdit1", 1, 1000, 1, 3);
    RxSpinEdit2 = NumberBox(this, "RxSpinEdit2", 1, 1000, 1, 3);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Columns:"), RxSpinEdit1);
    form->addRow(tr("Rows:"), RxSpinEdit2);
    form->addRow(OkCancel(this));
}

// Also kept between uses, with its last values. The three check boxes start clear, so at first
// just zoom and rotation are in effect.
TChangeGraphicsForm::TChangeGraphicsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ChangeGraphicsForm");
    setWindowTitle(tr("Change graphics area"));
    const auto real = [this](const char* name, double low, double high, double value) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        // The range has to come before the value: a new box ends at 99.99 and would cut the zoom's
        // start value of 100.
        box->setRange(low, high);
        box->setDecimals(2);
        box->setValue(value);
        return box;
    };
    // The lower bound of 0.01 keeps the zoom from ever being zero or negative.
    ZoomGraphicEd = real("ZoomGraphicEd", 0.01, 100000, 100);
    WinkelEd = real("WinkelEd", -360, 360, 0);
    SetLineWidthCheck = new QCheckBox(tr("Set line width:"), this);
    LineWidthEd = real("LineWidthEd", 0, 500, 1);
    SetLineColorCheck = new QCheckBox(tr("Set line color:"), this);
    LineColor = new TVarenColorComboBox(this);
    LineColor->setObjectName("LineColor");
    SetFillColorCheck = new QCheckBox(tr("Set fill color:"), this);
    FillColor = new TVarenColorComboBox(this);
    FillColor->setObjectName("FillColor");
    auto* form = new QFormLayout(this);
    form->addRow(tr("Zoom:"), ZoomGraphicEd);
    form->addRow(tr("Rotate (turn left):"), WinkelEd);
    form->addRow(SetLineWidthCheck, LineWidthEd);
    form->addRow(SetLineColorCheck, LineColor);
    form->addRow(SetFillColorCheck, FillColor);
    form->addRow(OkCancel(this));
}

// Width and colours are filled in only when their box is checked; otherwise they keep the defaults
// of GraphicsChange. An orange of 0xFF8000 from the colour box leaves here as 0x0080FF.
GraphicsChange TChangeGraphicsForm::values() const {
    GraphicsChange v;
    v.zoompercent = static_cast<float>(ZoomGraphicEd->value());
    v.angledeg = static_cast<float>(WinkelEd->value());
    if (SetLineWidthCheck->isChecked()) v.linewidth = static_cast<float>(LineWidthEd->value());
    // The boxes give 0xRRGGBB; the writers take red in the low byte.
    if (SetLineColorCheck->isChecked()) v.linecolour = SwapRedBlue(LineColor->ColorValue());
    if (SetFillColorCheck->isChecked()) v.fillcolour = SwapRedBlue(FillColor->ColorValue());
    return v;
}

// The window is the QObject parent and so owns this object. All five tools work on the same
// document and gesture state, which must exist in the window before this constructor runs.
CreationTools::CreationTools(TMainForm& form)
    : QObject(&form),
      form_(form),
      vector_(form.doc(), form.pageTools().gestures(), form.pageTools()),
      annotations_(form.doc(), form.pageTools().gestures(), form.pageTools()),
      areas_(form.doc(), form.pageTools().gestures(), form.pageTools()),
      pictures_(form.doc(), form.pageTools().gestures(), form.pageTools()),
      texts_(form.doc(), form.pageTools().gestures(), form.pageTools()) {
    // FormCreationTools finds the object by this name; without it, each call there would make
    // another one.
    setObjectName("CreationTools");
    // The hover mark of an object deleted or moved by a command would stay where it was.
    form.view().onPageBitsDropped = [this] { hover_ = {}; };
    table_ = new TCreateTableForm(&form);
    change_ = new TChangeGraphicsForm(&form);
    areas_.askChange = [this]() -> std::optional<GraphicsChange> {
        if (change_->exec() != QDialog::Accepted) return std::nullopt;
        return change_->values();
    };
    // Called when the shape tools need the settings, not once at the start, so a change in the
    // palette counts from the next call.
    vector_.controls = [&form] {
        ShapeControls c;
        const PalettePanel& palette = form.palettePanel();
        c.style.width = static_cast<float>(palette.lineWidth());
        // The three choices share one run of numbers: caps count from 16, joins from 19 and dashes
        // from 23. Cap 2 thus gives 18 and join 0 gives 19.
        c.style.capimage = 16 + palette.lineStyles().cap;
        c.style.joinimage = 19 + palette.lineStyles().join;
        c.style.dashimage = 23 + palette.lineStyles().dash;
        c.fillmode = form.tools().state().fillmode;
        c.inback = form.tools().state().pasteinback;
        return c;
    };
    vector_.askTable = [this]() -> std::optional<std::pair<double, double>> {
        if (table_->exec() != QDialog::Accepted) return std::nullopt;
        // Columns come first, then rows; both are whole numbers carried as doubles.
        return std::pair<double, double>(table_->RxSpinEdit1->value(), table_->RxSpinEdit2->value());
    };
    vector_.askVectorText = [&form]() -> std::optional<VectorTextValues> {
        const std::optional<AddVectorTextValues> v = AskVectorText(form);
        if (!v) return std::nullopt;
        return v->values;
    };
    annotations_.inputs = [&form] {
        NewAnnotationInputs in;
        // A window without this action counts as having it unchecked.
        const QAction* author = form.action("OptionsAddauthornametocommentfields1");
        in.author = AuthorCaption(author && author->isChecked());
        in.linewidth = static_cast<float>(form.palettePanel().lineWidth());
        in.line = form.doc().objectedit.Shape1;
        in.fill = form.doc().objectedit.Shape2;
        return in;
    };
    annotations_.askLink = [&form]() -> std::optional<LinkAction> {
        LinkLocation location;
        const std::optional<AddLinkValues> v = AskLinkTarget(&form, form.doc(), form, location);
        if (!v) return std::nullopt;
        if (v->target == NewLinkTarget::Website) return WebLink(v->website);
        if (v->target == NewLinkTarget::Launch) return LaunchLink(v->launch);
        // What is neither a website nor a file to launch is a jump within the document. The page
        // is kept between 1 and 99999, so an entry of 0 becomes page 1; it is not compared with
        // the page count here. The target point is the one the dialog left in location.
        LinkAction a;
        a.linkmode = 1;
        a.linkpage = std::clamp(v->page, 1, 99999);
        a.linkxp = location.x;
        a.linkyp = location.y;
        return a;
    };
    annotations_.takeTextMarks = [&form] {
        PageView& v = form.view();
        TextMarkingState& m = v.marking;
        // Page 0 stands for "no marking in progress": both redraws are then skipped and the result
        // is empty.
        const int32_t page = m.textmarking ? m.markingpage : 0;
        std::vector<TTextMark> marks;
        if (page >= 1) {
            // The characters the rectangle marks as it stands, from a fresh drawing of its page.
            v.marked.textmark.clear();
            form.pageTools().RepaintPage(page);
            marks = std::move(v.marked.textmark);
        }
        // Marking has to be off before the second redraw, or that redraw would show the blue marks
        // again and refill the list. The first redraw needs it still on, since it collects the
        // characters.
        m.textmarking = false;
        m.markingpage = 0;
        v.marked.textmark.clear();
        // Drawn again without the blue marks.
        if (page >= 1) form.pageTools().RepaintPage(page);
        return marks;
    };
    annotations_.pickPointer = [&form] {
        // Triggering the action does the same as the user choosing the pointer tool, so the
        // buttons follow too.
        if (QAction* pointer = form.action("Zeiger1Btn")) pointer->trigger();
    };
    // The order matters: ConnectTextDialogs copies pictures_.askRotation, which this call sets.
    // The other way round the text tools would get an empty function.
    ConnectPictureDialogs();
    ConnectTextDialogs();
    // "Show screen magnifier": the window's action when it has one, else one in the View menu.
    auto* magnifier = form.findChild<TMagnifyForm*>("MagnifyForm");
    if (!magnifier) magnifier = new TMagnifyForm(&form);
    QAction* show = form.action("Action18");
    if (!show) {
        show = new QAction(tr("Show screen magnifier"), &form);
        show->setObjectName("Action18");
        if (QMenu* view = form.menuAnchor("&View")) view->addAction(show);
        // Adding it to the window as well keeps the action attached when there is no View menu to
        // hold it.
        form.addAction(show);
    }
    // With the magnifier as context object the connection ends when it is destroyed. raise()
    // brings forward a magnifier that is already open but covered.
    connect(show, &QAction::triggered, magnifier, [magnifier] {
        magnifier->show();
        magnifier->raise();
    });
    // Lets eventFilter see the pointer's moves over the page, which drive the magnifier.
    form.view().paintBox()->installEventFilter(this);
    vector_.dimensionLabel = [this](const PressValues& p, const DimensionTextPlace& place, std::pair<float, float> from,
                                    std::pair<float, float> to) { DimensionLabel(p, place, from, to); };
}

void CreationTools::ConnectPictureDialogs() {
    // The lambdas capture what this reference refers to, the window itself, so they stay valid
    // after the method returns.
    TMainForm& form = form_;
    pictures_.askPosition = [&form](float x, float y) -> std::optional<PicturePlacement> {
        const std::optional<PositionValues> v = AskPosition(&form, PositionValues{x, y, 100});
        if (!v) return std::nullopt;
        return PicturePlacement{static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->zoom)};
    };
    pictures_.askRotation = [&form]() -> std::optional<float> {
        const auto& ask = form.tools().rotationDialog;
        // No rotation dialog set is treated like Cancel, as calling an empty function would throw.
        const std::optional<double> a = ask ? ask() : std::nullopt;
        if (!a) return std::nullopt;
        return static_cast<float>(*a);
    };
    pictures_.askSaveFile = [&form]() -> std::optional<std::pair<std::string, int32_t>> {
        // The position in this list is part of the result: the format number is index plus one, so
        // bitmap gives 1 and PNG, the last, gives 13. A new or moved entry changes the numbers of
        // those after it, which the code that saves must then follow.
        static const char* const kFilters[] = {"Windows bitmap (*.bmp)", "Device independent bitmap (*.dib)",
                                               "GIF (*.gif)", "IFF (*.iff)", "JPEG (*.jif)", "JPEG (*.jpg)",
                                               "LBM (*.lbm)", "PCX (*.pcx)", "RLE bitmap (*.rle)", "Targa (*.tga)",
                                               "TIFF (*.tif)", "JPEG 2000 (*.jp2)", "PNG (*.png)"};
        QStringList filters;
        for (const char* f : kFilters) filters << QString::fromLatin1(f);
        // Preselects the last filter, PNG; the dialog overwrites the string with the user's
        // choice.
        QString chosen = filters.back();
        const QString file = QFileDialog::getSaveFileName(&form, QObject::tr("Save picture as"), {}, filters.join(";;"), &chosen);
        if (file.isEmpty()) return std::nullopt;
        return std::pair<std::string, int32_t>(QFile::encodeName(file).toStdString(),
                                               static_cast<int32_t>(filters.indexOf(chosen)) + 1);
    };
    pictures_.askReplaceFile = [&form]() -> std::optional<std::string> {
        const QString file = QFileDialog::getOpenFileName(&form, QObject::tr("Replace picture"));
        if (file.isEmpty()) return std::nullopt;
        return QFile::encodeName(file).toStdString();
    };
    pictures_.addPicture = [this](const PictureRect& r) { return AddPictureInRect(r); };
    pictures_.crop = [&form](int32_t index) {
        const dib* pixels = PicturePixels(form.doc(), index);
        if (!pixels) return;
        // Both corners are inclusive: a picture of 200 x 100 pixels gives 0, 0, 199, 99.
        const TRect whole{0, 0, DibWidth(*pixels) - 1, DibHeight(*pixels) - 1};
        // Cancel keeps the picture as it was.
        const std::optional<TRect> crop = AskPictureCrop(&form, DibToQImage(*pixels), whole);
        // Handed to CropPictureObject as the way to store the cropped pixels. They are moved, not
        // copied, into a new picture record of the document.
        const auto own = [&form](dib picture) -> std::optional<uint32_t> {
            return AddPictureRecordFor(form.doc(), std::move(picture), "Crop", std::nullopt);
        };
        // The view is refreshed only when an area was chosen and the crop succeeded.
        if (crop && CropPictureObject(form.doc(), index, *crop, own)) form.pageTools().ContentChanged();
    };
    pictures_.newEmptyPicture = [&form](double aspect) { return AddNewEmptyPicNow(form.doc(), aspect, ""); };
    pictures_.recognizeLines = [&form](int32_t index) {
        if (const dib* pixels = PicturePixels(form.doc(), index)) ExportalsDXFDatei1Click(form, *pixels);
    };
}

void CreationTools::ConnectTextDialogs() {
    TMainForm& form = form_;
    // The edit commands take no arguments here: the run's index reaches them through popupobjnr,
    // which is why that is set before the call. Whether the run was changed is read from the undo
    // list, as an edit adds a state and a cancelled dialog leaves its size alone. delit wins over
    // zusammen when both are set.
    texts_.editRun = [&form](size_t index, bool delit, bool zusammen) {
        const size_t states = form.doc().undo.undopages.size();
        form.tools().state().popupobjnr = static_cast<int32_t>(index);
        if (delit) form.tools().DelTextClick();
        else if (zusammen) form.tools().ChangeTextClick();
        else form.tools().Change2TextClick();
        return form.doc().undo.undopages.size() != states;
    };
    texts_.font = [&form](size_t index) { return FontOfRun(form, static_cast<int32_t>(index)); };
    texts_.addTextAt = [&form](int32_t x, int32_t y) { return AddTextAtViewPoint(form, x, y); };
    // The dialog asks for a zoom as well, but a single run takes only the position. Moving a
    // block, below, uses all three values.
    texts_.askPosition = [&form](float x, float y) -> std::optional<std::pair<float, float>> {
        const std::optional<PositionValues> v = AskPosition(&form, PositionValues{x, y, 100});
        if (!v) return std::nullopt;
        return std::pair<float, float>(static_cast<float>(v->x), static_cast<float>(v->y));
    };
    texts_.askBlockPosition = [&form](float x, float y) -> std::optional<std::pair<std::pair<float, float>, float>> {
        const std::optional<PositionValues> v = AskPosition(&form, PositionValues{x, y, 100});
        if (!v) return std::nullopt;
        return std::pair(std::pair<float, float>(static_cast<float>(v->x), static_cast<float>(v->y)),
                         static_cast<float>(v->zoom));
    };
    texts_.askRotation = pictures_.askRotation;
}

// The box of whichever drag is active, moved as far as the pointer has gone since the press. A
// left edge at 10 with the press at x 15 and the pointer at 40 gives 35. normalized() first swaps
// edges that are the wrong way round. No active drag gives nothing.
std::optional<QRect> CreationTools::DraggedBox(const PressValues& p) const {
    const auto shifted = [&p](const TRect& r, int32_t sx, int32_t sy) {
        QRect q;
        q.setCoords(r.left, r.top, r.right, r.bottom);
        return q.normalized().translated(p.X - sx, p.Y - sy);
    };
    if (const GraphicDrag& d = vector_.drag(); d.active) return shifted(d.box, d.startx, d.starty);
    if (const PictureTools::Drag& d = pictures_.drag(); d.active) return shifted(d.box, d.startx, d.starty);
    if (const TextTools::Drag& d = texts_.drag(); d.active) return shifted(texts_.DragBox(p.page), d.startx, d.starty);
    return std::nullopt;
}

TAddPicForm& CreationTools::AddPictureDialog() {
    // The dialog belongs to the window, so it is looked up there.
    auto* dialog = form_.findChild<TAddPicForm*>("AddPicForm");
    if (!dialog) {
        dialog = new TAddPicForm(form_.doc(), &form_);
        // Makes the dialog a child of the window so that the search above finds it next time. The
        // flags are passed along because setParent without them resets them, and the dialog would
        // become a plain widget inside the window.
        dialog->setParent(&form_, dialog->windowFlags());
        dialog->setObjectName("AddPicForm");
        dialog->chooseFile = [this] { return QFileDialog::getOpenFileName(&form_, tr("Add picture")); };
    }
    return *dialog;
}

// Asks for a picture and its options, fits the rectangle if wanted and places the picture on the
// current page. Returns false without a change when there is no valid page, the dialog is
// cancelled or no picture is selected. rect is measured from the page box's corner.
bool CreationTools::AddPictureInRect(const PictureRect& rect) {
    DocumentState& doc = form_.doc();
    TAddPicForm* dialog = &AddPictureDialog();
    const int32_t page = CurrentPageNumber(doc);
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return false;
    dialog->FillPictureList();
    // Preselects the last entry. The list was filled just before, so the index matches what it
    // holds now.
    if (dialog->ComboBox1->count() > 0) dialog->ComboBox1->setCurrentIndex(dialog->ComboBox1->count() - 1);
    dialog->PicOpaCityEd->setValue(doc.objectedit.FOpa);
    if (dialog->exec() != QDialog::Accepted || dialog->ComboBox1->currentIndex() < 0) return false;
    // Kept in the document's edit settings, so the next picture starts with the same opacity.
    doc.objectedit.FOpa = dialog->PicOpaCityEd->value();
    const std::u16string name = dialog->ComboBox1->currentText().toStdU16String();
    PictureRect r = rect;
    // The picture's pixel size is needed only for these two options, so the search by name is
    // skipped otherwise. If no record carries the name, the rectangle stays as drawn.
    if (dialog->SverHCheck->isChecked() || dialog->AddinOriginalsizeCheck->isChecked()) {
        for (const TBild& b : doc.pictures.bilder) {
            bool named = b.toincludename == name;
            // Page entries count from 0 while page counts from 1, hence the minus one: on page 3
            // an entry with page 2 matches.
            for (const TPicPage& pp : b.picpages) named = named || (pp.page == page - 1 && pp.name == name);
            if (!named) continue;
            // Original size wins when both boxes are checked, but a resolution of 0 falls through
            // to the fit, which avoids a division by zero. At 300 dpi, 600 pixels become 600 / 300
            // * 72 = 144 points. The top-left corner stays fixed, and bottom is below top because
            // y grows upwards.
            if (dialog->AddinOriginalsizeCheck->isChecked() && dialog->ResEd->value() > 0) {
                const double dpi = dialog->ResEd->value();
                r.right = static_cast<float>(r.left + b.width / dpi * 72);
                r.bottom = static_cast<float>(r.top - b.height / dpi * 72);
            } else {
                r = FitToAspect(r, b.width, b.height);
            }
            break;
        }
    }
    const TPageBox& box = doc.pages[static_cast<size_t>(page - 1)].pagebox;
    // From here on the coordinates are those of the page's own space, so the box's corner is added
    // to all four edges.
    NewPicture np;
    np.picleft = r.left + box.x1;
    np.picright = r.right + box.x1;
    np.picbottom = r.bottom + box.y1;
    np.pictop = r.top + box.y1;
    for (const char16_t c : name) np.name += static_cast<char>(c & 0xFF);
    np.angledeg = static_cast<float>(dialog->WinkelEd->value());
    np.inback = dialog->PasteinBackCheck->isChecked();
    np.allpages = dialog->AddToAllPagesCheck->isChecked();
    np.startpage = dialog->StartPageEd->value();
    np.everyxpage = dialog->EveryxPageEd->value();
    const bool placed = AddNewPic(doc, np);
    // A failed placement leaves the document unmodified and the view undisturbed.
    if (placed) {
        SetStateToModified(doc);
        form_.pageTools().ContentChanged();
    }
    return placed;
}

void CreationTools::DimensionLabel(const PressValues& p, const DimensionTextPlace& place, std::pair<float, float> from,
                                   std::pair<float, float> to) {
    QString text;
    if (auto* measure = form_.findChild<MeasureCommands*>()) text = measure->GetMeasureText(from, to);
    // Covers a measurement that gives no text and also a window without MeasureCommands.
    if (text.isEmpty()) return;
    // The label is the measurement at the dimension line's middle and angle.
    PresetText preset;
    preset.text = text;
    preset.selectall = true;
    preset.hidejustify = true;
    preset.angle = place.angle;
    AddPresetText(form_, place.theex, place.theey, preset);
    (void)p;
}

// Builds everything drawn over the page for the last pointer position. The first tool that fits
// decides: picture rectangle, stamp, text outline, area, then shapes with hover marks and dragged
// box. It changes no tool state, so any number of repaints give the same result. A position
// outside the pages gives an empty preview.
CreationPreview CreationTools::Preview() const {
    const PressValues& p = lastMove_;
    PreviewInputs in;
    DocumentState& doc = form_.doc();
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc.pages.count) return {};
    in.page = p.page;
    in.X = p.X;
    in.Y = p.Y;
    in.H = p.H;
    // Pixels per point: a zoom of 150 percent at 96 dpi gives 1.5 * 96 / 72 = 2.
    in.zf = p.z / 100.0 * p.s / 72.0;
    in.ctrl = p.ctrl();
    in.alt = p.alt();
    in.rotate = doc.pages[static_cast<size_t>(p.page - 1)].rotate;
    in.line = doc.objectedit.Shape1;
    in.fill = doc.objectedit.Shape2;
    in.highlight = static_cast<uint32_t>(doc.program.defaultcommentcolor5);
    in.linewidth = form_.palettePanel().lineWidth();
    in.cap = form_.palettePanel().lineStyles().cap;
    in.join = form_.palettePanel().lineStyles().join;
    in.fillmode = form_.tools().state().fillmode;
    PageGestures& g = form_.pageTools().gestures();
    // Mode 1 means the first corner has been pressed. The band runs from there to the pointer, and
    // taking minimum and maximum lets the user drag in any direction.
    if (g.tools.Raised(ToolGroup::NewPic) && g.state.addpicmode == 1 &&
        (g.tools.Is("Bildhinzufgen1") || g.tools.Is("AddNewPicBtn") || g.tools.Is("DeletePicturesOnAllPages"))) {
        CreationPreview c;
        c.page = p.page;
        const PixelPoint corner = pictures_.corner();
        c.band = QRect(QPoint(std::min(corner.x, p.X), std::min(corner.y, p.Y)),
                       QPoint(std::max(corner.x, p.X), std::max(corner.y, p.Y)));
        return c;
    }
    if (g.tools.Raised(ToolGroup::Stamps)) {
        CreationPreview c;
        // The page is set only when there is a picture; without one the preview keeps its default
        // page.
        c.picture = StampPicture(p);
        if (c.picture) c.page = p.page;
        return c;
    }
    // addText_ holds a value only if the last move went through AddTextMoved, so switching to a
    // text tool shows nothing until the pointer moves.
    if (addText_ && AddsText(g.tools)) {
        CreationPreview c;
        c.page = p.page;
        PreviewPath band;
        band.path.addPolygon(addText_->band);
        band.path.closeSubpath();
        // Alpha 128 leaves the page half visible through the yellow band.
        band.brush = QColor(255, 255, 0, 128);
        c.paths.push_back(band);
        PreviewPath outline, guides;
        for (const QLineF& l : addText_->outline) {
            outline.path.moveTo(l.p1());
            outline.path.lineTo(l.p2());
        }
        // A pen of width 0 is cosmetic: it stays one pixel wide at any scale.
        outline.pen = QPen(Qt::black, 0);
        c.paths.push_back(outline);
        for (const QLineF& l : addText_->guides) {
            guides.path.moveTo(l.p1());
            guides.path.lineTo(l.p2());
        }
        guides.pen = QPen(Qt::red, 0);
        if (!addText_->guides.empty()) c.paths.push_back(guides);
        c.text = addTextHint_;
        return c;
    }
    if (IsAreaTool(g.tools)) {
        CreationPreview c;
        // Mode 0 is waiting for the first press and has nothing to draw. In mode 1 the rectangle
        // stretches to the pointer, from mode 2 on it stands at its stored second corner, and mode
        // 3 adds a copy moved by the pointer's distance from where the drag began.
        if (g.state.addpicmode < 1) return c;
        const AreaState& a = areas_.area();
        const bool placed = g.state.addpicmode >= 2;
        QRect band;
        band.setCoords(std::min(a.picleftX, placed ? a.picrightpixel : p.X), std::min(a.pictopY, placed ? a.picbottompixel : p.Y),
                       std::max(a.picleftX, placed ? a.picrightpixel : p.X), std::max(a.pictopY, placed ? a.picbottompixel : p.Y));
        c.page = p.page;
        c.band = band;
        if (g.state.addpicmode == 3) c.moved = band.translated(p.X - a.dragtextstartx, p.Y - a.dragtextstarty);
        return c;
    }
    CreationPreview c = PreviewOfCreation(g.tools, g.state, vector_.points(), in);
    // The pointer's hover marks an object it would select; while a run is typed into they stay
    // off, as the run grows past the mark taken at the last move.
    const auto* typing = form_.findChild<PageViewTyping*>("PageViewTyping", Qt::FindDirectChildrenOnly);
    if (hover_.page == p.page && !hover_.quads.empty() && !(typing && typing->typing())) {
        c.page = p.page;
        for (const TTextMarkInt& q : hover_.quads) {
            c.marks.push_back(QPolygon({QPoint(q.x1, q.y1), QPoint(q.x2, q.y2), QPoint(q.x3, q.y3), QPoint(q.x4, q.y4)}));
        }
    }
    // Comes last so that a drag also sets the page when the shape preview and the hover marks have
    // left it unset.
    if (const std::optional<QRect> moved = DraggedBox(p)) {
        c.page = p.page;
        c.moved = moved;
    }
    return c;
}

// The vector text tool sits in the Grafik group, the other three in TextAdd, so each name has to
// be asked for in its own group.
bool CreationTools::AddsText(const ToolModel& t) {
    for (const char* name : {"AddTextToAllPagesBtn", "TextAusgeben1", "AddTextDirectBtn"}) {
        if (t.In(ToolGroup::TextAdd, name)) return true;
    }
    return t.In(ToolGroup::Grafik, "AddVectorText");
}

// Area tools are spread over two groups. Preview, MovedTool and the right-click handler all rely
// on this test, so a new area tool has to be added here to be handled by AreaTools.
bool CreationTools::IsAreaTool(const ToolModel& t) {
    for (const char* name : {"GraphicsDeletearea1", "DeleteAreaOnAllPages", "GraphicsMovearea1", "GraphicsChangearea1"}) {
        if (t.In(ToolGroup::Grafik, name)) return true;
    }
    for (const char* name : {"TextDeletearea1", "TextDeleteareaOnAllPages1", "TextMovearea1", "Redaction"}) {
        if (t.In(ToolGroup::TextAdd, name)) return true;
    }
    return false;
}

// Move handler of the pointer tool. It repaints only when the marks differ from those before,
// which spares a redraw for each pixel moved within the same object.
void CreationTools::PointerMoved(const PressValues& p) {
    lastMove_ = p;
    const HoverMarks before = hover_;
    hover_ = PointerHoverMarks(form_.doc(), form_.pageTools().gestures(), p);
    // The order of the tests protects the access to element 0: by then both lists have the same
    // size and are not empty. Only the first quad is compared, byte by byte.
    if (hover_.page != before.page || hover_.quads.size() != before.quads.size() ||
        (!hover_.quads.empty() && std::memcmp(&hover_.quads[0], &before.quads[0], sizeof(TTextMarkInt)) != 0)) {
        form_.pageTools().Repaint();
    }
}

// Works the marks out again at the last known position, for when the document or tool changed
// while the pointer stood still. It repaints unconditionally, since the marks may be equal while
// what lies under them is not.
void CreationTools::RefreshHover() {
    const bool pointer = form_.pageTools().gestures().tools.In(ToolGroup::Zeiger, "Zeiger1Btn");
    hover_ = pointer ? PointerHoverMarks(form_.doc(), form_.pageTools().gestures(), lastMove_)
                     : HighlightedMarks(form_.doc(), lastMove_.page);
    form_.pageTools().Repaint();
}

// Computes the outline of the text to be placed at the pointer, with the settings the dialogs hold
// now, and keeps it for Preview. The cursor is set before the page check, so it also shows beside
// the pages.
void CreationTools::AddTextMoved(const PressValues& p) {
    PageViewTools& view = form_.pageTools();
    view.SetCursorCode(-3);
    DocumentState& doc = form_.doc();
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc.pages.count) return;
    TextDialogSet& dialogs = FormTextDialogs(form_);
    TAddTextForm& add = dialogs.addText();
    const bool vectortext = view.gestures().tools.In(ToolGroup::Grafik, "AddVectorText");
    const TPageBox& box = doc.pages[static_cast<size_t>(p.page - 1)].pagebox;
    AddTextPreviewInputs in;
    in.page = p.page;
    in.X = p.X;
    in.Y = p.Y;
    in.W = p.W;
    in.H = p.H;
    in.zoom = p.z;
    in.dpi = p.s;
    // The page box may name its corners in either order; the minimum gives the lower-left one in
    // both cases.
    in.originx = std::min(box.x1, box.x2);
    in.originy = std::min(box.y1, box.y2);
    in.shift = p.shift();
    in.alt = p.alt();
    in.fontsize = add.FontSizeEd->value();
    // Vector text has an angle box in its own dialog, while size, font and colour are taken from
    // the text dialog for both kinds. The page's rotation is added, so 30 degrees on a page turned
    // by 90 is previewed at 120.
    in.angle = (vectortext ? dialogs.vectorText().WinkelEd->value() : add.WinkelEd->value()) +
               doc.pages[static_cast<size_t>(p.page - 1)].rotate;
    addText_ = AddTextPreviewOf(doc, in);
    addTextHint_.at = addText_->top;
    addTextHint_.angle = in.angle;
    // The height can come with a sign; the size of a font cannot.
    addTextHint_.pixels = static_cast<int32_t>(std::abs(addText_->height));
    addTextHint_.face = add.ComboBox1->currentText();
    // The colour box gives 0xRRGGBB, so red is in the third byte, unlike the values the content
    // writers take.
    const uint32_t rgb = add.VarenColorComboBox1->ColorValue();
    addTextHint_.colour = QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    addTextHint_.text = QString::fromStdU16String(doc.translation.LanguageMessage(50));
    view.Repaint();
}

// The picture of the chosen stamp at the pointer, scaled as it would appear on the page. Gives
// nothing for a text stamp, a stamp without pixels or an index outside the list.
std::optional<PreviewPicture> CreationTools::StampPicture(const PressValues& p) const {
    const auto* menu = form_.findChild<StampsMenu*>();
    if (!menu || !menu->UserStampPicked()) return std::nullopt;
    const std::vector<TStamp>& stamps = menu->store().stamps;
    if (menu->aselstamp < 0 || static_cast<size_t>(menu->aselstamp) >= stamps.size()) return std::nullopt;
    const TStamp& stamp = stamps[static_cast<size_t>(menu->aselstamp)];
    if (stamp.istextstamp || !stamp.picture.poi) return std::nullopt;
    // The converted image is kept because this runs at each repaint while the pointer moves. The
    // pixel pointer serves as key, so another stamp's pixels cause a new conversion.
    if (stampPixels_ != stamp.picture.poi || stampImage_.isNull()) {
        stampImage_ = DibToImage(stamp.picture);
        stampPixels_ = stamp.picture.poi;
    }
    // Stamp sizes are in inches: 2 inches at 50 percent and 96 dpi give 50 * 96 * 2 / 100 = 96
    // pixels. The limits are applied before the cast, as converting a double that does not fit an
    // int32_t is undefined; a value that is not finite gives 0.
    const auto side = [&p](float inches) {
        const double v = p.z * p.s * inches / 100;
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::nearbyint(v), 0.0, 1e6)) : 0;
    };
    return PreviewPicture{QRect(p.X, p.Y, side(stamp.width), side(stamp.height)), stampImage_};
}

// Move handler of the creating tools. The old hover marks and text outline go first, so that a
// tool which sets neither does not leave them on screen. The marks are taken after MovedTool and
// thus show the state it left behind.
void CreationTools::Moved(const PressValues& p) {
    lastMove_ = p;
    hover_ = {};
    addText_.reset();
    MovedTool(p);
    hover_ = HighlightedMarks(form_.doc(), p.page);
}

// The first branch that fits takes the move. Area tools share their groups with other tools, so
// they are told apart by name before the tests on whole groups, and what no branch claims goes to
// the shape tools.
void CreationTools::MovedTool(const PressValues& p) {
    const ToolModel& t = form_.pageTools().gestures().tools;
    if (t.Raised(ToolGroup::Stamps)) {
        // A picture stamp follows the pointer.
        form_.pageTools().Repaint();
        return;
    }
    if (IsAreaTool(t)) {
        areas_.Move(p);
        return;
    }
    if (t.Raised(ToolGroup::NewPic)) {
        pictures_.Move(p);
        return;
    }
    // A text being dragged needs just a repaint: Preview works out its box from lastMove_. This
    // comes before the hover test below, so that other runs are not marked during the drag.
    if (texts_.drag().active) {
        form_.pageTools().Repaint();
        return;
    }
    if (AddsText(t)) {
        AddTextMoved(p);
        return;
    }
    // Before the first press these tools mark the run under the pointer. A raised TextAdd tool
    // that is not in the list goes on to vector_.Move.
    if (t.Raised(ToolGroup::TextAdd) && form_.pageTools().gestures().state.addpicmode == 0) {
        for (const char* name : {"Textandernneu1", "Textndern1", "Textlschen1", "TextReplacetext1", "TextMove1",
                                 "TextFont1", "TextPosition1", "TextToVectorBtn"}) {
            if (!t.Is(name)) continue;
            form_.pageTools().SetCursorCode(t.Is("TextMove1") ? 9 : 10);
            TextRunHover(form_.doc(), p);
            form_.pageTools().Repaint();
            return;
        }
    }
    vector_.Move(p);
}

bool CreationTools::eventFilter(QObject* watched, QEvent* event) {
    // The type has been checked, which makes the cast valid. The event is then passed on, so the
    // page view gets its move as usual.
    if (event->type() == QEvent::MouseMove) UpdateMagnifier(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QObject::eventFilter(watched, event);
}

// Called for each move over the page, so it leaves at once when the magnifier is hidden.
void CreationTools::UpdateMagnifier(QPoint at) {
    auto* magnifier = form_.findChild<TMagnifyForm*>("MagnifyForm");
    if (!magnifier || !magnifier->isVisible()) return;
    const QSize size = magnifier->grabSize();
    if (size.isEmpty()) return;
    // The screen around the pointer; where the desktop refuses that, the page view's own picture.
    QImage bit = magnifier->GrabScreenAround(form_.view().paintBox()->mapToGlobal(at));
    magnifier->setNote(bit.isNull() ? tr("This desktop does not let programs read the screen: the magnifier shows "
                                         "the page view only.")
                                    : QString());
    if (bit.isNull()) {
        // Cuts out a rectangle of the same size with the pointer at its middle: for 100 x 80
        // pixels at (200, 150) it starts at (150, 110).
        bit = form_.view().paintBox()->grab(QRect(at - QPoint(size.width() / 2, size.height() / 2), size)).toImage();
    }
    if (bit.isNull()) return;
    QPainter p(&bit);
    p.setPen(Qt::red);
    // The middle of the picture is the pointer's position; a red cross reaching three pixels each
    // way marks it.
    const int32_t cx = size.width() / 2, cy = size.height() / 2;
    p.drawLine(cx - 3, cy, cx + 3, cy);
    p.drawLine(cx, cy - 3, cx, cy + 3);
    // The painter has to be finished before the image it draws on is handed over.
    p.end();
    magnifier->setBitmap(bit);
}

// The window owns the new object through the parent set in the constructor, so the reference stays
// valid as long as the window and must not be deleted by the caller.
CreationTools& FormCreationTools(TMainForm& form) {
    if (auto* c = form.findChild<CreationTools*>("CreationTools", Qt::FindDirectChildrenOnly)) return *c;
    return *new CreationTools(form);
}

// Call once per window: a second call would make further stamp and menu helpers and connect each
// shape button again. The lambdas hold references into the CreationTools object, so the routines
// must not be run after it is gone.
void ConnectCreationTools(TMainForm& form) {
    CreationTools& c = FormCreationTools(form);
    PageViewTools& view = form.pageTools();
    ToolRoutines& r = view.gestures().routines;
    VectorTools& v = c.vector();
    r.VectorShapeToolClick = [&v](const PressValues& p) { v.ShapeClick(p); };
    r.VectorObjectToolClick = [&v](const PressValues& p) { v.ObjectClick(p); };
    r.VectorTextToolClick = [&v](const PressValues& p) { v.TextClick(p); };
    AnnotationTools& a = c.annotations();
    // Release reports whether the shape tools used the event; the annotation tools get it only if
    // they did not, so one release never creates two objects.
    r.CreateAtRelease = [&v, &a](const PressValues& p) {
        if (!v.Release(p)) a.Release(p);
    };
    AreaTools& areas = c.areas();
    r.GraphicsAreaToolClick = [&areas](const PressValues& p) { areas.GraphicsClick(p); };
    r.TextAreaToolClick = [&areas](const PressValues& p) { areas.TextClick(p); };
    PictureTools& pictures = c.pictures();
    r.PictureToolClick = [&pictures](const PressValues& p) { pictures.Click(p); };
    r.AddPictureToolClick = [&pictures](const PressValues& p) { pictures.AddClick(p); };
    r.PictureAreaDeleteClick = [&pictures](const PressValues& p) { pictures.AreaDeleteClick(p); };
    TextTools& texts = c.texts();
    r.TextObjectToolClick = [&texts](const PressValues& p) { texts.RunClick(p); };
    r.TextBlockToolClick = [&texts](const PressValues& p) { texts.BlockClick(p); };
    r.AddTextAllPagesClick = [&form](const PressValues& p) {
        // Asked once on the page pressed; the same text then goes on every other page at the same
        // place from the page's top-left.
        DocumentState& doc = form.doc();
        std::optional<NewTextValues> answer;
        // The answer starts empty, so this first call asks and fills it; the calls in the loop
        // pass it filled and reuse it. Cancel ends here, before any other page is touched.
        if (!AddPresetText(form, p.X, p.Y, PresetText{}, &answer) || !answer) return;
        // The text goes on the document's current page, so the loop sets each page number in turn
        // and the user's own is put back afterwards. Pressed on page 3 of 5, the loop visits 1, 2,
        // 4 and 5.
        const double current = doc.view.pageed;
        for (uint32_t n = 1; n <= doc.pages.count; ++n) {
            if (static_cast<int32_t>(n) == p.page) continue;
            doc.view.pageed = n;
            AddPresetText(form, p.X, p.Y, PresetText{}, &answer);
        }
        doc.view.pageed = current;
        form.RefreshActiveView();
    };
    auto* stamps = new StampToolCommands(form);
    r.StampToolClick = [stamps](const PressValues& p) { stamps->StampToolClick(p); };
    r.AddTextToolClick = [&form](const PressValues& p) {
        // After "Paste text from the clipboard and select position..." the dialog holds the
        // clipboard's text, its CR LF and CR line ends as the memo's lines.
        auto* typing = form.findChild<PageViewTyping*>();
        if (const std::optional<std::u16string> text = typing ? typing->TakeTextToPaste() : std::nullopt) {
            QString lines = QString::fromStdU16String(*text);
            // The pairs have to go first: with single CR replaced first, each CR LF would turn
            // into two line breaks.
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
            FormTextDialogs(form).addText().Memo1->setPlainText(lines);
        }
        AddTextAtViewPoint(form, p.X, p.Y);
    };
    r.ObjectDragRelease = [&v, &areas, &pictures, &texts](const PressValues& p) {
        // Each tool is asked in turn until one reports that the drag was its own; the text tools
        // come last and take whatever is left.
        if (!v.Release(p) && !areas.Release(p) && !pictures.Release(p)) texts.Release(p);
    };
    r.CreationMove = [&c](const PressValues& p) { c.Moved(p); };
    r.PointerHover = [&c](const PressValues& p) { c.PointerMoved(p); };
    auto* menus = new PageContextMenus(form);
    r.ShowContextMenuAtClick = [&form, &v, &areas, &pictures, menus](const PressValues& p) {
        // A right press drops a shape or area waiting for its next press and opens nothing.
        if (menus->RightPress(p).kind != ContextMenuKind::Cancelled) return;
        // Reached only when the right press cancelled something. The waiting points belong to one
        // of three tool objects, chosen with the same tests as in MovedTool.
        const ToolModel& t = form.pageTools().gestures().tools;
        if (CreationTools::IsAreaTool(t)) areas.Cancel();
        else if (t.Raised(ToolGroup::NewPic)) pictures.Cancel();
        else v.Cancel();
    };
    // "Edit picture..." goes to the scanned-page editor when Ctrl is held.
    pictures.editInEditor = [&form](int32_t index) { EditPicBtnClick(form, index); };
    pictures.editScanned = [&form](int32_t index) { return EditScannedPictureText(form, index); };
    // The view asks for the preview through this function, so it always gets one built from the
    // state at that time.
    view.creationPreview = [&c] { return c.Preview(); };
    // Each shape button starts its shape afresh; the brush also ends a stroke.
    for (const ShapeButtonSpec& spec : ShapeButtons()) {
        // Names without a button in this window are skipped. Resetting the mode on a click makes
        // the next press the first point of a new shape instead of completing one begun before.
        if (QToolButton* b = form.tools().shapeButton(spec.name)) {
            QObject::connect(b, &QToolButton::clicked, &c, [&view] {
                view.gestures().state.addpicmode = 0;
                view.gestures().state.inaddbrushcords = false;
            });
        }
    }
}

}  // namespace halvora
