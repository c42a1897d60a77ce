/*
 * Builds a small modal dialog that turns a typed payee name into a stored person and hands back
 * the new ID. ShowModal calls prepare to fill the fields, then runs the dialog. OK and a double
 * click share one path through CreatePerson, which hands the insert to PersonQuickAdd. The outcome
 * travels only through myreturnid, so whatever closes the window decides the result by setting
 * that member or leaving it at -1.
 */
#include "editors/ui/WinQuickAddPerson.h"

#include "controls/ui/LocalizedControls.h"
#include "controls/LayoutFont.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/TypingFocus.h"
#include "editors/PersonQuickAdd.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>

WinQuickAddPerson::WinQuickAddPerson(QWidget* parent) : LocalizedWindow(parent, MovableModal) {
    setObjectName(QStringLiteral("WinQuickAddPerson"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Add Person"));
    setFixedSize(411, 310);
    setFont(LayoutFont::font(12));

    // Labels end at 29 + 92 = 121, leaving 12 pixels before the fields at 133. The fields end at
    // 133 + 258 = 391, which is also the right edge of the list and of the OK button.
    auto label = [this](const QString& text, int top) {
        auto* l = new LocalizedStaticText(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(29, top, 92, 20);
    };
    auto field = [this](int top) {
        auto* e = new SelectAllEditField(this);
        e->setGeometry(133, top, 258, 22);
        return e;
    };
    label(QStringLiteral("First Name:"), 22);
    EDfirstname = field(22);
    label(QStringLiteral("Last Name:"), 52);
    EDlastname = field(51);
    label(QStringLiteral("Company:"), 81);
    EDcompany = field(80);

    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(26, 111, 365, 111);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The row number is the only link to the person type: typeDescription and create both receive
    // it, so the rows must stay unsorted and in the order typeRows gives.
    for (const QString& row : PersonQuickAdd::typeRows()) {
        auto* item = new QListWidgetItem(row, ListBox1);
        item->setSizeHint(QSize(0, 25));
    }
    // Connected after the rows are added, so filling the list cannot call ListBox1_Change while
    // StaticText2 is still null.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1_Change(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1_DoubleClick(); });

    StaticText2 = new QLabel(QStringLiteral("Untitled"), this);
    // Two lines of this font need a little more than the layout's 27.
    StaticText2->setGeometry(26, 231, 359, 34);
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setWordWrap(true);
    StaticText2->setFont(LayoutFont::font(11));
    StaticText2->setStyleSheet(QStringLiteral("color: rgb(125, 125, 125);"));

    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(219, 270, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(311, 270, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(EDfirstname, EDlastname);
    setTabOrder(EDlastname, EDcompany);
    setTabOrder(EDcompany, ListBox1);
    setTabOrder(ListBox1, PushButton2);
    setTabOrder(PushButton2, PushButton1);

    KeyDown = [this](const QString& key) { return Window_KeyDown(key); };
}

// An empty description leaves the previous text standing.
void WinQuickAddPerson::ListBox1_Change() {
    const QString text = PersonQuickAdd::typeDescription(ListBox1->currentRow());
    if (!text.isEmpty()) StaticText2->setText(text);
}

// With no type selected, OK does nothing and the dialog stays open. Otherwise it closes even when
// the insert fails, and ShowModal then returns the untouched -1.
void WinQuickAddPerson::PushButton1_Action() {
    if (ListBox1->currentRow() < 0) return;
    CreatePerson();
    close();
}

void WinQuickAddPerson::PushButton2_Action() {
    myreturnid = -1;
    close();
}

bool WinQuickAddPerson::Window_KeyDown(const QString& key) {
    if (key == QString(QChar(27))) {
        myreturnid = -1;
        close();
    }
    return false;
}

void WinQuickAddPerson::prepare(const QString& name) {
    ListBox1->setCurrentRow(0);
    // Called directly because setCurrentRow emits no signal when row 0 is already current.
    ListBox1_Change();
    TypingFocus::moveInto(ListBox1);
    const PersonQuickAdd::Name split = PersonQuickAdd::splitName(name);
    EDfirstname->setText(split.first);
    EDlastname->setText(split.last);
}

qint64 WinQuickAddPerson::ShowModal(const QString& name) {
    prepare(name);
    AskingWindow::runOver(*this, [this] { return exec(); });
    return myreturnid;
}

// Writes myreturnid only after a successful insert. Its own close also serves callers that do not
// come through PushButton1_Action.
void WinQuickAddPerson::CreatePerson() {
    const qint64 id =
        PersonQuickAdd::create(ListBox1->currentRow(), EDfirstname->text(), EDlastname->text(), EDcompany->text());
    if (id == -1) return;
    myreturnid = id;
    close();
}
