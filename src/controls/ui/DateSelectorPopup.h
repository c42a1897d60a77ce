#pragma once

#include "controls/ui/LocalizedControls.h"

#include <QPointer>

class SelectAllEditField;

// The pop-up of named date ranges beside a start and an end date field.
// Choosing a row writes the range's first and last day into the two fields
// as short-date text; the fields are the only result. The window hands its
// fields over in its Open handler. Change is handled here and not raised.
class DateSelectorPopup : public LocalizedPopupMenu {
    Q_OBJECT
public:
    explicit DateSelectorPopup(QWidget* parent = nullptr);

    QPointer<SelectAllEditField> mydatefromfield;
    QPointer<SelectAllEditField> mydatetofield;

protected:
    virtual void Event_Change();
    void raiseChange() override;
};
