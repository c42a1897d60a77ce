#include "AppFakes.h"
#include "CompanyFileLocks.h"

#include "app/Backups.h"
#include "app/FileTypes.h"
#include "app/ui/QtUiService.h"
#include "base/OpenCompany.h"
#include "controls/ui/PrintDialogs.h"
#include "data/ModPrefs.h"
#include "support/Pins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

namespace {

const QString kRefusedReplace = QStringLiteral("The company file that is open can't be replaced.");
const QString kRefusedDelete = QStringLiteral("The company file that is open can't be deleted or renamed.");

qint64 inode(const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? qint64(info.st_ino) : qint64(-1);
}

// The application's real dialogs over the scripted seam for one test.
class RealDialogs {
public:
    explicit RealDialogs(UiService& scripted) : scripted_(scripted) { Ui::install(&dialogs_); }
    ~RealDialogs() { Ui::install(&scripted_); }

private:
    QtUiService dialogs_;
    UiService& scripted_;
};

// Acts on the windows that come up over a running dialog, as a user would,
// one step at a time. A step answers false until the window it acts on is
// the one on top (a popup menu, else the top modal window), and never waits
// for what its act brings up: clicks that open a window go through later().
// When a step does not come within ten seconds, whatever is up is closed, so
// a failing test ends.
class ModalSteps {
public:
    using Step = std::function<bool(QWidget* top)>;
    explicit ModalSteps(QList<Step> steps) : steps_(std::move(steps)) {
        waited_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
    }
    bool finished() const { return next_ >= steps_.size(); }

private:
    void tick() {
        if (acting_)
            return;
        QWidget* top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (!top)
            return;
        if (finished() || waited_.elapsed() > 10000) {
            if (waited_.elapsed() > 10000) {
                if (auto* dialog = qobject_cast<QDialog*>(top))
                    dialog->reject();
                else
                    top->close();
            }
            return;
        }
        acting_ = true;
        if (steps_[next_](top)) {
            ++next_;
            waited_.restart();
        }
        acting_ = false;
    }

    QList<Step> steps_;
    qsizetype next_ = 0;
    bool acting_ = false;
    QTimer timer_;
    QElapsedTimer waited_;
};

using Step = ModalSteps::Step;

void later(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

void clickLater(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    later([button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Replaces what the field holds with `text`, typed.
void typeInto(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Typed where the user looks: the field's window in front, the field
    // with the focus.
    QApplication::setActiveWindow(field->window());
    field->setFocus();
    // Typed over the selection: an empty name between would have the file
    // dialog select its folder.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// A message box: its text is noted and the button a user going on would
// press is pressed (Yes where it asks).
Step answerBox(QStringList& texts) {
    return [&texts](QWidget* top) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box)
            return false;
        texts << box->text();
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (!button)
            button = box->button(QMessageBox::Ok);
        clickLater(button ? button : box->defaultButton());
        return true;
    };
}

// Cancels the window on top once it is a `Dialog`.
template <class Dialog>
Step cancelThe() {
    return [](QWidget* top) {
        auto* dialog = qobject_cast<Dialog*>(top);
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    };
}

// Types `name` as the file a file dialog chooses, then presses Return.
Step chooseInFileDialog(const QString& name) {
    return [name](QWidget* top) {
        if (!qobject_cast<QFileDialog*>(top))
            return false;
        auto* field = top->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        typeInto(field, name);
        later([field] { QTest::keyClick(field, Qt::Key_Return); });
        return true;
    };
}

QAbstractButton* buttonWithText(QWidget* window, const QString& text) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

QAbstractButton* acceptButton(QDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// A company file opened the way the program opens one, in a folder of its
// own, with the main window's ends recorded instead of made.
class CompanyFileGateTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        FileTypes::_Initialize();
    }
    void closeCompany() {
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
};

// Every printout goes through the print dialog, and its "..." beside the
// output file lists a folder to choose the file in: the company's folder
// too. Listed, the company's file keeps the locks that keep a second opener
// off it, and the file chosen is the one the dialog prints into.
TEST_F(CompanyFileGateTest, ThePrintDialogsOutputFileChooserListsTheCompanyFolderAndTheFileStaysLocked) {
    const QString file = path(QStringLiteral("Locked.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    ASSERT_TRUE(lockedForOthers(file)) << "the open company's file is locked to begin with";
    ASSERT_TRUE(lockedForOthers(file + QStringLiteral("-shm")));
    RealDialogs real(ui);
    QPrinter printer;
    printer.setOutputFileName(path(QStringLiteral("Report.pdf")));

    Listing seen;
    bool lockedAfter = false;
    bool shmLockedAfter = false;
    QString chosenShown;
    int browsed = 0;  // presses of "..." that have run their course
    const auto pressBrowse = [&browsed](QWidget* top) {
        if (!qobject_cast<QPrintDialog*>(top))
            return false;
        QAbstractButton* browse = buttonWithText(top, QStringLiteral("..."));
        EXPECT_NE(browse, nullptr);
        later([browse, &browsed] {
            QTest::mouseClick(browse, Qt::LeftButton);
            ++browsed;
        });
        return true;
    };
    ModalSteps steps({
        pressBrowse,
        [&](QWidget* top) {
            if (!qobject_cast<QFileDialog*>(top))
                return false;
            listThenCancel(home.path(), file, seen);
            return true;
        },
        [&](QWidget* top) {
            if (!qobject_cast<QPrintDialog*>(top))
                return false;
            lockedAfter = lockedForOthers(file);
            shmLockedAfter = lockedForOthers(file + QStringLiteral("-shm"));
            return pressBrowse(top);
        },
        chooseInFileDialog(QStringLiteral("Balance.pdf")),
        [&](QWidget* top) {
            if (!qobject_cast<QPrintDialog*>(top) || browsed < 2)
                return false;
            for (QLineEdit* field : top->findChildren<QLineEdit*>())
                if (field->text().endsWith(QLatin1String(".pdf")))
                    chosenShown = field->text();
            static_cast<QDialog*>(top)->reject();
            return true;
        },
    });
    EXPECT_FALSE(PrintDialogs::service().print(printer, nullptr));
    EXPECT_TRUE(steps.finished());
    EXPECT_TRUE(seen.listed) << "the chooser listed the company's folder";
    EXPECT_EQ(seen.shownType, FileTypes::TallymoorData()->Name);
    EXPECT_TRUE(lockedAfter) << "the company file is still locked";
    EXPECT_TRUE(shmLockedAfter) << "its shared-memory index is still locked";
    EXPECT_EQ(chosenShown, path(QStringLiteral("Balance.pdf")));
}

// Printed to a file named as the company's file, the printout would write
// over it, and the print dialog would open it to see whether it can: the
// name is refused and the dialog stays open for another.
TEST_F(CompanyFileGateTest, APrintoutIsNeverWrittenOverTheCompanysFile) {
    const QString file = path(QStringLiteral("Books.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    const qint64 before = inode(file);
    RealDialogs real(ui);
    QPrinter printer;
    printer.setOutputFileName(path(QStringLiteral("Report.pdf")));
    QStringList texts;
    ModalSteps steps({
        [&](QWidget* top) {
            if (!qobject_cast<QPrintDialog*>(top))
                return false;
            QLineEdit* output = nullptr;
            for (QLineEdit* field : top->findChildren<QLineEdit*>())
                if (field->text() == path(QStringLiteral("Report.pdf")))
                    output = field;
            typeInto(output, file);
            clickLater(acceptButton(static_cast<QDialog*>(top)));
            return true;
        },
        answerBox(texts),
        cancelThe<QPrintDialog>(),
    });
    EXPECT_FALSE(PrintDialogs::service().print(printer, nullptr));
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(texts, QStringList{kRefusedReplace});
    EXPECT_EQ(inode(file), before);
    EXPECT_TRUE(lockedForOthers(file));
}

// Backup Data onto the company's own file, or onto its journal named
// through a link to its folder: the save dialog refuses the name and stays
// open, and no copy is written under another name.
TEST_F(CompanyFileGateTest, BackupDataOntoTheCompanysOwnFileIsRefusedBeforeTheDialogCloses) {
    const QString file = path(QStringLiteral("Books.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    ASSERT_TRUE(QFile::link(home.path(), path(QStringLiteral("Linked"))));
    const qint64 before = inode(file);
    RealDialogs real(ui);
    for (const QString& chosen : {file, path(QStringLiteral("Linked/Books.rudo-journal"))}) {
        SCOPED_TRACE(chosen.toStdString());
        QStringList texts;
        ModalSteps steps({chooseInFileDialog(chosen), answerBox(texts), cancelThe<QFileDialog>()});
        ModPrefs::BackupData();
        Backups::waitForBackgroundWork();
        EXPECT_TRUE(steps.finished());
        EXPECT_EQ(texts, QStringList{kRefusedReplace});
        EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("*.tymb"), QStringLiteral("*journal*")}, QDir::Files),
                  QStringList());
        EXPECT_EQ(inode(file), before);
        EXPECT_TRUE(lockedForOthers(file));
    }
}

// A backup named with another suffix ("Notes.txt") is written as a backup
// file, with the backup's extension: the question whether to replace asks
// about that file, never about the file named as typed, which is left alone.
TEST_F(CompanyFileGateTest, ABackupNamedWithAnotherSuffixAsksAboutTheFileItWrites) {
    ASSERT_TRUE(core().LoadDataBase(path(QStringLiteral("Books.rudo")), true, false));
    const QString typed = path(QStringLiteral("Notes.txt"));
    const QString written = typed + QStringLiteral(".tymb");
    for (const QString& name : {typed, written}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    RealDialogs real(ui);
    QStringList texts;
    ModalSteps steps({chooseInFileDialog(typed), answerBox(texts)});
    ModPrefs::BackupData();
    Backups::waitForBackgroundWork();
    EXPECT_TRUE(steps.finished());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("Notes.txt.tymb "))) << texts.front().toStdString();
    QFile kept(typed);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    EXPECT_GT(QFileInfo(written).size(), 4);
}

// A backup double-clicked in the backup folder is opened in place: the open
// company is then one of the folder's backups, older than the one the timed
// backup makes. The trimming after it leaves the company's files alone, by a
// limit of files and by one of megabytes, and counts only the backups.
TEST_F(CompanyFileGateTest, TheTrimmingNeverCountsNorDeletesTheOpenCompanyWhenItIsABackupInTheFolder) {
    PinnedClock clock(2026, 12, 12, 9, 30, 0);
    PinnedLocale locale("en_US");
    const QString newBackup = Backups::timedBackupName(Clock::now());
    for (const qint64 mode : {qint64(1), qint64(0)}) {
        SCOPED_TRACE(mode == 1 ? "a limit of files" : "a limit of megabytes");
        const QString folder = path(QStringLiteral("Backups %1").arg(mode));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString company = QDir(folder).filePath(QStringLiteral("RUDO1.3.2026(9.30 AM).tymb"));
        ASSERT_TRUE(core().LoadDataBase(company, false, false));
        // Over a megabyte, folded into the file itself.
        db::Database& db = *core().OrdersDB;
        db.execute(QStringLiteral("CREATE TABLE Padding (Bytes BLOB)"));
        db.execute(QStringLiteral("INSERT INTO Padding VALUES (randomblob(1300000))"));
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(db.checkpoint());
        const qint64 copyBytes = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
                                 db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const QString older = QDir(folder).filePath(QStringLiteral("RUDO1.2.2026(9.30 AM).tymb"));
        {
            QFile old(older);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        // Times set without opening the company's file, which would drop its locks.
        const auto age = [](const QString& name, int year) {
            const QDateTime when(QDate(year, 1, 1), QTime(0, 0));
            const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
        };
        age(older, 2020);
        age(company, 2021);
        const qint64 before = inode(company);

        const QScopedValueRollback interval(ModPrefs::BackupInterval, qint64(1));
        const QScopedValueRollback location(ModPrefs::BackupFolderLocation, folder);
        const QScopedValueRollback last(ModPrefs::BackupLastBackupDate, QString());
        const QScopedValueRollback limited(ModPrefs::BackupDoLimit, true);
        const QScopedValueRollback limitMode(ModPrefs::BackupLimitMode, mode);
        // By megabytes: the new backup and the older one fit, with a
        // megabyte's room at most; the company's files would not.
        const qint64 limit = mode == 1 ? 1 : qint64(std::ceil(double(copyBytes + 8192) / 1048576.0));
        const QScopedValueRollback amount(ModPrefs::BackupLimitAmount, limit);
        ModPrefs::CheckDoBackup();
        Backups::waitForBackgroundWork();

        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(newBackup)));
        EXPECT_EQ(QFileInfo::exists(older), mode == 0) << "by files, the older backup goes; by megabytes, it fits";
        EXPECT_EQ(inode(company), before) << "the company's file is where it was";
        EXPECT_TRUE(lockedForOthers(company));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Padding")).toLongLong(), 1);
        closeCompany();
    }
}

// The program's file dialogs list the company's folder with Qt's own Delete
// and Rename at hand: neither reaches the company's file, nor a folder that
// holds it; another file of the folder is the user's to delete as before.
TEST_F(CompanyFileGateTest, AFileDialogsDeleteAndRenameNeverReachTheCompanysFile) {
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Books")));
    const QString folder = path(QStringLiteral("Books"));
    const QString file = path(QStringLiteral("Books/Shop.rudo"));
    const QString other = path(QStringLiteral("Books/Other.txt"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    {
        QFile made(other);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const qint64 before = inode(file);
    RealDialogs real(ui);
    QtUiService dialogs;

    // Right-clicks the row of `target` in the dialog's list once it is listed.
    const auto rightClick = [](const QString& target) -> Step {
        return [target](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            if (!dialog)
                return false;
            auto* model = dialog->findChild<QFileSystemModel*>();
            QAbstractItemView* view = nullptr;
            for (auto* shown : dialog->findChildren<QAbstractItemView*>())
                if (shown->isVisible() && shown->model() == model && !qobject_cast<QHeaderView*>(shown))
                    view = shown;
            // Once the folder is listed whole: rows still coming move the others.
            const QString folder = QFileInfo(target).absolutePath();
            const qsizetype entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
            if (!view || !model || model->rowCount(model->index(folder)) != entries ||
                view->visualRect(model->index(target)).isEmpty())
                return false;
            later([view, model, target] {
                const QPoint at = view->visualRect(model->index(target)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                // What the right button brings up.
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &menu);
            });
            return true;
        };
    };
    const auto choose = [](const QString& command) -> Step {
        return [command](QWidget* top) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (!menu)
                return false;
            for (QAction* action : menu->actions())
                if (action->text().remove(QLatin1Char('&')) == command) {
                    const QPoint at = menu->actionGeometry(action).center();
                    later([menu, at] { QTest::mouseClick(menu, Qt::LeftButton, {}, at); });
                    return true;
                }
            return false;
        };
    };
    const Step cancel = cancelThe<QFileDialog>();

    QStringList texts;
    {
        ModalSteps steps({rightClick(file), choose(QStringLiteral("Delete")), answerBox(texts),
                          rightClick(file), choose(QStringLiteral("Rename")), answerBox(texts),
                          rightClick(other), choose(QStringLiteral("Delete")), answerBox(texts), cancel});
        EXPECT_TRUE(dialogs.chooseOpenFile({}, folder, {}, {}).isEmpty());
        EXPECT_TRUE(steps.finished());
    }
    {
        ModalSteps steps({rightClick(folder), choose(QStringLiteral("Delete")), answerBox(texts), cancel});
        EXPECT_TRUE(dialogs.chooseSaveFile({}, home.path(), QStringLiteral("Copy.txt"), {}, {}).isEmpty());
        EXPECT_TRUE(steps.finished());
    }
    EXPECT_EQ(texts, (QStringList{kRefusedDelete, kRefusedDelete,
                                  QStringLiteral("Are you sure you want to delete 'Other.txt'?"), kRefusedDelete}));
    EXPECT_EQ(inode(file), before);
    EXPECT_TRUE(lockedForOthers(file));
    EXPECT_FALSE(QFileInfo::exists(other)) << "another file is deleted as before";
}

}  // namespace
