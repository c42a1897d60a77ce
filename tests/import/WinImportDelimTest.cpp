// The delimited import window: its steps, openers and drops, the options of
// the split, the roles of the columns, and one import walked through.

#include "DelimitedPictures.h"
#include "ImportFixture.h"

#include "base/AppServices.h"
#include "base/Clock.h"
#include "base/CompanySetupLists.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/PayeeInfo.h"
#include "format/ModCurrency.h"
#include "import/AccountExport.h"
#include "import/ui/DelimitedImportWindows.h"
#include "import/ui/WinExportAccountToText.h"
#include "import/ui/WinImportDelim.h"
#include "support/ui/EventHelpers.h"
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

class WinImportDelimTest : public ImportFixture {
protected:
    WinImportDelimTest() { DelimitedImportWindows::install(); }
    ~WinImportDelimTest() override {
        if (WinImportDelim* w = WinImportDelim::openInstance()) w->close();
        settle();
        AppServices::instance().ShowDelimitedImport = nullptr;
        AppServices::instance().ShowAccountExport = nullptr;
        CompanySetupSeams::instance().reset();
        ModCurrency::reset();
    }

    // The window from the menu, with a file chosen.
    WinImportDelim* withFile(int kind, const QString& path) {
        AppServices::instance().ShowDelimitedImport(kind);
        WinImportDelim* w = WinImportDelim::openInstance();
        ui.files << path;
        w->PushButton3_Action();
        return w;
    }
    static QStringList column(alternatelistbox* list, int c) {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r) out << list->Cell(r, c);
        return out;
    }
    static QStringList headings(alternatelistbox* list) {
        QStringList out;
        for (int c = 0; c < list->ColumnCount(); ++c) out << list->Heading(c);
        return out;
    }
    // A click on the column, then the role from the pop-up.
    static void choose(WinImportDelim* w, qint64 column, const QString& role) {
        w->ListBox3->highlightedcolumn = column;
        w->ListBox3_ColumnSelectionChanged(column);
        w->PopupMenu4->setCurrentIndex(w->PopupMenu4->findText(role));
    }
    QList<ScriptedUi::Shown> shownOf(const QString& kind) const {
        QList<ScriptedUi::Shown> out;
        for (const ScriptedUi::Shown& s : ui.shown)
            if (s.kind == kind) out << s;
        return out;
    }
    // An account's export read back as transactions with the window's split
    // options (tab, the double quote) from the line after its heading, its
    // columns in their roles and `accountTo` the other side of every row.
    void importExport(const QString& path, qint64 accountTo) {
        WinImportDelim* w = withFile(1, path);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(w->step(), 2);
        EXPECT_EQ(w->PopupMenu3->currentText(), QStringLiteral("\""));
        EXPECT_TRUE(w->delimitercheckbox[0]->isChecked());
        w->EditField1->setText(QStringLiteral("2"));
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(w->step(), 3);
        choose(w, 0, QStringLiteral("Date"));
        choose(w, 1, QStringLiteral("Payee"));
        choose(w, 2, QStringLiteral("Account From"));
        choose(w, 3, QStringLiteral("Amount"));
        choose(w, 4, QStringLiteral("Memo"));
        answers << accountTo;
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        settle();
    }
    static void tick(QCheckBox* box, bool on) {
        if (box->isChecked() != on) box->click();
    }
};

}  // namespace

TEST_F(WinImportDelimTest, AWalkThroughTheSteps) {
    AppServices::instance().ShowDelimitedImport(0);
    WinImportDelim* w = WinImportDelim::openInstance();
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Delimited Data - Step 1 of 3"));
    EXPECT_EQ(w->size(), QSize(605, 442));
    EXPECT_EQ(w->minimumSize(), QSize(605, 442));
    EXPECT_EQ(w->maximumSize(), QSize(605, 442));
    EXPECT_FALSE(w->PushButton1->isEnabled());
    EXPECT_FALSE(w->PushButton2->isEnabled());
    EXPECT_TRUE(w->PushButton4->isEnabled());
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("No file selected."));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinImportDelim-step1.png"))));

    const QString path = write(QStringLiteral("rows.csv"), QByteArray("a\tb\r\nc\td\r\n"));
    ui.files << path;
    w->PushButton3_Action();
    EXPECT_TRUE(w->PushButton1->isEnabled());
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("rows.csv"));
    w->PushButton3_Action();  // cancelled: the file stays
    EXPECT_EQ(w->filefor, path);
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("rows.csv"));

    w->PushButton1->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Delimited Data - Step 2 of 3"));
    EXPECT_EQ(w->maximumSize(), QSize(1000, 800));
    EXPECT_TRUE(w->PushButton2->isEnabled());
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Next"));
    EXPECT_EQ(w->linebreak, QStringLiteral("\r\n"));
    EXPECT_EQ(column(w->ListBox2, 1), (QStringList{"b", "d", ""}));
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinImportDelim-step2.png"))));

    w->PushButton1->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Delimited Data - Step 3 of 3"));
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Import"));
    EXPECT_EQ(column(w->ListBox3, 0), (QStringList{"a", "c", ""}));
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinImportDelim-step3.png"))));

    w->PushButton2->click();
    EXPECT_EQ(w->step(), 2);
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Next"));
    w->resize(800, 600);
    w->PushButton2->click();
    EXPECT_EQ(w->step(), 1);
    EXPECT_FALSE(w->PushButton2->isEnabled());
    EXPECT_EQ(w->size(), QSize(605, 442));
    EXPECT_EQ(w->maximumSize(), QSize(605, 442));

    // Cancel ends the window; the next opening starts afresh.
    w->PushButton4->click();
    settle();
    EXPECT_FALSE(WinImportDelim::openInstance());
    AppServices::instance().ShowDelimitedImport(0);
    EXPECT_TRUE(WinImportDelim::openInstance()->filefor.isEmpty());
}

TEST_F(WinImportDelimTest, TheKindRule) {
    AppServices::instance().ShowDelimitedImport(1);
    WinImportDelim* w = WinImportDelim::openInstance();
    EXPECT_FALSE(w->CheckBox2->isHidden());
    EXPECT_FALSE(w->stcur->isHidden());
    EXPECT_FALSE(w->PopCurrency->isHidden());
    w->CheckBox2->setChecked(true);
    for (int kind : {0, 3, 6}) {
        w->PopupMenu1->setCurrentIndex(1);
        w->CheckBox2->setChecked(true);
        w->PopupMenu1->setCurrentIndex(kind);
        EXPECT_TRUE(w->CheckBox2->isHidden()) << kind;
        EXPECT_FALSE(w->CheckBox2->isChecked()) << kind;
        EXPECT_TRUE(w->stcur->isHidden()) << kind;
        EXPECT_TRUE(w->PopCurrency->isHidden()) << kind;
        EXPECT_TRUE(w->EDexchangerate->isHidden()) << kind;
    }
    // The separator row imports nothing and the window stays.
    const QString path = write(QStringLiteral("rows.csv"), QByteArray("x\n"));
    ui.files << path;
    w->PushButton3_Action();
    w->PushButton1->click();
    w->PushButton1->click();
    w->PopupMenu1->setCurrentIndex(2);
    w->PushButton1->click();
    settle();
    EXPECT_EQ(WinImportDelim::openInstance(), w);
    EXPECT_EQ(shownOf(QStringLiteral("message")).size() + shownOf(QStringLiteral("ask")).size(), 0);
}

TEST_F(WinImportDelimTest, Openers) {
    WinImportDelim* w = withFile(0, write(QStringLiteral("rows.csv"), QByteArray("a,b\n")));
    w->PushButton1->click();
    w->PushButton1->click();
    const int rows = w->ListBox3->ListCount();
    AppServices::instance().ShowDelimitedImport(5);
    EXPECT_EQ(WinImportDelim::openInstance(), w);
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 5);
    EXPECT_EQ(w->step(), 3);
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Import"));
    EXPECT_EQ(w->ListBox3->ListCount(), rows);
    EXPECT_EQ(w->importtypestring, QStringLiteral("account"));  // the menu follows on the next entry
    w->close();
    settle();

    const QString file = write(QStringLiteral("people.txt"), QByteArray("Ann\n"));
    CompanySetupSeams::instance().ShowDelimitedImportFile(3, file, true);
    w = WinImportDelim::openInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->step(), 1);
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("people.txt"));
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 3);
    EXPECT_TRUE(w->PushButton1->isEnabled());
    EXPECT_TRUE(w->forcompanysetup);
    // A later menu opening keeps it marked.
    AppServices::instance().ShowDelimitedImport(0);
    EXPECT_TRUE(w->forcompanysetup);
}

TEST_F(WinImportDelimTest, Drops) {
    const QString first = write(QStringLiteral("first.csv"), QByteArray("a\tb\n"));
    const QString second = write(QStringLiteral("second.csv"), QByteArray("x\ny\nz\n"));
    WinImportDelim* w = withFile(0, first);
    w->PushButton1->click();
    const int rows = w->ListBox2->ListCount();

    QMimeData noFile;
    noFile.setText(QStringLiteral("just text"));
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(first + QStringLiteral(".gone")), QUrl::fromLocalFile(first)});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/rows.csv"))});
    QMimeData existing;
    existing.setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});
    for (QMimeData* ignored : {&noFile, &missing, &remote})
        EXPECT_FALSE(w->DropFile(WinImportDelim::fileOfDrop(ignored)));
    EXPECT_EQ(w->filefor, first);
    EXPECT_TRUE(w->DropFile(WinImportDelim::fileOfDrop(&existing)));
    EXPECT_EQ(w->filefor, second);
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("second.csv"));
    EXPECT_EQ(w->ListBox2->ListCount(), rows);  // read when step 2 is entered again
    w->PushButton1->click();
    w->PushButton2->click();
    EXPECT_EQ(w->ListBox2->ListCount(), 4);
}

TEST_F(WinImportDelimTest, SplitOptions) {
    WinImportDelim* w = withFile(0, write(QStringLiteral("rows.txt"), QByteArray("h1|h2\na|b\nc|d")));
    w->PushButton1->click();
    EXPECT_EQ(w->ListBox2->ColumnCount(), 1);
    // A paste the one-character field refuses changes nothing, Other stays
    // unticked; one it takes ticks Other.
    QApplication::clipboard()->setText(QStringLiteral("||"));
    QTest::keyClick(w->EditField2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->EditField2->text(), QString());
    EXPECT_FALSE(w->delimitercheckbox[4]->isChecked());
    QApplication::clipboard()->setText(QStringLiteral("|"));
    QTest::keyClick(w->EditField2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->EditField2->text(), QStringLiteral("|"));
    EXPECT_TRUE(w->delimitercheckbox[4]->isChecked());
    w->delimitercheckbox[4]->click();
    w->EditField2->clear();
    ASSERT_FALSE(w->delimitercheckbox[4]->isChecked());
    // Any key in the Other field ticks Other, arrows included.
    QTest::keyClick(w->EditField2, Qt::Key_Left);
    EXPECT_TRUE(w->delimitercheckbox[4]->isChecked());
    QTest::keyClick(w->EditField2, '|');
    EXPECT_EQ(column(w->ListBox2, 1), (QStringList{"h2", "b", "d"}));
    // A start row that is no number empties the preview and keeps the table.
    w->EditField1->setText(QString());
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    EXPECT_EQ(w->values.size(), 3);
    // ... and says why, naming the field.
    w->EditField1->selectAll();
    QTest::keyClicks(w->EditField1, QString(30, QLatin1Char('9')));
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    EXPECT_EQ(w->StatusText->text(),
              "The number " + QString(30, QLatin1Char('9')) +
                  " is too large. A number here can be at most 1,000,000. \"Start import at row\" takes a whole "
                  "number from 1 to 1,000,000.");
    w->EditField1->setText(QStringLiteral("2"));
    EXPECT_EQ(column(w->ListBox2, 0), (QStringList{"a", "c"}));
    // Seven columns in the list's 539 points are narrow.
    w->filestring = QStringLiteral("1|2|3|4|5|6|7");
    w->updatesecondlistbox();
    w->EditField1->setText(QStringLiteral("1"));
    EXPECT_EQ(w->ListBox2->columnWidth(6), 80);
    w->resize(1000, 800);
    w->Resized();
    EXPECT_EQ(w->ListBox2->columnWidth(6), 150);
}

// Each option change splits the whole text again and fills the whole list
// again, a while on a long file: the key typed, the text pasted or the
// qualifier chosen is painted first, before any row is filled again, not
// once the list is full. A key that ticks Other splits only once its
// character is in the field. (The boxes paint their tick before they act,
// as every button does.)
TEST_F(WinImportDelimTest, AChangedOptionIsPaintedBeforeTheTextIsSplitAgain) {
    WinImportDelim* w = withFile(0, write(QStringLiteral("rows.txt"), QByteArray("h1|h2\na|b\nc|d")));
    w->PushButton1->click();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    const auto otherUnticked = [w] {
        if (w->delimitercheckbox[4]->isChecked()) QTest::mouseClick(w->delimitercheckbox[4], Qt::LeftButton);
        w->EditField2->clear();
    };
    struct Change {
        const char* what;
        QWidget* control;
        std::function<void()> prepare;
        std::function<void()> make;
        std::function<bool()> shown;
    };
    const std::vector<Change> changes{
        {"a character in Other, which ticks it", w->EditField2, otherUnticked,
         [w] { QTest::keyClick(w->EditField2, '|'); },
         [w] { return w->EditField2->text() == QStringLiteral("|"); }},
        {"a paste into Other, which ticks it", w->EditField2,
         [otherUnticked] {
             otherUnticked();
             QApplication::clipboard()->setText(QStringLiteral("|"));
         },
         [w] { QTest::keyClick(w->EditField2, Qt::Key_V, Qt::ControlModifier); },
         [w] { return w->EditField2->text() == QStringLiteral("|"); }},
        {"the start row", w->EditField1, [] {},
         [w] {
             w->EditField1->selectAll();
             QTest::keyClick(w->EditField1, '2');
         },
         [w] { return w->EditField1->text() == QStringLiteral("2"); }},
        {"the qualifier", w->PopupMenu3, [] {}, [w] { QTest::keyClick(w->PopupMenu3, Qt::Key_Down); },
         [w, was = w->PopupMenu3->currentIndex()] { return w->PopupMenu3->currentIndex() == was + 1; }},
    };
    // Each paint of the changed control: whether it showed the change, and
    // the preview's rows filled since the change began.
    struct Paints : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) onPaint();
            return false;
        }
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.prepare();
        settle();
        ASSERT_GT(w->ListBox2->ListCount(), 0);
        int filled = 0;
        const QMetaObject::Connection fills =
            QObject::connect(w->ListBox2->model(), &QAbstractItemModel::rowsInserted, [&filled] { ++filled; });
        QList<std::pair<bool, int>> painted;
        Paints paints;
        paints.onPaint = [&] { painted << std::pair{change.shown(), filled}; };
        change.control->installEventFilter(&paints);
        change.make();
        settle();
        change.control->removeEventFilter(&paints);
        QObject::disconnect(fills);
        const auto first = std::find_if(painted.cbegin(), painted.cend(), [](const auto& p) { return p.first; });
        if (first == painted.cend()) {
            ADD_FAILURE() << "not painted with the change while it was made";
            continue;
        }
        EXPECT_EQ(first->second, 0);
        EXPECT_GT(filled, 0);
    }
    // An arrow ticks Other without changing the text: the split it asks for
    // comes once the key is done.
    otherUnticked();
    settle();
    QTest::keyClick(w->EditField2, Qt::Key_Left);
    EXPECT_TRUE(w->delimitercheckbox[4]->isChecked());
    settle();
    EXPECT_EQ(w->ListBox2->ColumnCount(), 1);
    w->EditField2->setText(QStringLiteral("|"));
    EXPECT_EQ(column(w->ListBox2, 1), (QStringList{"b", "d"}));
}

// No row of a long file shows before its whole text is split: meanwhile the
// status line tells the line the split has reached, painted again each time
// 0.1 s has passed, here 1/60 s at each reading of the time.
TEST_F(WinImportDelimTest, TheStatusLineMovesWhileALongTextIsSplit) {
    QByteArray text("h1|h2");
    for (int i = 0; i < 3000; ++i) text += "\na" + QByteArray::number(i) + "|b";
    WinImportDelim* w = withFile(0, write(QStringLiteral("long.txt"), text));
    w->PushButton1->click();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    settle();
    struct Paints : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) onPaint();
            return false;
        }
    };
    QStringList whileSplitting;
    Paints paints;
    paints.onPaint = [&] {
        if (w->ListBox2->ListCount() == 0) whileSplitting << w->StatusText->text();
    };
    w->StatusText->installEventFilter(&paints);
    Clock::pinTicks(0);
    Clock::stepTicksOnEveryReading(1);
    QTest::keyClick(w->EditField2, '|');
    Clock::unpinTicks();
    w->StatusText->removeEventFilter(&paints);
    // Its time read every 64 lines, painted every sixth reading.
    QStringList told;
    for (int line = 384; line <= 3001; line += 384) told << QString::number(line) + QStringLiteral("/3001");
    EXPECT_EQ(whileSplitting, told);
    EXPECT_EQ(column(w->ListBox2, 1).size(), 3001);
    EXPECT_EQ(column(w->ListBox2, 1).constLast(), QStringLiteral("b"));
    EXPECT_EQ(w->StatusText->text(), QString());
}

// A refused start row is told in the status line, which wraps inside its
// own room beside the buttons. On every step no label lies over a push
// button, and Back and Next answer clicks arriving through the window, as a
// user's do.
TEST_F(WinImportDelimTest, AfterARefusedStartRowBackAndNextAnswerTheMouse) {
    WinImportDelim* w = withFile(0, write(QStringLiteral("rows.txt"), QByteArray("h1\ta\nb\tc\n")));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    QApplication::setActiveWindow(w);
    const auto noLabelOverAButton = [w] {
        QCoreApplication::processEvents();
        const auto frame = [w](QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(w) || label->text().isEmpty()) continue;
            for (QPushButton* button : w->findChildren<QPushButton*>()) {
                if (button->isVisibleTo(w)) {
                    EXPECT_FALSE(frame(label).intersects(frame(button)))
                        << label->text().toStdString() << " over " << button->text().toStdString();
                }
            }
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
            }
        }
    };
    noLabelOverAButton();
    clickThroughWindowSystem(w->PushButton1);
    ASSERT_EQ(w->step(), 2);
    QTest::mouseClick(w->EditField1, Qt::LeftButton);
    QTest::keyClick(w->EditField1, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString(400, QLatin1Char('9')));
    QTest::keyClick(w->EditField1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(w->StatusText->text().contains(QStringLiteral("is too large"))) << w->StatusText->text().toStdString();
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    noLabelOverAButton();
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinImportDelim-refused-start-row.png"))));
    clickThroughWindowSystem(w->PushButton2);
    EXPECT_EQ(w->step(), 1);
    noLabelOverAButton();
    clickThroughWindowSystem(w->PushButton1);
    EXPECT_EQ(w->step(), 2);
    QTest::mouseClick(w->EditField1, Qt::LeftButton);
    QTest::keyClick(w->EditField1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->EditField1, QStringLiteral("1"));
    EXPECT_GT(w->ListBox2->ListCount(), 0);
    clickThroughWindowSystem(w->PushButton1);
    EXPECT_EQ(w->step(), 3);
    noLabelOverAButton();
    clickThroughWindowSystem(w->PushButton2);
    EXPECT_EQ(w->step(), 2);
}

// A start row the field refuses, or one past the file's last line, keeps
// the window on the split step whether the user presses Return in the field
// or clicks Next: the reason stays on the status line, the columns step
// never opens on nothing, and nothing is imported or asked. The field has
// the keys with the refused row selected: the row typed at once through the
// window system replaces it ("50" then "2" is row 2, never 502).
TEST_F(WinImportDelimTest, NextAndReturnStayOnARefusedStartRow) {
    const QString path = write(QStringLiteral("bank.csv"), QByteArray("To\tFrom\tAmount\nRent\tChecking\t12\n"));
    const struct {
        const char* typed;
        const char* told;
    } cases[] = {
        {"12abc", "\"Start import at row\""},
        {"1000001", "\"Start import at row\""},
        {"50", "no line at row 50"},
    };
    for (const auto& c : cases) {
        for (const bool byReturn : {true, false}) {
            SCOPED_TRACE(std::string(c.typed) + (byReturn ? " Return" : " Next"));
            WinImportDelim* w = withFile(1, path);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
            QApplication::setActiveWindow(w);
            clickThroughWindowSystem(w->PushButton1);
            ASSERT_EQ(w->step(), 2);
            // The rebuild the showing's resize set going empties the status
            // line: on a busy machine it would land after the press below.
            ASSERT_TRUE(waitForWork([w] { return !w->resizePending(); }));
            QTest::mouseClick(w->EditField1, Qt::LeftButton);
            QTest::keyClick(w->EditField1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->EditField1, QString::fromLatin1(c.typed));
            for (int press = 0; press < 2; ++press) {
                if (byReturn)
                    QTest::keyClick(w->EditField1, Qt::Key_Return);
                else
                    clickThroughWindowSystem(w->PushButton1);
                settle();
                EXPECT_EQ(w->step(), 2);
                EXPECT_TRUE(w->StatusText->text().contains(QString::fromLatin1(c.told)))
                    << w->StatusText->text().toStdString();
                EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Next"));
            }
            EXPECT_TRUE(ui.messages().isEmpty());
            EXPECT_TRUE(shownOf(QStringLiteral("ask")).isEmpty());
            EXPECT_TRUE(rows().empty());
            // A row that reads goes on, by the same key.
            EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("2")));
            EXPECT_EQ(w->EditField1->text(), QStringLiteral("2"));
            if (byReturn)
                QTest::keyClick(w->windowHandle(), Qt::Key_Return);
            else
                clickThroughWindowSystem(w->PushButton1);
            ASSERT_EQ(w->step(), 3);
            EXPECT_EQ(column(w->ListBox3, 0).first(), QStringLiteral("Rent"));
            w->close();
            settle();
        }
    }
}

// A file that is refused or cannot be read leaves the window on its first
// step with the reason told: there is nothing to preview or import.
TEST_F(WinImportDelimTest, ARefusedFileLeavesTheWindowOnTheFirstStepWithTheReasonTold) {
    const QString path = write(QStringLiteral("rows.csv"), QByteArray("a\tb\n"));
    const struct {
        const char* name;
        QString file;
        QString reason;
    } cases[] = {
        {"the open company's file", file.path(), QStringLiteral("The company file that is open can't be imported.")},
        {"a file gone since it was chosen", path + QStringLiteral(".gone"), QStringLiteral("rows.csv.gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WinImportDelim* w = withFile(1, path);
        w->PushButton1->click();
        ASSERT_EQ(w->step(), 2);
        ASSERT_EQ(w->ListBox2->ListCount(), 2);
        w->PushButton2->click();
        w->filefor = c.file;
        ui.shown.clear();
        for (int press = 0; press < 3; ++press)
            w->PushButton1->click();
        EXPECT_EQ(w->step(), 1);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Delimited Data - Step 1 of 3"));
        EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Next"));
        EXPECT_FALSE(w->PushButton2->isEnabled());
        EXPECT_EQ(w->ListBox2->ListCount(), 0);
        EXPECT_TRUE(w->values.isEmpty());
        EXPECT_TRUE(w->filestring.isEmpty());
        // Told at each press, and nothing imported.
        const QList<ScriptedUi::Shown> told = shownOf(QStringLiteral("message"));
        ASSERT_EQ(told.size(), 3);
        EXPECT_EQ(told.first().text, QStringLiteral("There was an error importing the file."));
        EXPECT_TRUE(told.first().explanation.contains(c.reason)) << told.first().explanation.toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(), 0);
        w->close();
        settle();
    }
    // Dropped on the last step, the file is read as Back opens its step.
    WinImportDelim* w = withFile(1, path);
    w->PushButton1->click();
    w->PushButton1->click();
    ASSERT_EQ(w->step(), 3);
    ASSERT_TRUE(w->DropFile(file.path()));
    ui.shown.clear();
    w->PushButton2->click();
    EXPECT_EQ(w->step(), 1);
    EXPECT_FALSE(w->PushButton2->isEnabled());
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Next"));
    EXPECT_EQ(w->ListBox3->ListCount(), 0);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("There was an error importing the file.")});
}

TEST_F(WinImportDelimTest, RolesOfTheColumns) {
    WinImportDelim* w = withFile(0, write(QStringLiteral("rows.csv"), QByteArray("\"Checking\"\t7\t'x'\n")));
    w->PushButton1->click();
    w->PushButton1->click();
    QStringList menu;
    for (int i = 0; i < w->PopupMenu4->count(); ++i) menu << w->PopupMenu4->itemText(i);
    EXPECT_EQ(menu, (QStringList{"None", "", "Name", "Account Number", "Description", "Notes", "Type", "Notes",
                                 "Association", "Opening Date", "Opening Balance", "Taxable"}));
    EXPECT_EQ(w->PopupMenu4->currentIndex(), -1);
    EXPECT_EQ(headings(w->ListBox3), (QStringList{" ", " ", " "}));
    EXPECT_EQ(w->ListBox3->Cell(0, 0), QStringLiteral("Checking"));
    EXPECT_EQ(w->ListBox3->Cell(0, 2), QStringLiteral("'x'"));

    choose(w, 0, QStringLiteral("Name"));  // column 0 is highlighted in a new window
    choose(w, 2, QStringLiteral("Name"));
    EXPECT_EQ(headings(w->ListBox3), (QStringList{" ", " ", "Name"}));
    w->ListBox3->highlightedcolumn = 1;
    w->PopupMenu4->setCurrentIndex(7);  // the second "Notes"
    w->ListBox3_ColumnSelectionChanged(1);
    EXPECT_EQ(w->PopupMenu4->currentIndex(), 5);
    w->ListBox3_ColumnSelectionChanged(0);
    EXPECT_EQ(w->PopupMenu4->currentIndex(), 0);
    // Roles survive a rebuild and a return to the step.
    w->Resized();
    w->PushButton2->click();
    w->PushButton1->click();
    EXPECT_EQ(headings(w->ListBox3), (QStringList{" ", "Notes", "Name"}));
    // A column left over from a wider file takes no role.
    w->ListBox3->highlightedcolumn = 7;
    w->PopupMenu4->setCurrentIndex(2);
    EXPECT_EQ(headings(w->ListBox3), (QStringList{" ", "Notes", "Name"}));
    // The single-quote qualifier keeps the double quotes and strips its own.
    w->PushButton2->click();
    w->PopupMenu3->setCurrentIndex(1);
    w->PushButton1->click();
    EXPECT_EQ(w->ListBox3->Cell(0, 0), QStringLiteral("\"Checking\""));
    EXPECT_EQ(w->ListBox3->Cell(0, 2), QStringLiteral("x"));
}

TEST_F(WinImportDelimTest, InvertAmountsTellsOnlyWhenTicked) {
    AppServices::instance().ShowDelimitedImport(1);
    WinImportDelim* w = WinImportDelim::openInstance();
    w->CheckBox2->click();
    w->CheckBox2->click();
    w->CheckBox2->click();
    EXPECT_EQ(ui.messages(), (QStringList{"When importing, amounts will be multiplied by negative one.",
                                          "When importing, amounts will be multiplied by negative one."}));
}

TEST_F(WinImportDelimTest, ImportingTransactionsThroughTheWindow) {
    const QString path =
        write(QStringLiteral("bank.csv"), QByteArray("To,From,Amount,Memo\nRent,Checking,\"1,200.50\",May\n"
                                                     "Office Supplies,Checking,-3,Pens\n"));
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "\u20AC", "EUR", "0.8456123"}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    WinImportDelim* w = withFile(1, path);
    EXPECT_EQ(w->PopCurrency->currentText(), QStringLiteral("$ (USD) DEFAULT"));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.00"));
    w->PushButton1->click();
    tick(w->delimitercheckbox[0], false);
    tick(w->delimitercheckbox[2], true);
    w->EditField1->setText(QStringLiteral("2"));
    w->PushButton1->click();
    choose(w, 0, QStringLiteral("Account To"));
    choose(w, 1, QStringLiteral("Account From"));
    choose(w, 2, QStringLiteral("Amount"));
    choose(w, 3, QStringLiteral("Memo"));
    ui.answers << "OK";
    w->PushButton1->click();
    settle();
    EXPECT_FALSE(WinImportDelim::openInstance());
    const auto written = rows();
    ASSERT_EQ(written.size(), 2u);  // the empty last line is no row
    EXPECT_EQ(written[0].to, rent);
    EXPECT_DOUBLE_EQ(written[0].amount, 1200.5);
    EXPECT_EQ(written[1].memo, QStringLiteral("Pens"));
    ASSERT_EQ(shownOf(QStringLiteral("ask")).size(), 1);
    EXPECT_TRUE(shownOf(QStringLiteral("ask"))
                    .first()
                    .explanation.endsWith(QStringLiteral("1,200.50 will be paid from Checking to Rent")));
    EXPECT_EQ(ui.messages().last(),
              QStringLiteral("Imported 2 Transaction(s).\r\r0 skipped due to Account incompatibilities."));
}

// The direction question tells what the first line will store: its amount
// column's sign and Invert Amounts included, as the row is then written.
TEST_F(WinImportDelimTest, TheDirectionQuestionTellsWhatIsStored) {
    const struct {
        const char* role;
        const char* cell;
        bool invert;
        double stored;
    } cases[] = {
        {"Amount", "189.99", false, 189.99},       {"Amount", "189.99", true, -189.99},
        {"Amount", "-189.99", true, 189.99},       {"Credit Amount", "189.99", false, -189.99},
        {"Credit Amount", "189.99", true, 189.99}, {"Debit Amount", "189.99", true, -189.99},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.role) + " " + c.cell + (c.invert ? " inverted" : "");
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        ui.shown.clear();
        const QString path = write(QStringLiteral("park.csv"), QStringLiteral("Checking,Park Tool Store,%1\n").arg(c.cell));
        WinImportDelim* w = withFile(1, path);
        w->PushButton1->click();
        tick(w->delimitercheckbox[0], false);
        tick(w->delimitercheckbox[2], true);
        w->PushButton1->click();
        choose(w, 0, QStringLiteral("Account From"));
        choose(w, 1, QStringLiteral("Account To"));
        choose(w, 2, QString::fromLatin1(c.role));
        tick(w->CheckBox2, c.invert);
        answers << office;  // the new name "Park Tool Store" is Office Supplies
        ui.answers << "OK";
        w->PushButton1->click();
        settle();
        const QList<ScriptedUi::Shown> asked = shownOf(QStringLiteral("ask"));
        ASSERT_FALSE(asked.isEmpty()) << name;
        const bool fromChecking = c.stored > 0;
        EXPECT_TRUE(asked.first().explanation.endsWith(
            fromChecking ? QStringLiteral("189.99 will be paid from Checking to Park Tool Store")
                         : QStringLiteral("189.99 will be paid from Park Tool Store to Checking")))
            << name << ": " << asked.first().explanation.toStdString();
        const auto written = rows();
        ASSERT_EQ(written.size(), 1u) << name;
        EXPECT_EQ(written[0].from, checking) << name;
        EXPECT_DOUBLE_EQ(written[0].amount, c.stored) << name;
        if (WinImportDelim* open = WinImportDelim::openInstance()) open->close();
        settle();
    }
}

// An account exported and read back: its total line has no date. The rows
// without a date are told with their lines in the dates question, before
// anything is written; Cancel writes nothing, Continue goes on as before.
TEST_F(WinImportDelimTest, AnExportsUndatedTotalLineIsToldBeforeAnythingIsWritten) {
    const qint64 savings = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Savings")});
    ledger.transaction({.from = checking, .to = rent, .amount = 40, .date = "2025-01-05 00:00:00", .memo = "Jan"});
    ledger.transaction({.from = checking, .to = rent, .amount = 60, .date = "2025-02-05 00:00:00", .memo = "Feb"});
    ASSERT_TRUE(db().commit());
    const QString path = file.folder() + QStringLiteral("/checking.txt");
    ASSERT_TRUE(AccountExport::exporttotext(checking, path, QString(), QString()));
    const auto walk = [&] { importExport(path, savings); };
    const qsizetype before = rows().size();
    ui.answers << "OK";  // the direction; the dates question goes unanswered: Cancel
    walk();
    const QList<ScriptedUi::Shown> asked = shownOf(QStringLiteral("ask"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(asked[1].explanation, QStringLiteral("1 row(s) have no date, first on line(s) 5. Continue dates them "
                                                   "today; Cancel imports nothing."));
    EXPECT_EQ(qsizetype(rows().size()), before);
    ASSERT_TRUE(WinImportDelim::openInstance());
    WinImportDelim::openInstance()->close();
    settle();

    ui.shown.clear();
    ui.answers << "OK" << "Continue";  // then no account is chosen for "Total"
    walk();
    const auto written = rows();
    ASSERT_EQ(qsizetype(written.size()), before + 2);
    EXPECT_EQ(written.back().memo, QStringLiteral("Feb"));
    EXPECT_EQ(ui.messages().last(),
              QStringLiteral("Imported 2 Transaction(s).\r\r1 skipped due to Account incompatibilities."));
}

// An account exported through its window and read into another company
// through the import window with its defaults (tab, the double quote):
// fields holding a tab, a quote or a line break come back whole, and so
// does every row after them.
TEST_F(WinImportDelimTest, AnExportedAccountComesBackWholeInAnotherCompany) {
    struct Case {
        const char* first;  // the payee's first and last name; none for no payee
        const char* last;
        const char* memo;
        double amount;  // for Checking: paid in from Rent, or out to Office Supplies when below 0
    };
    const Case cases[] = {
        {"Ann", "Lee", "He said \"hi", 12.5},  // a lone quote
        {"\"Rusty\"", "", "\"Net 30\"", -40},
        {"Tab\tName", "", "a\ttab", 1234.56},
        {"Bo", "", "two\r\nlines", -0.5},
        {"", "", "a line\nfeed and a lone\rreturn", 3},
        {"Cy", "", "\"", -1000000},
        {"Di", "Ray", "\"\"\t\"", 0.01},
        {"Fay", "", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16", -2},  // more line feeds than lines
        {"Ed", "", "", 7},  // a plain row after all of them
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const qint64 payee = *c.first ? ledger.person({.first = QString::fromUtf8(c.first),
                                                       .last = QString::fromUtf8(c.last)})
                                      : 0;
        const bool in = c.amount > 0;
        ledger.transaction({.from = in ? rent : checking,
                            .to = in ? checking : office,
                            .amount = std::abs(c.amount),
                            .date = QStringLiteral("2025-01-%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')),
                            .payee = payee,
                            .memo = QString::fromUtf8(c.memo)});
    }
    ASSERT_TRUE(db().commit());

    // Exported through the File menu's window.
    AppServices::instance().ShowAccountExport();
    settle();
    WinExportAccountToText* exporting = WinExportAccountToText::openInstance();
    ASSERT_TRUE(exporting);
    exporting->PopupMenu1->setCurrentIndex(exporting->PopupMenu1->findText(QStringLiteral("Checking")));
    const QString path = file.folder() + QStringLiteral("/Checking Report");
    ui.files << path;
    QTest::mouseClick(exporting->PushButton1, Qt::LeftButton);
    settle();
    ASSERT_FALSE(WinExportAccountToText::openInstance());

    TempCompanyFile other;
    const qint64 otherChecking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
    ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Office Supplies")});
    ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
    ASSERT_TRUE(db().commit());

    ui.answers << "OK" << "Continue";  // the direction; the total line has no date
    importExport(path, otherChecking);
    EXPECT_FALSE(WinImportDelim::openInstance());
    // Lines are told as the file has them: two memos above took two lines each.
    const QList<ScriptedUi::Shown> asked = shownOf(QStringLiteral("ask"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].explanation, QStringLiteral("1 row(s) have no date, first on line(s) 14. Continue dates them "
                                                   "today; Cancel imports nothing."));
    // The total line's account, "Total", is none.
    EXPECT_EQ(ui.messages().last(),
              QStringLiteral("Imported 9 Transaction(s).\r\r1 skipped due to Account incompatibilities."));

    auto st = db().prepare(QStringLiteral("SELECT DateCreated, Payee, Amount, Memo, AccountTo FROM Transactions "
                                          "ORDER BY DateCreated, ID"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.memo);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.textValue(0), QStringLiteral("2025-01-%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')));
        const QString payee = *c.last ? QString::fromUtf8(c.first) + QLatin1Char(' ') + QString::fromUtf8(c.last)
                                      : QString::fromUtf8(c.first);
        EXPECT_EQ(PayeeInfo::ReadName(db(), st.intValue(1)), payee);
        EXPECT_DOUBLE_EQ(st.doubleValue(2), c.amount);
        EXPECT_EQ(st.textValue(3), QString::fromUtf8(c.memo));
        EXPECT_EQ(st.intValue(4), otherChecking);
    }
    EXPECT_FALSE(st.step());
    // One person for each payee: none made of a cut name.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 8);
}

// A qualifier that never closes (a lone quote in a field written without
// quotes, as older exports wrote it) would run every later line into one
// field: the split step refuses it, naming the line, and goes no further;
// with the qualifier "None" every row reads.
TEST_F(WinImportDelimTest, AQualifierThatNeverClosesIsRefusedNamingItsLine) {
    const QString path = write(QStringLiteral("older.txt"),
                               QByteArray("Date\tPayee\tAccount\tAmount\tMemo\r1/2/25\t\tRent\t5.00\tplain\r"
                                          "1/3/25\t\tRent\t6.00\t12\" pipe\r1/4/25\t\tRent\t7.00\tafter\r"));
    WinImportDelim* w = withFile(1, path);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(w->step(), 2);
    const QString refusal = QStringLiteral("Line 3: The text qualifier \" opened on this line is not closed. If "
                                           "the file does not enclose its fields in it, choose \"None\" as the text qualifier.");
    EXPECT_EQ(w->StatusText->text(), refusal);
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinImportDelim-unclosed.png"))));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(w->step(), 2);
    EXPECT_EQ(w->StatusText->text(), refusal);

    w->PopupMenu3->setCurrentIndex(w->PopupMenu3->findText(QStringLiteral("None")));
    EXPECT_EQ(w->StatusText->text(), QString());
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(w->step(), 3);
    EXPECT_EQ(column(w->ListBox3, 3), (QStringList{"Amount", "5.00", "6.00", "7.00", ""}));
    EXPECT_EQ(column(w->ListBox3, 4), (QStringList{"Memo", "plain", "12\" pipe", "after", ""}));
}

// A line that ends before the field of its amount has no amount: the import
// is refused, naming the line, where it would have stored 0.00. An empty
// field is an amount of 0, and one of Debit and Credit is enough.
TEST_F(WinImportDelimTest, ALineWithoutItsAmountFieldIsRefusedNamingIt) {
    struct Case {
        const char* text;
        QStringList roles;
        const char* refusal;  // "" for imported
        int stored;
    };
    const Case cases[] = {
        {"Rent,5.00\nRent\nRent,7.00\n", {"Account To", "Amount"},
         "Line 2: The line ends after 1 field(s), before its \"Amount\" field: it has no amount to import.", 0},
        {"Rent,5.00\nRent,,6.00\nRent\n", {"Account To", "Debit Amount", "Credit Amount"},
         "Line 3: The line ends after 1 field(s), before its \"Debit Amount\" field: it has no amount to import.", 0},
        {"Rent,5.00\nRent,,6.00\n", {"Account To", "Debit Amount", "Credit Amount"}, "", 2},
        {"Rent,5.00\nRent,\n", {"Account To", "Amount"}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qsizetype before = rows().size();
        ui.shown.clear();
        WinImportDelim* w = withFile(1, write(QStringLiteral("short.csv"), QByteArray(c.text)));
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        tick(w->delimitercheckbox[0], false);
        tick(w->delimitercheckbox[2], true);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(w->step(), 3);
        for (int i = 0; i < c.roles.size(); ++i) choose(w, i, c.roles[i]);
        answers << checking;  // the Account From of the whole import
        ui.answers << "OK";
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_EQ(qsizetype(rows().size()), before + c.stored);
        const QList<ScriptedUi::Shown> told = shownOf(QStringLiteral("message"));
        ASSERT_FALSE(told.isEmpty());
        if (*c.refusal) {
            EXPECT_EQ(told.last().explanation, QString::fromUtf8(c.refusal));
            ASSERT_TRUE(WinImportDelim::openInstance());
            WinImportDelim::openInstance()->close();
            settle();
        } else {
            EXPECT_TRUE(told.last().text.startsWith(QStringLiteral("Imported 2 Transaction(s).")));
        }
    }
}

// From the click on Import, the rows are gathered and made ready under the
// import's window: the direction question shows over it, and Cancel pressed
// there ends the import once the question is answered OK. Nothing is
// written, nothing further told, and the window stays on its last step. One
// waiting window serves the whole command. On the old code no window was up
// before the writing.
TEST_F(WinImportDelimTest, CancelOnTheImportsWindowUnderTheDirectionQuestionWritesNothing) {
    const QString path = write(QStringLiteral("bank.csv"),
                               QByteArray("To,From,Amount\nRent,Checking,5\nOffice Supplies,Checking,6\n"));
    WinImportDelim* w = withFile(1, path);
    w->PushButton1->click();
    tick(w->delimitercheckbox[0], false);
    tick(w->delimitercheckbox[2], true);
    w->EditField1->setText(QStringLiteral("2"));
    w->PushButton1->click();
    choose(w, 0, QStringLiteral("Account To"));
    choose(w, 1, QStringLiteral("Account From"));
    choose(w, 2, QStringLiteral("Amount"));
    const PinnedMoment passed(PinnedMoment::Always);
    bool upUnderTheQuestion = false;
    qsizetype toldBefore = -1;
    ui.whenAsked = [&](const ScriptedUi::Shown&) {
        upUnderTheQuestion = ui.progressVisible && ui.progressCancellable;
        toldBefore = ui.shown.size();
        ui.pressCancel = true;
    };
    ui.answers << "OK";
    const qint64 before = count(QStringLiteral("SELECT count(*) FROM Transactions"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    ui.whenAsked = nullptr;
    EXPECT_TRUE(upUnderTheQuestion);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), before);
    EXPECT_FALSE(db().inTransaction());
    ASSERT_GE(toldBefore, 0) << "the direction was asked";
    EXPECT_EQ(ui.shown.size(), toldBefore) << "nothing shown after the question";
    EXPECT_EQ(shownOf(QStringLiteral("progress")).size(), 1);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(WinImportDelim::openInstance(), w);
    EXPECT_EQ(w->step(), 3);
}
