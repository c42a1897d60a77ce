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
#include <QHeaderView>
#include <QInputDialog>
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
// When a step does not come within the work deadline, whatever is up is
// closed, so a failing test ends.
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
        if (finished() || waited_.elapsed() > kWorkDeadlineMs) {
            if (waited_.elapsed() > kWorkDeadlineMs) {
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

// The visible list of a file dialog (its list or its detail view) once the
// row of `target` is listed in it; null until then. Rows still coming move
// the others, so the folder must be listed whole.
QAbstractItemView* listedView(QFileDialog* dialog, const QString& target) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model)
        return nullptr;
    QAbstractItemView* view = nullptr;
    for (auto* shown : dialog->findChildren<QAbstractItemView*>())
        if (shown->isVisible() && shown->model() == model && !qobject_cast<QHeaderView*>(shown))
            view = shown;
    const QString folder = QFileInfo(target).absolutePath();
    const auto filters = dialog->testOption(QFileDialog::ShowDirsOnly) ? QDir::Dirs | QDir::NoDotAndDotDot
                                                                       : QDir::AllEntries | QDir::NoDotAndDotDot;
    if (!view || model->rowCount(model->index(folder)) != QDir(folder).entryList(filters).size() ||
        !model->index(target).isValid())
        return nullptr;
    view->scrollTo(model->index(target));
    return view->visualRect(model->index(target)).isEmpty() ? nullptr : view;
}

// A message box on top is noted and answered as a user going on would (Yes)
// before `step` takes its turn.
Step answeringBoxes(QStringList& texts, Step step) {
    return [&texts, step](QWidget* top) {
        if (answerBox(texts)(top))
            return false;
        return step(top);
    };
}

// In the file dialog on top: its list shown as `mode` (by the button that
// shows it), the row of `target` clicked, then `key` pressed there.
Step pressOnRow(const QString& target, QFileDialog::ViewMode mode, QKeyCombination key) {
    return [=](QWidget* top) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (!dialog)
            return false;
        if (dialog->viewMode() != mode) {
            auto* button = dialog->findChild<QToolButton*>(
                mode == QFileDialog::Detail ? QStringLiteral("detailModeButton") : QStringLiteral("listModeButton"));
            EXPECT_NE(button, nullptr);
            if (button)
                later([button] { QTest::mouseClick(button, Qt::LeftButton); });
            return false;
        }
        QAbstractItemView* view = listedView(dialog, target);
        if (!view)
            return false;
        later([dialog, view, target, key] {
            auto* model = dialog->findChild<QFileSystemModel*>();
            QApplication::setActiveWindow(dialog);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(target)).center());
            QTest::keyClick(view, key.key(), key.keyboardModifiers());
        });
        return true;
    };
}

// The company's file and SQLite's files beside it, in a folder of their
// own, as a file dialog shows them.
class FileDialogChooserTest : public CompanyFileGateTest {
protected:
    void SetUp() override {
        CompanyFileGateTest::SetUp();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Books")));
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        {
            QFile made(other);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        for (const QString& own : companyFiles) {
            ASSERT_TRUE(QFileInfo::exists(own)) << own.toStdString();
            before << inode(own);
        }
    }
    // Each of the company's files is where it was, and the company's file
    // still locked to a second opener.
    void expectCompanyFilesKept() {
        for (qsizetype i = 0; i < companyFiles.size(); ++i)
            EXPECT_EQ(inode(companyFiles[i]), before[i]) << companyFiles[i].toStdString();
        EXPECT_TRUE(lockedForOthers(file));
        EXPECT_TRUE(lockedForOthers(file + QStringLiteral("-shm")));
        EXPECT_TRUE(QFileInfo::exists(other));
    }

    const QString folder = path(QStringLiteral("Books"));
    const QString file = path(QStringLiteral("Books/Shop.rudo"));
    const QString other = path(QStringLiteral("Books/Other.txt"));
    const QStringList companyFiles{file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
    QList<qint64> before;
};

// Qt's file dialog has a Delete key of its own in its list and its detail
// view, which deleted the file of the row selected, the open company's too,
// after one question. A dialog of the program only chooses: neither Delete
// nor Shift+Delete deletes anything, in the open and the save dialog, the
// folder chooser (the company's folder) and the print dialog's chooser.
TEST_F(FileDialogChooserTest, TheDeleteKeysDeleteNothingInAnyFileDialog) {
    RealDialogs real(ui);
    QtUiService dialogs;
    const QList<QKeyCombination> keys{QKeyCombination(Qt::Key_Delete),
                                      QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete)};
    QStringList texts;
    // Every key on every target, in the list and then in the detail view,
    // then the dialog cancelled.
    const auto pressEverywhere = [&](const QStringList& targets) {
        QList<Step> steps;
        for (const auto mode : {QFileDialog::List, QFileDialog::Detail})
            for (const QString& target : targets)
                for (const QKeyCombination key : keys)
                    steps << answeringBoxes(texts, pressOnRow(target, mode, key));
        steps << answeringBoxes(texts, cancelThe<QFileDialog>());
        return steps;
    };
    struct Case {
        const char* name;
        QStringList targets;
        std::function<void(QList<Step>& steps)> run;
    };
    const Case cases[] = {
        {"the open dialog", companyFiles,
         [&](QList<Step>& steps) {
             ModalSteps running(steps);
             EXPECT_TRUE(dialogs.chooseOpenFile({}, folder, {}, {}).isEmpty());
             EXPECT_TRUE(running.finished());
         }},
        {"the save dialog", companyFiles,
         [&](QList<Step>& steps) {
             ModalSteps running(steps);
             EXPECT_TRUE(dialogs.chooseSaveFile({}, folder, QStringLiteral("Copy.txt"), {}, {}).isEmpty());
             EXPECT_TRUE(running.finished());
         }},
        {"the folder chooser", {folder},
         [&](QList<Step>& steps) {
             ModalSteps running(steps);
             EXPECT_TRUE(dialogs.chooseFolder({}, home.path()).isEmpty());
             EXPECT_TRUE(running.finished());
         }},
        {"the print dialog's chooser", companyFiles,
         [&](QList<Step>& steps) {
             QPrinter printer;
             printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Report.pdf")));
             steps.prepend([](QWidget* top) {
                 if (!qobject_cast<QPrintDialog*>(top))
                     return false;
                 clickLater(buttonWithText(top, QStringLiteral("...")));
                 return true;
             });
             steps << cancelThe<QPrintDialog>();
             ModalSteps running(steps);
             EXPECT_FALSE(PrintDialogs::service().print(printer, nullptr));
             EXPECT_TRUE(running.finished());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        QList<Step> steps = pressEverywhere(c.targets);
        c.run(steps);
        EXPECT_TRUE(texts.isEmpty()) << "no question to answer Yes to: " << texts.join(u'|').toStdString();
        expectCompanyFilesKept();
    }
}

// The menu of a row offers neither Delete nor Rename, for the company's
// file as for any other.
TEST_F(FileDialogChooserTest, ARowsMenuOffersNeitherDeleteNorRename) {
    RealDialogs real(ui);
    QtUiService dialogs;
    const auto rightClick = [](const QString& target) -> Step {
        return [target](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            QAbstractItemView* view = dialog ? listedView(dialog, target) : nullptr;
            if (!view)
                return false;
            later([dialog, view, target] {
                auto* model = dialog->findChild<QFileSystemModel*>();
                const QPoint at = view->visualRect(model->index(target)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                // What the right button brings up.
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &menu);
            });
            return true;
        };
    };
    QStringList offered;  // "target: command" for each command the menu lets be chosen
    const auto lookAtMenu = [&offered](const QString& target) -> Step {
        return [&offered, target](QWidget* top) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (!menu)
                return false;
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->isEnabled())
                    offered << QFileInfo(target).fileName() + QStringLiteral(": ") + action->text().remove(u'&');
            later([menu] { menu->close(); });
            return true;
        };
    };
    QStringList texts;
    {
        QList<Step> steps;
        for (const QString& target : companyFiles + QStringList{other})
            steps << rightClick(target) << lookAtMenu(target);
        steps << answeringBoxes(texts, cancelThe<QFileDialog>());
        ModalSteps running(steps);
        EXPECT_TRUE(dialogs.chooseOpenFile({}, folder, {}, {}).isEmpty());
        EXPECT_TRUE(running.finished());
    }
    {
        ModalSteps running({rightClick(folder), lookAtMenu(folder), answeringBoxes(texts, cancelThe<QFileDialog>())});
        EXPECT_TRUE(dialogs.chooseSaveFile({}, home.path(), QStringLiteral("Copy.txt"), {}, {}).isEmpty());
        EXPECT_TRUE(running.finished());
    }
    for (const QString& command : offered)
        EXPECT_FALSE(command.endsWith(QStringLiteral(": Delete")) || command.endsWith(QStringLiteral(": Rename")))
            << command.toStdString();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
    expectCompanyFilesKept();
}

// Qt's New Folder needs a list it may change: a save dialog and the folder
// chooser have one of the program's own. It asks for the name, makes the
// folder (never over what is there) and goes into it, where the file or the
// folder is chosen next. The open dialog chooses what is there and has none.
TEST_F(FileDialogChooserTest, ASaveDialogAndTheFolderChooserMakeANewFolderOfTheirOwn) {
    RealDialogs real(ui);
    QtUiService dialogs;
    const auto pressNewFolder = [](QWidget* top) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (!dialog)
            return false;
        clickLater(buttonWithText(dialog, QStringLiteral("New Folder...")));
        return true;
    };
    const auto name = [](const QString& typed) -> Step {
        return [typed](QWidget* top) {
            auto* ask = qobject_cast<QInputDialog*>(top);
            if (!ask)
                return false;
            typeInto(ask->findChild<QLineEdit*>(), typed);
            later([ask] { QTest::keyClick(ask->findChild<QLineEdit*>(), Qt::Key_Return); });
            return true;
        };
    };
    QString shown;  // the folder the dialog lists after the new one was made
    const Step look = [this, &shown](QWidget* top) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        // The dialog is on top again a moment before the name's question has
        // returned and the dialog has gone into the new folder.
        if (!dialog || dialog->directory() == QDir(folder))
            return false;
        shown = dialog->directory().absolutePath();
        return true;
    };
    QStringList texts;
    {
        // "Other.txt" is there: refused, as is a name with a slash.
        ModalSteps steps({pressNewFolder, name(QStringLiteral("Other.txt")), answerBox(texts), pressNewFolder,
                          name(QStringLiteral("a/b")), answerBox(texts), pressNewFolder,
                          name(QStringLiteral("Reports")), look, chooseInFileDialog(QStringLiteral("Year.txt"))});
        EXPECT_EQ(dialogs.chooseSaveFile({}, folder, QStringLiteral("Copy.txt"), {}, {}),
                  QDir(folder).filePath(QStringLiteral("Reports/Year.txt")));
        EXPECT_TRUE(steps.finished());
        EXPECT_EQ(shown, QDir(folder).filePath(QStringLiteral("Reports")));
        EXPECT_EQ(texts, (QStringList{QStringLiteral("There is already a file or folder of that name here."),
                                      QStringLiteral("A folder's name cannot contain \"/\", nor be \".\" or \"..\".")}));
        EXPECT_TRUE(QFileInfo(other).isFile());
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("a"))));
    }
    {
        ModalSteps steps({pressNewFolder, name(QStringLiteral("Archive")), look, [](QWidget* top) {
                              auto* dialog = qobject_cast<QFileDialog*>(top);
                              if (!dialog)
                                  return false;
                              clickLater(acceptButton(dialog));
                              return true;
                          }});
        EXPECT_EQ(dialogs.chooseFolder({}, folder), QDir(folder).filePath(QStringLiteral("Archive")));
        EXPECT_TRUE(steps.finished());
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Archive"))).isDir());
    }
    {
        bool offered = true;
        ModalSteps steps({[&offered](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            if (!dialog)
                return false;
            offered = buttonWithText(dialog, QStringLiteral("New Folder...")) != nullptr;
            dialog->reject();
            return true;
        }});
        EXPECT_TRUE(dialogs.chooseOpenFile({}, folder, {}, {}).isEmpty());
        EXPECT_FALSE(offered);
    }
    expectCompanyFilesKept();
}

}  // namespace
