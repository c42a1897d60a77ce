/*
 * Lets the picker fillers, written against PickerTarget, fill a QComboBox. The Globals overloads
 * wrap the box in an adapter for the length of one call and pass that to the PickerTarget
 * overload. The adapter keeps the wanted selection in selected_ and puts it back after each
 * addition.
 */
#include "data/ui/ComboPickerTarget.h"

#include <QComboBox>

// The box must not be null, as its index is read here; rows added without clearing first keep that
// selection.
ComboPickerTarget::ComboPickerTarget(QComboBox* box) : box_(box), blocker_(box), selected_(box->currentIndex()) {}

void ComboPickerTarget::removeAllRows() {
    box_->clear();
    // Otherwise the next addRow would try to restore an index from the old list.
    selected_ = -1;
}

// QComboBox selects its first row by itself as soon as one is added; the
// fillers decide the selection, so it is put back after every addition.
void ComboPickerTarget::keepSelection() {
    if (box_->currentIndex() != selected_) box_->setCurrentIndex(selected_);
}

void ComboPickerTarget::addRow(const QString& text) {
    box_->addItem(text);
    keepSelection();
}

void ComboPickerTarget::addSeparator() {
    // A separator takes up a row, so it counts in rowCount and shifts the indexes after it.
    box_->insertSeparator(box_->count());
    keepSelection();
}

void ComboPickerTarget::setRowTag(int row, qint64 tag) {
    box_->setItemData(row, QVariant(tag));
}

int ComboPickerTarget::rowCount() const {
    return box_->count();
}

void ComboPickerTarget::setListIndex(int row) {
    // Recorded as well as applied, so that later additions keep this row.
    selected_ = row;
    box_->setCurrentIndex(row);
}

void ComboPickerTarget::setText(const QString& text) {
    if (box_->isEditable())
        box_->setEditText(text);
    else
        box_->setPlaceholderText(text);  // shown while no row is selected
}

qint64 ComboPickerTarget::rowTag(const QComboBox* box, int row) {
    // Row -1, a separator and an untagged row all give an invalid QVariant.
    const QVariant tag = box->itemData(row);
    return tag.isValid() ? tag.toLongLong() : -1;
}

namespace Globals {

void LoadInfoToCombo(QComboBox* box, int kind, qint64 selectedID, const QString& fallbackText, qint64 partnerAccountID,
                     int partnerType) {
    ComboPickerTarget target(box);
    LoadInfoToCombo(target, kind, selectedID, fallbackText, partnerAccountID, partnerType);
}

void LoadInfoToPopUp(QComboBox* menu, int mode, qint64 selectedID) {
    ComboPickerTarget target(menu);
    LoadInfoToPopUp(target, mode, selectedID);
}

QStringList GetAssociationsList(QComboBox* box) {
    // Tested before the adapter is built, whose constructor dereferences the box. The cast selects
    // the PickerTarget overload; a bare nullptr would be ambiguous.
    if (!box) return GetAssociationsList(static_cast<PickerTarget*>(nullptr));
    ComboPickerTarget target(box);
    return GetAssociationsList(&target);
}

QStringList GetCompaniesList(QComboBox* box) {
    if (!box) return GetCompaniesList(static_cast<PickerTarget*>(nullptr));
    ComboPickerTarget target(box);
    return GetCompaniesList(&target);
}

QStringList GetCardTypeList(QComboBox* box) {
    if (!box) return GetCardTypeList(static_cast<PickerTarget*>(nullptr));
    ComboPickerTarget target(box);
    return GetCardTypeList(&target);
}

}  // namespace Globals
