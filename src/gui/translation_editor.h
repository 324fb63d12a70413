// The editor of the translation dictionary: one row per entry, one column per language. Edits go
// into the dictionary at once and to the file one second after the last edit (or when the
// window closes). Find walks the cells; Delete row removes an entry. Two hidden buttons export the
// texts a language lacks and import a returned Russian translation.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace halvora {

class MessageSink;
class Translation;

class TTranslateForm final : public QDialog {
    Q_OBJECT
public:
    TTranslateForm(Translation& translation, MessageSink& messages, QWidget* parent = nullptr);

    // Row 0 of the dictionary is the grid's first row; the column titles are its header.
    void FillStringGrid();
    void StringGrid1SetEditText(int row, int column, const QString& text);
    void FilterBtnClick();
    void DeleteRowBtnClick();
    void Button1Click();
    void Button2Click();

    QTableWidget* grid() const { return grid_; }
    QLineEdit* filterEdit() const { return filterEdit_; }
    QTimer* timer() const { return timer1_; }
    // Saves of the file made by the editor.
    int saves() const { return saves_; }
    // The folder the export writes to and the import reads from (the current folder).
    QString exchangeFolder;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Timer1Timer();
    void Save();
    void SavePending();

    Translation& translation_;
    MessageSink& messages_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QCheckBox* fixedColCheck_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool filling_ = false;
    int saves_ = 0;
};

}  // namespace halvora
