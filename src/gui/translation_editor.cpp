// The translation editor's window.
#include "gui/translation_editor.h"

#include "foundation/translation.h"
#include "foundation/translation_exchange.h"
#include "gui/gui_services.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

namespace halvora {

namespace {

constexpr int kColumnWidth = 250;
// The delay runs anew from each edit, so typing into several cells within a second of one another
// ends in a single write of the file.
constexpr int kSaveDelay = 1000;  // ms after the last edit

QString Q(std::u16string_view text) { return ToQString(text); }

}  // namespace

// Builds the window without any rows; they appear when FillStringGrid runs. The widgets are
// created with this dialog as parent, so Qt deletes them together with it.
TTranslateForm::TTranslateForm(Translation& translation, MessageSink& messages, QWidget* parent)
    : QDialog(parent), translation_(translation), messages_(messages) {
    setObjectName("TranslateForm");
    exchangeFolder = QDir::currentPath();
    setWindowTitle("Translate");
    resize(705, 453);

    grid_ = new QTableWidget(0, kTranslationColumns, this);
    grid_->setObjectName("StringGrid1");
    grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setShowGrid(true);
    grid_->installEventFilter(this);
    // itemChanged fires for items set by the program as well as for cells the user edits. filling_
    // tells the two apart, so that only the user's edits reach the dictionary and start the save
    // timer.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) StringGrid1SetEditText(item->row(), item->column(), item->text());
    });

    auto* back = new QPushButton("Back...", this);
    back->setObjectName("BackBtn");
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* exportBtn = new QPushButton("Extract strings for translation", this);
    exportBtn->setObjectName("Button1");
    exportBtn->setVisible(false);
    connect(exportBtn, &QPushButton::clicked, this, &TTranslateForm::Button1Click);
    auto* importBtn = new QPushButton("Import translation", this);
    importBtn->setObjectName("Button2");
    importBtn->setVisible(false);
    connect(importBtn, &QPushButton::clicked, this, &TTranslateForm::Button2Click);
    filterEdit_ = new QLineEdit(this);
    filterEdit_->setObjectName("FilterEdit");
    auto* find = new QPushButton("Find", this);
    find->setObjectName("FilterBtn");
    connect(find, &QPushButton::clicked, this, &TTranslateForm::FilterBtnClick);
    auto* del = new QPushButton("Delete row", this);
    del->setObjectName("DeleteRowBtn");
    connect(del, &QPushButton::clicked, this, &TTranslateForm::DeleteRowBtnClick);
    fixedColCheck_ = new QCheckBox("First column is fixed", this);
    fixedColCheck_->setObjectName("FixedColCheck");
    // A fixed first column: the English texts stand in the row header, which does not scroll.
    connect(fixedColCheck_, &QCheckBox::toggled, this, [this](bool on) {
        grid_->setColumnHidden(0, on);
        for (int r = 0; r < grid_->rowCount(); ++r) {
            const QTableWidgetItem* english = grid_->item(r, 0);
            // With the box on, the header shows the row's English text; with it off, or where the
            // cell has no item, it shows the row number counted from 1, so r = 0 gives "1".
            grid_->setVerticalHeaderItem(
                r, new QTableWidgetItem(on && english ? english->text() : QString::number(r + 1)));
        }
    });
    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar1");

    auto* top = new QHBoxLayout;
    top->addWidget(back);
    top->addWidget(exportBtn);
    top->addWidget(importBtn);
    top->addWidget(filterEdit_, 1);
    top->addWidget(find);
    top->addWidget(del);
    top->addWidget(fixedColCheck_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(grid_, 1);
    column->addWidget(status);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 %, here 50 ms; the precise type keeps the
    // second to the millisecond.
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setInterval(kSaveDelay);
    connect(timer1_, &QTimer::timeout, this, &TTranslateForm::Timer1Timer);
}

// Rebuilds the grid from the dictionary. Entry r goes to row r, and the other methods rely on this
// when they use a grid row as a dictionary index, so the grid must be filled again after entries
// are added or removed.
void TTranslateForm::FillStringGrid() {
    filling_ = true;
    QStringList titles;
    for (int c = 0; c < kTranslationColumns; ++c) titles << Q(TranslationColumnName(c));
    grid_->setHorizontalHeaderLabels(titles);
    const auto& dictionary = translation_.TranslationDictionary;
    grid_->setRowCount(static_cast<int>(dictionary.count));
    for (uint32_t r = 0; r < dictionary.count; ++r) {
        for (int c = 0; c < kTranslationColumns; ++c) {
            grid_->setItem(static_cast<int>(r), c, new QTableWidgetItem(Q(dictionary[r].columns[static_cast<size_t>(c)])));
        }
    }
    // Header items outlive a refill and would keep the texts of the old rows after a deletion.
    // Sending the signal again with the box on runs the handler that writes them anew.
    if (fixedColCheck_->isChecked()) emit fixedColCheck_->toggled(true);
    filling_ = false;
}

// Row and column are dictionary indices as they stand. The text is in the dictionary before the
// timer starts, so the save that follows includes it.
void TTranslateForm::StringGrid1SetEditText(int row, int column, const QString& text) {
    translation_.SetEntryText(row, column, text.toStdU16String());
    timer1_->start();  // restarts a running timer
}

// The timer, closing and row deletion all write the file through here, which keeps saves_ equal to
// the number of saves asked for.
void TTranslateForm::Save() {
    translation_.SaveTranslationFile();
    ++saves_;
}

void TTranslateForm::Timer1Timer() {
    timer1_->stop();
    Save();
}

// An active timer means that edits are not yet in the file: an edit starts it, and both its firing
// and a save end it. With no timer running there is nothing to write.
void TTranslateForm::SavePending() {
    if (!timer1_->isActive()) return;
    timer1_->stop();
    Save();
}

// The base class may go on to reject() and so to done(), which calls SavePending again; the timer
// is stopped by then and the file is not written twice.
void TTranslateForm::closeEvent(QCloseEvent* event) {
    SavePending();
    QDialog::closeEvent(event);
}

// Back and Escape end the dialog through accept() and reject(), which meet here without a close
// event, so pending edits must be saved here too.
void TTranslateForm::done(int result) {
    SavePending();
    QDialog::done(result);
}

// Searches from the first cell at each press, row by row, with both texts in upper case so that
// case does not matter. An empty search text would match every cell and is turned away first. At
// each match the user is asked: Yes goes on to the next matching cell, which may be in the same
// row, anything else leaves the current cell there.
void TTranslateForm::FilterBtnClick() {
    const QString wanted = filterEdit_->text().toUpper();
    if (wanted.isEmpty()) return;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        for (int c = 0; c < grid_->columnCount(); ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            if (!item || !item->text().toUpper().contains(wanted)) continue;
            grid_->setCurrentCell(r, c);
            grid_->scrollToItem(item, QAbstractItemView::PositionAtTop);
            const auto answer = QMessageBox::question(this, Q(translation_.LanguageMessage(139)),
                                                      Q(translation_.LanguageMessage(141)),
                                                      QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
        }
    }
}

void TTranslateForm::DeleteRowBtnClick() {
    const int row = grid_->currentRow();
    if (row >= 0 && static_cast<uint32_t>(row) < translation_.TranslationDictionary.count) {
        const QString english = Q(translation_.TranslationDictionary[static_cast<size_t>(row)].columns[0]);
        const auto answer = QMessageBox::question(this, Q(translation_.LanguageMessage(142)), english,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) translation_.DeleteEntry(row);
    }
    // currentColumn() is -1 when no cell is current; column 0 is used then.
    const int column = std::max(grid_->currentColumn(), 0);
    timer1_->stop();  // the save below carries every edit
    Save();
    FillStringGrid();
    // The entry below has moved up into the same row number. Of 5 rows, deleting row 2 selects the
    // former row 3; deleting row 4 leaves 4 rows, the test fails and no cell is chosen.
    if (row >= 0 && row < grid_->rowCount()) grid_->setCurrentCell(row, column);
}

bool TTranslateForm::eventFilter(QObject* watched, QEvent* event) {
    // An open cell editor takes its keys itself; they do not reach the grid.
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete on the grid does the same as the button, question included. Returning true keeps
        // the key from the grid's own handling.
        DeleteRowBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTranslateForm::Button1Click() {
    std::u16string failed;
    if (!ExportUntranslated(translation_, exchangeFolder.toStdString(), failed)) {
        messages_.show(MessageKind::Error, translation_.LanguageMessage(5) + failed);
    }
}

void TTranslateForm::Button2Click() {
    const std::filesystem::path folder = exchangeFolder.toStdString();
    std::u16string failed;
    if (!ImportTranslation(translation_, folder / kImportSourceName, folder / kImportTranslatedName, kImportColumn,
                           failed)) {
        messages_.show(MessageKind::Error, translation_.LanguageMessage(27) + failed);
        return;
    }
    // The import changes the dictionary behind the grid, so the rows are read again. After a
    // failure the method has already returned and the grid stays as it was.
    FillStringGrid();
}

}  // namespace halvora
