/*
 * Turns the chosen row into a date range and writes it to the two attached fields. The row index
 * is the only link, so rowTexts() and rangeFor() must agree on the order of the rows.
 */
#include "controls/ui/DateSelectorPopup.h"

#include "base/OpenCompany.h"
#include "controls/DateRangePresets.h"
#include "controls/ui/SelectAllEditField.h"
#include "format/ModDataDoers.h"

#include <QSignalBlocker>

namespace {
// An invalid day becomes empty text, which clears the field.
QString dayText(const QDate& day) { return day.isValid() ? ModDataDoers::FRMDate(QDateTime(day, QTime(0, 0))) : QString(); }
}  // namespace

DateSelectorPopup::DateSelectorPopup(QWidget* parent) : LocalizedPopupMenu(parent) {
    // Filling selects row 0 (All Dates, matching the empty fields) without a Change.
    const QSignalBlocker quiet(this);
    addItems(DateRangePresets::rowTexts());
    setCurrentIndex(DateRangePresets::AllDates);
}

void DateSelectorPopup::raiseChange() { Event_Change(); }

void DateSelectorPopup::Event_Change() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00501-0029"));
    const DateRangePresets::Range range = DateRangePresets::rangeFor(currentIndex());
    // A range that writes nothing leaves both fields as they were.
    if (!range.writes)
        return;
    if (mydatefromfield)
        mydatefromfield->setText(dayText(range.from));
    if (mydatetofield)
        mydatetofield->setText(dayText(range.to));
    // Both texts are in place before either field works out its date.
    if (mydatefromfield)
        mydatefromfield->figuremydate();
    if (mydatetofield)
        mydatetofield->figuremydate();
}
