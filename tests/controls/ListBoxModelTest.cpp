/*
 * Pins down how ListBoxModel tells views about its rows. Rows added singly wait and are announced
 * together: from the event loop, when index() asks for one of them, or ahead of a change that
 * needs them. So the tests read the model twice, through Cell for all rows and through data() for
 * the announced ones, and both must agree once events have run. Qt's own model tester watches
 * throughout, and its complaints are collected as text and fail the test.
 */
#include "ControlsTestPrinters.h"
#include "base/Exceptions.h"
#include "controls/ListBoxModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// Gathers what Qt's model tester reports, so that a broken rule fails the
// test that broke it, with the tester's own words.
class ModelTesterReports {
public:
    // Takes over the message handler of the whole process until destruction. Only one object may
    // exist at a time, because current_ holds a single pointer.
    ModelTesterReports() {
        current_ = this;
        previous_ = qInstallMessageHandler(&handle);
    }
    ~ModelTesterReports() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    // Hands over the reports and empties the list, so the next call returns just what came in
    // since.
    QStringList take() { return std::exchange(reports_, {}); }

private:
    // Static because Qt accepts a plain function pointer here, which is why the object is reached
    // through current_. Warnings and worse from the model tester are kept; everything else goes on
    // to the handler that was installed before.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current_ && type != QtDebugMsg && type != QtInfoMsg && qstrcmp(context.category, "qt.modeltest") == 0) {
            current_->reports_ << text;
            return;
        }
        if (current_ && current_->previous_)
            current_->previous_(type, context, text);
    }
    static inline ModelTesterReports* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList reports_;
};

class ListBoxModelContract : public ::testing::Test {
protected:
    ListBoxModelContract() { model.setColumnCount(2); }
    // Runs after each test of this fixture, so a broken model rule fails a test even if its own
    // checks pass.
    void TearDown() override { EXPECT_EQ(reports.take(), QStringList{}); }

    void add(const QStringList& firstCells) {
        for (const QString& text : firstCells)
            model.AddRow(text);
    }
    // Every row's text in a column, waiting rows included.
    QStringList texts(int column = 0) const {
        // Goes up to ListCount, which includes waiting rows, while shown() below stops at
        // rowCount, which does not.
        QStringList out;
        for (int r = 0; r < model.ListCount(); ++r)
            out << model.Cell(r, column);
        return out;
    }
    // What a view reads: the rows it has been told of, through data().
    QStringList shown(int column = 0) const {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, column), Qt::DisplayRole).toString();
        return out;
    }

    ModelTesterReports reports;  // outlives the tester, which reports to it
    ListBoxModel model;
    // Declared last, so it is made after the model it watches and destroyed before it. Warning
    // mode sends failures to the qt.modeltest log category, where ModelTesterReports picks them
    // up.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};

// The insert signal's arguments are the parent, the first and the last row, so [1] and [2] give
// the announced span.
TEST_F(ListBoxModelContract, RowsAddedOneByOneReachTheViewsInOneAnnouncement) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    add({"0", "1", "2", "3", "4"});
    EXPECT_EQ(model.ListCount(), 5);
    EXPECT_EQ(model.LastIndex(), 4);
    EXPECT_EQ(model.rowCount(), 0) << "the views hear of the rows later";
    // The tester looks the model over while rows wait, and a waiting row
    // changes without a word to the views.
    model.setHeading(0, "No.");
    model.setCell(2, 1, "changed");
    // Neither the heading nor the changed cell may bring the waiting rows forward.
    EXPECT_EQ(inserted.size(), 0);

    // Runs the queued announcement: five single additions become one insert from 0 to 4, and the
    // text changed in the meantime arrives with its row.
    QCoreApplication::processEvents();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(shown(), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(shown(1), (QStringList{"", "", "changed", "", ""}));

    // A batch is announced at once, together with rows still waiting.
    model.AddRow("5");
    model.AddRows({{"6"}, {"7"}});
    ASSERT_EQ(inserted.size(), 2);
    // Row 5 was still waiting, so the batch of two is announced as one span from 5 to 7.
    EXPECT_EQ(inserted[1][1].toInt(), 5);
    EXPECT_EQ(inserted[1][2].toInt(), 7);
    EXPECT_EQ(model.LastIndex(), 7);
    // An empty batch adds nothing and must not send an insert with an empty span, which would
    // break the model's rules.
    model.AddRows({});
    QCoreApplication::processEvents();  // the queued announcement finds nothing left
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(shown(), texts());
}

TEST_F(ListBoxModelContract, AskingForAWaitingRowAnnouncesIt) {
    add({"a", "b"});
    // Row 1 is still waiting here. An invalid index would make a caller believe the row is
    // missing, so the request announces the waiting rows first.
    const QModelIndex second = model.index(1, 0);
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(second.data().toString(), "b");
    model.flushPendingRows();  // nothing left to announce
    EXPECT_EQ(model.rowCount(), 2);
}

// A listener that asks for the row after the last one it knows of while the
// model is telling it of a change must not set off a second change inside
// the first.
TEST_F(ListBoxModelContract, ListenersAskingForTheNextRowMidChangeGetNone) {
    QList<bool> valid;
    // index() normally announces waiting rows on request, so it has to refuse while a change is
    // already being announced. Asking at rowCount() names the first row the views don't know yet.
    const auto askForTheNextRow = [&] { valid << model.index(model.rowCount(), 0).isValid(); };
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model, askForTheNextRow);
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &model, askForTheNextRow);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    add({"a", "b", "c"});
    QCoreApplication::processEvents();
    // One entry means that the signal came once, and false that the request got no index.
    EXPECT_EQ(valid, QList<bool>{false});
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c"}));

    add({"d"});  // still waiting when the list is emptied
    // The waiting row is dropped by the reset without being announced first, so the insert count
    // stays at 1 while the reset adds a second false.
    model.DeleteAllRows();
    EXPECT_EQ(valid, (QList<bool>{false, false}));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

// The steps share one model and each starts from the rows the step before it left, so a new or
// moved step changes what the later ones expect.
TEST_F(ListBoxModelContract, InsertsAndRemovalsKeepTheViewsInStep) {
    add({"a", "b", "c"});  // still waiting when the first step runs
    struct Step {
        const char* what;
        std::function<void(ListBoxModel&)> run;
        // The rows expected after the step, waiting ones included.
        QStringList rows;
        // Left empty where the step makes no statement about LastIndex, as with the removals.
        std::optional<int> lastIndex;
    } steps[] = {
        {"insert at the top while rows wait", [](ListBoxModel& m) { m.InsertRow(0, {"t"}); },
         {"t", "a", "b", "c"}, 0},
        {"insert in the middle", [](ListBoxModel& m) { m.InsertRow(2, {"m"}); }, {"t", "a", "m", "b", "c"}, 2},
        {"insert past the end lands at the end", [](ListBoxModel& m) { m.InsertRow(99, {"e"}); },
         {"t", "a", "m", "b", "c", "e"}, 5},
        {"insert before the start lands at the top", [](ListBoxModel& m) { m.InsertRow(-3, {"s"}); },
         {"s", "t", "a", "m", "b", "c", "e"}, 0},
        {"add, then insert ahead of the waiting row",
         [](ListBoxModel& m) {
             m.AddRow("p");
             // LastIndex follows the latest addition and not the last position: it is 1 for the
             // inserted "q", although "p" stands at the end.
             m.InsertRow(1, {"q"});
         },
         {"s", "q", "t", "a", "m", "b", "c", "e", "p"}, 1},
        {"remove the first", [](ListBoxModel& m) { m.RemoveRow(0); }, {"q", "t", "a", "m", "b", "c", "e", "p"}, {}},
        {"remove in the middle", [](ListBoxModel& m) { m.RemoveRow(3); }, {"q", "t", "a", "b", "c", "e", "p"}, {}},
        {"remove the last", [](ListBoxModel& m) { m.RemoveRow(6); }, {"q", "t", "a", "b", "c", "e"}, {}},
        {"remove a row still waiting",
         [](ListBoxModel& m) {
             m.AddRow("w");
             // Six rows are left at this point, 0 to 5, so the new one is number 6.
             m.RemoveRow(6);
         },
         {"q", "t", "a", "b", "c", "e"}, {}},
        {"delete all while rows wait",
         [](ListBoxModel& m) {
             m.AddRow("z");
             m.DeleteAllRows();
         },
         {}, -1},
        {"insert into the empty list", [](ListBoxModel& m) { m.InsertRow(0, {"only"}); }, {"only"}, 0},
        {"remove the only row", [](ListBoxModel& m) { m.RemoveRow(0); }, {}, {}},
    };
    for (const Step& step : steps) {
        step.run(model);
        // Read before any events run: the model's own rows must be right at once, and the views
        // catch up below.
        EXPECT_EQ(texts(), step.rows) << step.what;
        if (step.lastIndex) {
            EXPECT_EQ(model.LastIndex(), *step.lastIndex) << step.what;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), step.rows) << step.what;
        // Emptied after each step, so a complaint is reported under the step that caused it.
        EXPECT_EQ(reports.take(), QStringList{}) << step.what;
    }

    add({"x"});
    // With one row, 0 is the sole valid index; these are its two neighbours, and a refused removal
    // must leave the list as it was.
    for (int row : {-1, 1}) {
        EXPECT_THROW(model.RemoveRow(row), OutOfBoundsException) << row;
    }
    EXPECT_EQ(texts(), QStringList{"x"});
}

TEST_F(ListBoxModelContract, SortingReordersTheRowsAndTheViewsFollow) {
    model.AddRow({"1", "pear"});
    model.AddRow({"2", "Apple"});
    model.AddRow({"3", "banana"});
    model.AddRow({"4", "apple"});
    model.setRowTag(2, "banana's tag");
    // Announces the rows first, so the persistent index and the signal spy below start from a
    // settled list.
    QCoreApplication::processEvents();
    const QPersistentModelIndex banana = model.index(2, 1);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    // Ties ("Apple", "apple") keep their order both ways.
    model.sortRows(1, true, {});
    EXPECT_EQ(texts(), (QStringList{"2", "4", "3", "1"}));
    EXPECT_EQ(shown(), texts());
    EXPECT_EQ(banana.row(), 2);
    EXPECT_EQ(banana.data().toString(), "banana");
    EXPECT_EQ(model.RowTag(2).toString(), "banana's tag");
    // Row "4" was added last and now stands at index 1.
    EXPECT_EQ(model.LastIndex(), 1) << "the last row added moved with the sort";

    model.sortRows(1, false, {});
    // Not simply the reverse of the ascending order, which would end in 4, 2: the tied rows 2 and
    // 4 stay in the order they had.
    EXPECT_EQ(texts(), (QStringList{"1", "3", "2", "4"}));
    EXPECT_EQ(banana.row(), 1);
    EXPECT_EQ(model.LastIndex(), 3);
    EXPECT_EQ(layouts.size(), 2);

    // The comparator decides the columns it answers for; the rest go by text.
    model.AddRow({"10", "fig"});  // waiting: the sort announces it first
    // Returns whether it decides the column, and puts the sign of the comparison into result. a
    // and b are row numbers, so the values have to be read from the model.
    const auto byNumber = [&](int a, int b, int column, int& result) {
        if (column != 0)
            return false;
        const int x = model.Cell(a, 0).toInt();
        const int y = model.Cell(b, 0).toInt();
        result = x < y ? -1 : x > y ? 1 : 0;
        return true;
    };
    model.sortRows(0, true, byNumber);
    // As numbers 10 comes after 4; compared as text it would stand right after 1.
    EXPECT_EQ(texts(), (QStringList{"1", "2", "3", "4", "10"}));
    EXPECT_EQ(shown(), texts());
    // The comparator returns false for column 1, so the texts decide and fig falls between banana
    // and pear.
    model.sortRows(1, true, byNumber);
    EXPECT_EQ(texts(), (QStringList{"2", "4", "3", "10", "1"}));
    EXPECT_EQ(layouts.size(), 4);

    // Nothing to sort: no column, or fewer than two rows.
    model.sortRows(-1, true, {});
    // A sort with nothing to do sends no layout signal, which spares the views a needless refresh.
    EXPECT_EQ(layouts.size(), 4);
    model.DeleteAllRows();
    model.AddRow("alone");
    model.sortRows(0, true, {});
    EXPECT_EQ(layouts.size(), 4);
}

TEST_F(ListBoxModelContract, ChangesToShownCellsAreAnnouncedWithTheirRole) {
    add({"a", "b"});
    QCoreApplication::processEvents();
    // Added after the events ran, so row 2 stays waiting for all the cases below.
    add({"waiting"});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Case {
        const char* what;
        std::function<void(ListBoxModel&)> change;
        int role;  // -1: nothing announced
        // The cells the signal has to span. A row tag belongs to the whole row, so it is announced
        // from column 0 to 1.
        int row, firstColumn, lastColumn;
        QVariant value;
    } cases[] = {
        {"cell text", [](ListBoxModel& m) { m.setCell(0, 1, "x"); }, Qt::DisplayRole, 0, 1, 1, "x"},
        {"cell tag", [](ListBoxModel& m) { m.setCellTag(1, 0, 7); }, ListBoxModel::CellTagRole, 1, 0, 0, 7},
        {"row tag", [](ListBoxModel& m) { m.setRowTag(1, "r"); }, ListBoxModel::RowTagRole, 1, 0, 1, "r"},
        {"text of a waiting row", [](ListBoxModel& m) { m.setCell(2, 0, "y"); }, -1, 0, 0, 0, {}},
        {"tag of a waiting row", [](ListBoxModel& m) { m.setCellTag(2, 0, 1); }, -1, 0, 0, 0, {}},
        {"row tag of a waiting row", [](ListBoxModel& m) { m.setRowTag(2, 1); }, -1, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case counts its own signals, so those of the case before it are dropped.
        changed.clear();
        c.change(model);
        if (c.role < 0) {
            EXPECT_EQ(changed.size(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(changed.size(), 1) << c.what;
        const auto topLeft = changed[0][0].value<QModelIndex>();
        const auto bottomRight = changed[0][1].value<QModelIndex>();
        // index() is asked for rows 0 and 1 alone, which are already known, so the checks don't
        // announce the waiting row by accident.
        EXPECT_EQ(topLeft, model.index(c.row, c.firstColumn)) << c.what;
        EXPECT_EQ(bottomRight, model.index(c.row, c.lastColumn)) << c.what;
        EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{c.role}) << c.what;
        EXPECT_EQ(model.data(topLeft, c.role), c.value) << c.what;
    }
    QCoreApplication::processEvents();
    // What was set while the row waited is not lost; it arrives with the row.
    EXPECT_EQ(model.data(model.index(2, 0), ListBoxModel::CellTagRole), QVariant(1));

    // There are three rows and two columns, so these lie one step outside on each side. The
    // waiting row counts as existing here.
    const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}};
    for (auto [row, column] : outside) {
        EXPECT_THROW(model.setCell(row, column, "no"), OutOfBoundsException) << row << "," << column;
        EXPECT_THROW(model.setCellTag(row, column, 1), OutOfBoundsException) << row << "," << column;
    }
}

TEST_F(ListBoxModelContract, AWholeColumnAndAFullyTaggedRowArriveInOneGo) {
    add({"a", "b", "c"});
    QCoreApplication::processEvents();
    // Takes the texts, cell tags, row tag and checks in one call. The row is left waiting as
    // number 3.
    model.AddRow({"d", "e"}, {5, QVariant()}, QStringLiteral("row"), {false, true});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The pairs are row and text, in any order. One signal covers the smallest to the largest
    // known row, 0 to 2, including the untouched row 1; row 3 is changed as well but is still
    // waiting and left out.
    model.setCells(1, {{2, "z"}, {0, "x"}, {3, "w"}});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.index(0, 1));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), model.index(2, 1));
    EXPECT_EQ(texts(1), (QStringList{"x", "", "z", "w"}));
    // Four rows exist, waiting one included, so 4 is the first row outside.
    EXPECT_THROW(model.setCells(1, {{4, "no"}}), OutOfBoundsException);

    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(model.CellTag(3, 0), QVariant(5));
    // An empty tag stays an invalid variant and does not become 0 or an empty text.
    EXPECT_FALSE(model.CellTag(3, 1).isValid());
    EXPECT_EQ(model.RowTag(3), QVariant(QStringLiteral("row")));
    EXPECT_FALSE(model.CellCheck(3, 0));
    EXPECT_TRUE(model.CellCheck(3, 1));
}

TEST_F(ListBoxModelContract, ColumnsGrowAndShrinkUnderTheirTexts) {
    model.AddRow({"a1", "a2", "a3"});  // the third text waits for a third column
    QCoreApplication::processEvents();
    model.setColumnCount(4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(shown(2), QStringList{"a3"});
    // A cell that was never given a text reads as empty.
    EXPECT_EQ(shown(3), QStringList{""});
    model.setHeading(3, "Fourth");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Fourth");

    model.AddRow("b1");  // waiting: the column change announces it first
    model.setColumnCount(1);
    // No events have run since the row was added, so the count of 2 proves that the column change
    // announced it.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    // Headings beyond the new width can no longer be reached, unlike the cell texts, which come
    // back below.
    EXPECT_THROW(model.Heading(3), OutOfBoundsException);
    EXPECT_THROW(model.setHeading(1, "gone"), OutOfBoundsException);
    model.setColumnCount(3);
    EXPECT_EQ(shown(2), (QStringList{"a3", ""})) << "texts outlive a narrower list";

    model.setHasHeading(true);
    // A negative count is taken as 0, here with the heading row switched on.
    model.setColumnCount(-5);
    EXPECT_EQ(model.columnCount(), 0);
}

// Column 0 accepts text and tags even at a column count of 0. The model stays silent then, because
// a signal would have to name a cell that no view knows.
TEST_F(ListBoxModelContract, AListWithoutColumnsStillKeepsItsFirstCell) {
    add({"a"});
    QCoreApplication::processEvents();
    model.setColumnCount(0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCell(0, 0, "kept");
    model.setCellTag(0, 0, 5);
    EXPECT_EQ(changed.size(), 0) << "the views show no cell to change";
    EXPECT_EQ(model.Cell(0, 0), "kept");
    // The text and the tag set in the meantime become visible as soon as there is a column to show
    // them.
    model.setColumnCount(1);
    EXPECT_EQ(shown(), QStringList{"kept"});
    EXPECT_EQ(model.data(model.index(0, 0), ListBoxModel::CellTagRole), QVariant(5));
}

}  // namespace
