#include "mainwindow/ui/SearchAndPeoplePages.h"

#include "base/EditorOpeners.h"
#include "base/FileFailureTexts.h"
#include "controls/LayoutFont.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ControlKeys.h"
#include "controls/ui/LocalizedListBox.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/TypingFocus.h"
#include "data/LedgerRemovals.h"
#include "mainwindow/AccountListRows.h"
#include "mainwindow/ui/WinMain.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QString kSearchRow = QStringLiteral("SEARCHROW");
const QString kPeopleRow = QStringLiteral("PEOPLE");
const QColor kHeaderFill(236, 242, 254);
const QColor kHeaderLine(200, 200, 200);
const QColor kHeaderText(100, 100, 100);
const QColor kStripe(242, 242, 242);

bool isHeader(const LocalizedListBox& list, int row) {
    return row >= 0 && row < list.ListCount() && list.RowTag(row).toString() == QLatin1String("TypeHeader");
}
}  // namespace

// ---- the polling timer -------------------------------------------------------------------

TIMERSearch::TIMERSearch(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void TIMERSearch::showOnLabel(const QString& text) {
    myNoResultsLabel->setWordWrap(true);
    myNoResultsLabel->setText(text);
    myNoResultsLabel->setVisible(true);
}

void TIMERSearch::Event_Action() {
    if (!MyThread || !MyLB)
        return;
    // Read before taking the rows: a delivered run has queued its last row,
    // so this one pass takes everything it made.
    const bool finished = MyThread->HasFinishedLoading;
    std::vector<ThreadedSearchRow> rows;
    std::vector<ThreadedSearchRow> contacts;
    MyThread->TakePending(rows, contacts);
    for (const ThreadedSearchRow& row : rows)
        row.AddToListbox(MyLB->rows());
    if (myContactLB)
        for (const ThreadedSearchRow& row : contacts)
            row.AddToListbox(myContactLB->rows());
    if (!finished)
        return;
    MyThread->HasFinishedLoading = false;
    if (MyProgressWheel)
        MyProgressWheel->setVisible(false);
    if (MyThread->RunFailed) {
        // Part of a search is not its finds: the lists show empty, and do not
        // claim that nothing was found.
        MyLB->DeleteAllRows();
        if (myContactLB)
            myContactLB->DeleteAllRows();
        if (const QString why = MyThread->Refusal(); !why.isEmpty())
            Ui::tellLater(localizations::getlocalstring(QStringLiteral("The search could not be run.")),
                          localizations::getlocalstring(QStringLiteral(
                              "The company file refused to search for this text: ")) + why);
        else if (myNoResultsLabel)
            // As the overview and the reports say it.
            showOnLabel(FileFailureTexts::readFailedText(db::FailureKind::DiskUnavailable));
    } else if (MyLB->ListCount() == 0 && myNoResultsLabel) {
        showOnLabel(localizations::getlocalstring(QStringLiteral("No Results")));
    }
    stop();
}

// ---- the pages ---------------------------------------------------------------------------

SearchAndPeoplePages::SearchAndPeoplePages(WinMain& window) : QObject(&window), w_(window) {
    setObjectName(QStringLiteral("SearchAndPeoplePages"));
    connect(w_.EDSearchField, &QLineEdit::textChanged, this, [this] { EDSearchField_TextChange(); });
    w_.EDSearchField->installEventFilter(this);
    w_.NSSearchFieldControlMBS1->installEventFilter(this);

    LocalizedListBox* results = w_.LBSearch;
    results->DoubleClick = [this] { LBSearch_DoubleClick(); };
    results->CellBackgroundPaint = [this](ListCellGraphics& g, int row, int column) {
        return LBSearch_CellBackgroundPaint(g, row, column);
    };
    results->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return LBSearch_CellTextPaint(g, row, column, x, y);
    };
    results->viewport()->installEventFilter(this);

    alternatelistbox* people = w_.LBPeople;
    people->Open = [this] { LBPeople_Open(); };
    people->Change = [this] { LBPeople_Change(); };
    people->DoubleClick = [this] { LBPeople_DoubleClick(); };
    people->KeyDown = [this](const QString& key) { return LBPeople_KeyDown(key); };
    connect(w_.BTNPeopleAdd, &QPushButton::clicked, this, [this] { BTNPeopleAdd_Action(); });
    connect(w_.BTNPeopleDelete, &QPushButton::clicked, this, [this] { TryDeletePeople(); });
    connect(w_.BTNPeopleMerge, &QPushButton::clicked, this, [this] { BTNPeopleMerge_Action(); });
    connect(w_.POPPeopleFilter, &QComboBox::currentIndexChanged, this, [this] { POPPeopleFilter_Change(); });
    w_.CanvRecurringBottom1->installEventFilter(this);
}

SearchAndPeoplePages::~SearchAndPeoplePages() {
    if (MySearchThread)
        MySearchThread->Kill();
}

SearchAndPeoplePages* SearchAndPeoplePages::of(const WinMain& window) {
    return window.findChild<SearchAndPeoplePages*>(QStringLiteral("SearchAndPeoplePages"),
                                                   Qt::FindDirectChildrenOnly);
}

// ---- the search --------------------------------------------------------------------------

void SearchAndPeoplePages::StartSearch() {
    const QString text = w_.EDSearchField->text();
    if (text.isEmpty()) {
        EndSearch();
        return;
    }
    LBmainwinCanv& list = *w_.ListDorivori;
    const bool peopleSelected =
        list.ListIndex() != -1 && RowTags::asText(list.RowTag(list.ListIndex())) == kPeopleRow;
    list.InsertSpecialRow(text, kSearchRow, !peopleSelected);
    StartSearchThread(false);
    if (!peopleSelected)
        return;
    IRFLoadPeople();
    for (int row = 0; row < list.ListCount(); ++row) {
        if (RowTags::asText(list.RowTag(row)) == kPeopleRow) {
            list.setListIndex(row);
            list.Refresh();
            break;
        }
    }
}

void SearchAndPeoplePages::EndSearch() { w_.ListDorivori->RemoveSearchRow(); }

void SearchAndPeoplePages::StartSearchThread(bool contactsOnly) {
    if (!MySearchThread) {
        MySearchThread = std::make_unique<THRSearch>();
        MySearchThread->Delivered = [this] {
            if (MySearchTimer)
                MySearchTimer->Event_Action();
        };
    }
    // A run going is cancelled: nothing more of it reaches a list.
    MySearchThread->Kill();
    w_.ProgressWheel2->setVisible(true);
    w_.LBSearch->DeleteAllRows();
    // Emptying the list drops its selection without a word from the view.
    const bool hadSelection = w_.LBPeople->ListIndex() != -1;
    w_.LBPeople->DeleteAllRows();
    if (hadSelection)
        LBPeople_Change();
    w_.STNoResults->setVisible(false);
    w_.STNoResultsContacts->setVisible(false);
    MySearchThread->MySearchString = w_.EDSearchField->text();
    MySearchThread->ContactsOnly = contactsOnly;
    MySearchThread->MySearchType = w_.POPPeopleFilter->currentIndex() - 1;

    if (MySearchTimer) {
        MySearchTimer->stop();
        MySearchTimer->deleteLater();
    }
    auto* timer = new TIMERSearch(this);
    timer->MyProgressWheel = w_.ProgressWheel2;
    timer->MyLB = w_.LBSearch;
    timer->myContactLB = w_.LBPeople;
    timer->MyThread = MySearchThread.get();
    timer->myNoResultsLabel = contactsOnly ? w_.STNoResultsContacts : w_.STNoResults;
    MySearchTimer = timer;
    timer->start();

    MySearchThread->SetupToStart();
    MySearchThread->Run();
}

void SearchAndPeoplePages::EDSearchField_TextChange() {
    if (w_.EDSearchField->text().isEmpty())
        EndSearch();
    else
        StartSearch();
}

bool SearchAndPeoplePages::SearchField_KeyDown(int qtKey) {
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
        return false;
    StartSearch();
    return true;
}

void SearchAndPeoplePages::EditFind() { TypingFocus::moveInto(w_.NSSearchFieldControlMBS1); }

void SearchAndPeoplePages::LBSearch_DoubleClick() {
    const LocalizedListBox& list = *w_.LBSearch;
    const int row = list.ListIndex();
    if (row < 0)
        return;
    const QString kind = list.RowTag(row).toString();
    const QVariant id = list.CellTag(row, 0);
    if (kind == QLatin1String("TypeAccount"))
        w_.SelectAccount(id.toLongLong());
    else if (kind == QLatin1String("TypePerson"))
        Globals::EditPerson(id, false);
    else if (kind == QLatin1String("TypeTransaction"))
        Globals::EditTransaction(id, list.CellTag(row, 1).toLongLong());
}

bool SearchAndPeoplePages::LBSearch_CellBackgroundPaint(ListCellGraphics& g, int row, int) {
    QPainter& p = *g.painter;
    if (isHeader(*w_.LBSearch, row)) {
        p.fillRect(0, 0, g.Width, g.Height, kHeaderFill);
        p.setPen(kHeaderLine);
        p.drawLine(0, g.Height - 1, g.Width, g.Height - 1);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 0, g.Width, 0);
    } else if (row % 2 == 0) {
        p.fillRect(0, 0, g.Width, g.Height, kStripe);
    }
    return false;
}

bool SearchAndPeoplePages::LBSearch_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) {
    if (!isHeader(*w_.LBSearch, row))
        return false;
    // The header text in its own colour and size; drawn as plain text.
    QPainter& p = *g.painter;
    const QFont font = LayoutFont::resized(p.font(), 14);
    p.setFont(font);
    p.setPen(kHeaderText);
    const QFontMetrics metrics(font);
    const int baseline = (g.Height - metrics.height()) / 2 + metrics.ascent();
    Q_UNUSED(y);
    p.drawText(x, baseline, w_.LBSearch->Cell(row, column));
    return true;
}

void SearchAndPeoplePages::paintStripesBelowResults() {
    LocalizedListBox& list = *w_.LBSearch;
    QWidget* viewport = list.viewport();
    const int height = std::max(1, list.DefaultRowHeight());
    int row = list.ListCount();
    int top = row == 0 ? 0 : list.rowViewportPosition(row - 1) + list.rowHeight(row - 1);
    QPainter p(viewport);
    for (; top < viewport->height(); top += height, ++row)
        if (row % 2 == 0)
            p.fillRect(0, top, viewport->width(), height, kStripe);
}

// ---- the people page ---------------------------------------------------------------------

void SearchAndPeoplePages::IRFLoadPeople() { StartSearchThread(true); }

QList<qint64> SearchAndPeoplePages::selectedPeople() const {
    QList<qint64> ids;
    const alternatelistbox& list = *w_.LBPeople;
    for (int row = 0; row < list.ListCount(); ++row)
        if (list.Selected(row))
            ids << list.CellTag(row, 0).toLongLong();
    return ids;
}

void SearchAndPeoplePages::TryDeletePeople() {
    const int answer =
        Ui::service().ask(localizations::getlocalstring(QStringLiteral(
                              "Are you sure you want to delete the selected Person(s)?")),
                          localizations::getlocalstring(QStringLiteral("This action cannot be undone.")),
                          {localizations::getlocalstring(QStringLiteral("Delete")),
                           localizations::getlocalstring(QStringLiteral("Cancel"))},
                          0, 1);
    if (answer != 0)
        return;
    // A failed removal has shown its error; the people after it stay.
    for (qint64 id : selectedPeople())
        if (!Globals::RemovePerson(id))
            break;
    w_.IRFLoadPeople();
}

void SearchAndPeoplePages::LBPeople_Open() { w_.LBPeople->setColumnAlignmentOffset(0, 4); }

void SearchAndPeoplePages::LBPeople_Change() {
    const bool any = w_.LBPeople->ListIndex() != -1;
    w_.BTNPeopleMerge->setEnabled(any);
    w_.BTNPeopleDelete->setEnabled(any);
}

void SearchAndPeoplePages::LBPeople_DoubleClick() {
    const alternatelistbox& list = *w_.LBPeople;
    for (int row = 0; row < list.ListCount(); ++row) {
        if (list.Selected(row)) {
            Globals::EditPerson(list.CellTag(row, 0), false);
            return;
        }
    }
}

bool SearchAndPeoplePages::LBPeople_KeyDown(const QString& key) {
    const int code = ControlKeys::code(key);
    if (code != ControlKeys::Backspace.unicode() && code != ControlKeys::Delete.unicode())
        return false;
    w_.TryDeletePeople();
    return true;
}

void SearchAndPeoplePages::BTNPeopleAdd_Action() { Globals::EditPerson(-1, false); }

void SearchAndPeoplePages::BTNPeopleMerge_Action() {
    const QList<qint64> people = selectedPeople();
    if (people.size() < 2) {
        Ui::service().message(
            localizations::getlocalstring(QStringLiteral("Please select two or more people to merge.")));
        return;
    }
    Globals::MergePeople(people);
}

void SearchAndPeoplePages::POPPeopleFilter_Change() { w_.IRFLoadPeople(); }

void SearchAndPeoplePages::paintPeopleBar() {
    QWidget* bar = w_.CanvRecurringBottom1;
    QPainter g(bar);
    g.fillRect(0, 0, bar->width(), bar->height(), QColor(241, 240, 242));
    g.setPen(QColor(184, 184, 184));
    g.drawLine(0, 0, bar->width(), 0);
    g.drawLine(0, 0, 0, bar->height());
}

bool SearchAndPeoplePages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (watched == w_.CanvRecurringBottom1) {
            paintPeopleBar();
            return true;
        }
        // Stripes go under the view's own drawing, so they run on below the
        // last row.
        if (watched == w_.LBSearch->viewport())
            paintStripesBelowResults();
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == w_.EDSearchField || watched == w_.NSSearchFieldControlMBS1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (SearchField_KeyDown(key))
            return true;
        // Escape empties the search field, as a desktop search field does;
        // the emptied text ends the search.
        if (key == Qt::Key_Escape && watched == w_.NSSearchFieldControlMBS1 &&
            !w_.NSSearchFieldControlMBS1->text().isEmpty()) {
            w_.NSSearchFieldControlMBS1->clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
