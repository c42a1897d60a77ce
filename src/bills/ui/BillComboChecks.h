#pragma once

#include "bills/BillChecks.h"
#include "controls/ui/TypingFocus.h"

#include <QComboBox>
#include <QPointer>

// The checks' view of an editable combo box: a row's tag is its item data.
// Selections the checks make raise the box's own change signals, as a pick
// by the user would.
class BillComboChecks : public CheckedBox {
public:
    explicit BillComboChecks(QComboBox* box) : box_(box) {}

    int rowCount() const override { return box_->count(); }
    QString rowText(int row) const override { return box_->itemText(row); }
    qint64 rowTag(int row) const override {
        const QVariant tag = box_->itemData(row);
        return tag.isValid() ? tag.toLongLong() : -1;
    }
    int selectedRow() const override { return box_->currentIndex(); }
    void selectRow(int row) override { box_->setCurrentIndex(row); }
    QString text() const override { return box_->currentText(); }
    void setText(const QString& text) override { box_->setEditText(text); }
    void appendRow(const QString& text, qint64 tag) override { box_->addItem(text, QVariant(tag)); }
    void takeFocus() override { TypingFocus::moveInto(box_); }

private:
    QPointer<QComboBox> box_;
};
