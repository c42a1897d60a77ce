/*
 * Shows the account tree in a modal window and returns the ID stored in the chosen row's tag.
 * ShowModal has prepare load the list and word the prompt, then runs the window. OK and a double
 * click both end in PushButton1_Action, the one place that sets myreturnid, so other ways of
 * closing leave it as it was.
 */
#include "editors/ui/WinSelectAccountByName.h"

#include "editors/AccountEditing.h"
#include "controls/LayoutFont.h"
#include "controls/RowTags.h"
#include "controls/ui/LBmainwin.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/TypingFocus.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

WinSelectAccountByName::WinSelectAccountByName(QWidget* parent) : LocalizedWindow(parent, MovableModal) {
    setObjectName(QStringLiteral("WinSelectAccountByName"));
    setWindowTitle(QStringLiteral("Select Account"));
    setFixedSize(631, 393);

    StaticText1 = new QLabel(this);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(20, 14, 591, 20);

    ListDorivori = new LBmainwin(this);
    ListDorivori->setDefaultRowHeight(18);
    ListDorivori->setHasHeading(false);
    ListDorivori->setGeometry(20, 44, 591, 297);
    ListDorivori->setColumnWidths({400});
    ListDorivori_Open();
    ListDorivori->DoubleClick = [this] { ListDorivori_DoubleClick(); };

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setAutoDefault(false);
    PushButton2->setGeometry(439, 353, 80, 20);
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(531, 353, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void WinSelectAccountByName::ListDorivori_Open() { ListDorivori->setSetupMode(); }

void WinSelectAccountByName::IRFloadaccounts() {
    // Holds back the list's Qt signals until this method returns. Plain callbacks such as
    // DoubleClick are not signals and are unaffected.
    QSignalBlocker block(ListDorivori);
    ListDorivori->FillTree(QString());
}

// modein must be set before this runs, since it selects the prompt. When pickerPrompt gives none,
// the label keeps its text and font. An empty list skips both the selection and the focus move.
void WinSelectAccountByName::prepare(const QString& name) {
    IRFloadaccounts();
    if (ListDorivori->ListCount() > 0) {
        ListDorivori->setListIndex(0);
        TypingFocus::moveInto(ListDorivori);
    }
    if (const std::optional<QString> prompt = AccountEditing::pickerPrompt(int(modein), name)) {
        StaticText1->setText(*prompt);
        fitPrompt();
    }
}

// The label holds one line; a long name makes the system font too wide for
// it, so the font gives way (down to a readable size) rather than the text.
void WinSelectAccountByName::fitPrompt() {
    // Starting from the window's font rather than the label's lets a shorter prompt return to full
    // size.
    QFont font = this->font();
    // Shrinks one pixel at a time. If the text is 620 wide at 12 pixels and 570 at 11, it stops at
    // 11, because the label is 591 wide. The last size tried is 10, even if the text is still too
    // wide.
    for (int pixels = LayoutFont::pixelsOf(font);
         pixels > 10 && QFontMetrics(font).horizontalAdvance(StaticText1->text()) > StaticText1->width();)
        font = LayoutFont::resized(font, --pixels);
    StaticText1->setFont(font);
}

qint64 WinSelectAccountByName::ShowModal(const QString& name) {
    prepare(name);
    AskingWindow::runOver(*this, [this] { return exec(); });
    return myreturnid;
}

// A row counts as a choice only if its tag is not an association. Otherwise, or with no row
// selected, the window stays open and myreturnid is unchanged.
void WinSelectAccountByName::PushButton1_Action() {
    const int row = ListDorivori->ListIndex();
    if (row < 0)
        return;
    const QVariant tag = ListDorivori->CellTag(row, 0);
    if (RowTags::isAssociation(tag))
        return;
    myreturnid = RowTags::asInteger(tag);
    close();
}
