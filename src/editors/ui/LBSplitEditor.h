#pragma once

#include "controls/ui/alternatelistbox.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class SPLTcomboeditor;
class SPLTtexteditor;

// The transaction editor's split lines: one line per part, the head first,
// edited in place through the window's two cell editors, which the list
// places over the cell being edited. Column 6 holds the line's state as
// text ("", "nochange", "change", "error") and the part's ID as its tag (-1
// until stored). The list writes nothing to the company file.
class LBSplitEditor : public alternatelistbox {
    Q_OBJECT
public:
    explicit LBSplitEditor(QWidget* parent = nullptr);

    enum Column { Payee = 0, Amount, FromAccount, Num, Memo, PmtMeth, State };

    // ---- set by the window when the list opens
    QPointer<SPLTtexteditor> MyEditingField;
    QPointer<SPLTcomboeditor> MYComboField;
    QPointer<QComboBox> MyAccountToBox;
    QPointer<QLabel> MyTotalField;

    // ---- the cell last opened (kept when the editor closes), -2 for none
    int CurrentEditRow = -2;
    int CurrentEditColumn = -2;
    bool IsEditing = false;

    // The comma-separated design widths; "*" columns share what is left.
    static const QString ColumnWidthsText;

    void AddBlank();
    // Opens the editor of a cell; with onlyIfEditing it only places the open
    // editor again. A line that does not exist opens nothing.
    void EditSpot(int row, int column, bool onlyIfEditing);
    // Typed text from the editor opened for `column`: it reaches that cell
    // of the edited line while it is the cell edited, never another.
    void UpdateFromInput(int column, const QString& text, qint64 id);
    void HideInputs();
    bool MoveEdit(const QString& direction);
    // The chosen To account: -1 for no text, -2 for a name of no account;
    // the row found becomes the box's selected row.
    qint64 MyAccountTo();
    bool CheckDelete(int row);
    void UpdateTotalField();
    void putpersoninfoin(qint64 personID, int row);

    // A line as AddBlank makes it, whatever its state says.
    bool isBlankLine(int row) const;
    // The picture drawn in the delete column.
    static const QPixmap& closepict();
    // The first line is drawn bold.
    bool isCellBold(int row, int column) const override;

    // ---- events raised to the window
    std::function<void(qint64 id)> DeletedRow;
    std::function<void()> TellingToGoToDateInputs;
    // A line's account was chosen anew, or a line with one removed.
    std::function<void()> LineAccountChanged;

protected:
    bool raiseMouseDown(int x, int y) override;
    bool raiseHeaderPressed(int column) override;
    bool raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column) override;
    bool Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnWidths();
    void placeEditor(QWidget* editor, int row, int column, int height);
    void hideEditor(QWidget* editor);
    bool quietFocus_ = false;
};
