/*
 * Asks which of several people should remain and has PeopleMerging fold the others into that one.
 * The static open does the set-up in a fixed order: it stores the IDs, turns them into menu rows
 * and then shows the dialog. After that the menu is the sole source for the merge, since
 * PushButton1_Action reads the IDs back from the rows and not from PeopleToMerge. A successful
 * merge reports itself, reloads the people list where a loader is set, and closes.
 */
#include "editors/ui/WinMergePeople.h"

#include "base/AppServices.h"
#include "base/UiService.h"
#include "controls/LayoutFont.h"
#include "editors/PeopleMerging.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

WinMergePeople::WinMergePeople(QWidget* parent) : LocalizedWindow(parent, MovableModal) {
    setObjectName(QStringLiteral("WinMergePeople"));
    // Closing deletes the dialog, so the pointer that open returns must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Movable modal, with no close, minimise or zoom button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Merge People"));
    setFixedSize(600, 332);
    setFont(LayoutFont::font(12));

    Label3 = new QLabel(QStringLiteral("Merge Into:"), this);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setGeometry(107, 74, 100, 20);
    PopupMenu1 = new QComboBox(this);
    PopupMenu1->setGeometry(217, 75, 220, 20);
    Label1 = new QLabel(
        QStringLiteral("All of the above people will be merged into the selected person. Transactions associated with "
                       "merged people will all be associated with the selected person above. Tallymoor will keep the "
                       "contact and billing information for only the selected person."),
        this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Four lines of this font need a little more than the layout's 60.
    Label1->setGeometry(32, 137, 538, 70);
    Label2 = new QLabel(QStringLiteral("This cannot be undone!"), this);
    QFont bold = font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setGeometry(32, 209, 538, 33);
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(408, 292, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton1 = new QPushButton(QStringLiteral("Merge"), this);
    PushButton1->setGeometry(500, 292, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PopupMenu1);

    Open = [this] { centerme(); };
    KeyDown = [this](const QString& key) { return Window_KeyDown(key); };
}

void WinMergePeople::LoadMergees() {
    // Names are matched to IDs by position. If fewer names come back than IDs, value(i) gives an
    // empty text and the row still carries its ID.
    const QList<QString> names = PeopleMerging::names(PeopleToMerge);
    for (int i = 0; i < PeopleToMerge.size(); ++i) PopupMenu1->addItem(names.value(i), PeopleToMerge[i]);
    if (PopupMenu1->count() > 0) PopupMenu1->setCurrentIndex(0);
}

bool WinMergePeople::PushButton1_Action() {
    const int selected = PopupMenu1->currentIndex();
    if (selected < 0) {
        Ui::service().message(PeopleMerging::noTargetMessage());
        return false;
    }
    const QVariant targetTag = PopupMenu1->itemData(selected);
    // An empty tag would turn into ID 0 in toLongLong, so it is stopped before the merge.
    if (targetTag.toString().isEmpty()) {
        Ui::service().message(PeopleMerging::noTargetIDMessage());
        return false;
    }
    // Rows are told apart by position: with IDs 4, 7 and 9 and row 1 chosen, the target is 7 and
    // the others are 4 and 9.
    QList<qint64> others;
    for (int row = 0; row < PopupMenu1->count(); ++row)
        if (row != selected) others << PopupMenu1->itemData(row).toLongLong();
    if (!PeopleMerging::merge(targetTag.toLongLong(), others, PopupMenu1->itemText(selected))) return false;
    Ui::service().message(PeopleMerging::successMessage());
    // The loader is a hook that may be unset, so it is tested before the call.
    if (AppServices::instance().IRFLoadPeople)
        AppServices::instance().IRFLoadPeople();
    close();
    return true;
}

bool WinMergePeople::Window_KeyDown(const QString& key) {
    // Character 27 is Escape, which closes like Cancel and merges nothing.
    if (key != QString(QChar(27))) return false;
    close();
    return true;
}

WinMergePeople* WinMergePeople::open(const QList<qint64>& people) {
    auto* dialog = new WinMergePeople(AppServices::instance().mainWindow());
    dialog->PeopleToMerge = people;
    dialog->LoadMergees();
    dialog->show();
    return dialog;
}
