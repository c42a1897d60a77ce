#pragma once

#include "data/PickerFillers.h"

#include <QPointer>
#include <QSignalBlocker>

class QComboBox;

// The picker operations on a QComboBox, which serves both as combo box
// (editable) and as pop-up menu. A row's tag is its item data. Signals stay
// blocked while the adapter lives, so filling never raises the window's
// change handlers; the window applies its selection rules afterwards.
class ComboPickerTarget : public PickerTarget {
public:
    explicit ComboPickerTarget(QComboBox* box);

    void removeAllRows() override;
    void addRow(const QString& text) override;
    void addSeparator() override;
    void setRowTag(int row, qint64 tag) override;
    int rowCount() const override;
    void setListIndex(int row) override;
    void setText(const QString& text) override;

    // The tag of a row, or -1 when the row has none.
    static qint64 rowTag(const QComboBox* box, int row);

private:
    void keepSelection();
    QPointer<QComboBox> box_;
    QSignalBlocker blocker_;
    int selected_ = -1;
};

namespace Globals {
// The fillers on a QComboBox, under blocked signals.
void LoadInfoToCombo(QComboBox* box, int kind, qint64 selectedID, const QString& fallbackText, qint64 partnerAccountID,
                     int partnerType);
void LoadInfoToPopUp(QComboBox* menu, int mode, qint64 selectedID);
QStringList GetAssociationsList(QComboBox* box);
QStringList GetCompaniesList(QComboBox* box);
QStringList GetCardTypeList(QComboBox* box);
}  // namespace Globals
