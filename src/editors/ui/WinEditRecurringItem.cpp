/*
 * Edits one recurring transaction, either stored or new. The caller runs loadinitem, after setting
 * myrecurID, or loadnewitem; both go through showItem, which fills the controls. OK gathers the
 * controls into one RecurringItem::Entries and leaves checking and storing to RecurringItem::save.
 * The sheet closes only when that reports Saved; otherwise it stays open, with the typing focus
 * moved to the entry that was refused, if one was named.
 */
#include "editors/ui/WinEditRecurringItem.h"

#include "base/AppServices.h"
#include "base/WindowService.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/LayoutFont.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/TypingFocus.h"
#include "data/ui/ComboPickerTarget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>

#include <optional>

namespace {

// No selected row gives an empty optional rather than a made-up id, so text typed without choosing
// a row can be told from a real choice.
std::optional<qint64> selectedTag(const B11ComboBox* box) {
    const int row = box->currentIndex();
    if (row < 0)
        return std::nullopt;
    return ComboPickerTarget::rowTag(box, row);
}

}  // namespace

WinEditRecurringItem::WinEditRecurringItem(QWidget* parent) : LocalizedWindow(parent, Sheet) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinEditRecurringItem"));
    setWindowTitle(QStringLiteral("Edit Recurring Item"));
    setFixedSize(513, 323);
    setFont(LayoutFont::font(12));

    auto combo = [this](int top) {
        auto* box = new B11ComboBox(this);
        box->AutoComplete = true;
        box->setGeometry(167, top, 269, 20);
        return box;
    };
    // Takes any QLineEdit, so the money field and the plain fields share one placing routine.
    auto field = [this](QLineEdit* edit, int left, int top, int width) {
        edit->setGeometry(left, top, width, 20);
        return edit;
    };
    CombAccountFrom = combo(36);
    CombAccountTo = combo(66);
    CombPayee = combo(96);
    EditField1 = new moneyfield(this);
    field(EditField1, 167, 128, 80);
    EditField1->Open = [this] { EditField1_Open(); };
    EditField2 = new SelectAllEditField(this);
    field(EditField2, 167, 158, 269);
    EditField11 = new SelectAllEditField(this);
    field(EditField11, 167, 190, 80);
    EditField111 = new SelectAllEditField(this);
    field(EditField111, 167, 218, 80);
    PopupMenu4 = new LocalizedPopupMenu(this);
    // The index is the item's unit, set in showItem and read back in entries(): 0 for Years, 1 for
    // Months, 2 for Days. The order must stay in step with RecurringItem.
    PopupMenu4->addItems({QStringLiteral("Years"), QStringLiteral("Months"), QStringLiteral("Days")});
    PopupMenu4->setCurrentIndex(0);
    PopupMenu4->setGeometry(255, 219, 91, 20);
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(413, 283, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(321, 283, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    struct Caption {
        const char* text;
        int left, top;
    };
    const Caption captions[] = {{"From Account:", 56, 35}, {"To Account:", 56, 65}, {"Payee:", 56, 95},
                                {"Amount:", 55, 128},      {"Memo:", 55, 158},      {"Initial Date:", 55, 190},
                                {"Recur Every:", 55, 218}};
    for (const Caption& c : captions) {
        auto* label = new LocalizedStaticText(QString::fromLatin1(c.text), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(c.left, c.top, 100, 20);
        // This is the one caption kept, since showItem replaces its text. The string must match
        // the array entry exactly, or StaticText6 is never set here and showItem would use it all
        // the same.
        if (QLatin1String(c.text) == QLatin1String("Initial Date:"))
            StaticText6 = label;
    }
    Separator1 = new QFrame(this);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(20, 267, 473, 4);
    CanvCalendarOpener1 = new CanvCalendarOpener(this);
    CanvCalendarOpener1->setGeometry(253, 193, 13, 13);
    CanvCalendarOpener1->MouseDown = [this](int x, int y) { return CanvCalendarOpener1_MouseDown(x, y); };

    // Each call puts its second widget straight after its first, so the chain is built in order
    // from the first picker to Cancel.
    setTabOrder(CombAccountFrom, CombAccountTo);
    setTabOrder(CombAccountTo, CombPayee);
    setTabOrder(CombPayee, EditField1);
    setTabOrder(EditField1, EditField2);
    setTabOrder(EditField2, EditField11);
    setTabOrder(EditField11, EditField111);
    setTabOrder(EditField111, PopupMenu4);
    setTabOrder(PopupMenu4, PushButton1);
    setTabOrder(PushButton1, PushButton2);
}

void WinEditRecurringItem::EditField1_Open() { EditField1->isthisamoneyfield = true; }

bool WinEditRecurringItem::CanvCalendarOpener1_MouseDown(int, int) {
    // The opener is given the date field itself along with its present text, which ties the
    // calendar to a control of this sheet.
    CanvCalendarOpener1->opencalendar(EditField11, EditField11->text(), false);
    return false;
}

void WinEditRecurringItem::loadinitem() { showItem(RecurringItem::load(myrecurID)); }

void WinEditRecurringItem::loadnewitem() { showItem(RecurringItem::newItem()); }

void WinEditRecurringItem::showItem(const RecurringItem::Loaded& item) {
    // The caption is set even for an item that doesn't fill the pickers; in that case the
    // remaining controls keep what they had.
    StaticText6->setText(item.caption);
    if (!item.fillsPickers())
        return;
    // The second argument picks the kind of list: 0 for the two account pickers, 1 for the payees.
    Globals::LoadInfoToCombo(CombAccountFrom, 0, item.from, QString(), -2, -1);
    Globals::LoadInfoToCombo(CombAccountTo, 0, item.to, QString(), -2, -1);
    Globals::LoadInfoToCombo(CombPayee, 1, item.payee, QString(), -2, -1);
    EditField1->setText(item.amount);
    EditField2->setText(item.memo);
    EditField11->setText(item.date);
    EditField111->setText(item.count);
    PopupMenu4->setCurrentIndex(item.unit);
}

// Each picker yields both its row tag and its text, so the save still sees what was typed when no
// row is selected.
RecurringItem::Entries WinEditRecurringItem::entries() const {
    RecurringItem::Entries e;
    e.from = selectedTag(CombAccountFrom);
    e.to = selectedTag(CombAccountTo);
    e.payee = selectedTag(CombPayee);
    e.fromName = CombAccountFrom->currentText();
    e.toName = CombAccountTo->currentText();
    e.payeeName = CombPayee->currentText();
    e.amount = EditField1->text();
    e.memo = EditField2->text();
    e.date = EditField11->text();
    e.count = EditField111->text();
    e.unit = PopupMenu4->currentIndex();
    return e;
}

void WinEditRecurringItem::saveitem() {
    // Starts as None, so the switch below moves no focus unless the save names an entry.
    RecurringItem::Entry refused = RecurringItem::Entry::None;
    // The same myrecurID goes to the save for a stored item and for a new one; loadnewitem leaves
    // it as it was.
    const RecurringItem::SaveResult result = RecurringItem::save(myrecurID, entries(), &refused);
    using RecurringItem::Entry;
    switch (refused) {
    case Entry::From: TypingFocus::moveInto(CombAccountFrom); break;
    case Entry::To: TypingFocus::moveInto(CombAccountTo); break;
    case Entry::Amount: TypingFocus::moveInto(EditField1); break;
    case Entry::Date: TypingFocus::moveInto(EditField11); break;
    case Entry::Count: TypingFocus::moveInto(EditField111); break;
    case Entry::None: break;
    }
    switch (result) {
    case RecurringItem::SaveResult::Saved:
        // Tested first because the hook that reloads the recurring items may be unset.
        if (AppServices::instance().IRFLoadRecurringItems)
            AppServices::instance().IRFLoadRecurringItems();
        close();
        break;
    // These three keep the sheet open with everything typed still in place, so OK can be tried
    // again.
    case RecurringItem::SaveResult::DateRefused:
    case RecurringItem::SaveResult::Refused:
    case RecurringItem::SaveResult::Failed:
        break;
    }
}

void WinEditRecurringItem::closeEvent(QCloseEvent* event) {
    // Calendar windows are seen to first, because a calendar opened here was given EditField11,
    // which is deleted along with this sheet.
    Windows::checkclosecalendarwindows();
    LocalizedWindow::closeEvent(event);
}
