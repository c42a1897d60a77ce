#include "AppFakes.h"

#include "app/FileTypes.h"
#include "app/ui/QtUiService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The program's file dialogs on a home folder of the test's own, with and
// without a Documents folder in it.
class FileDialogFolderTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        FileTypes::_Initialize();
    }

    // What the dialog showed as it opened: the folder it lists and, for a
    // save dialog, the file it proposes. It is then cancelled, or accepted
    // with `accept` chosen in it.
    struct Seen {
        QString folder;
        QString proposed;
    };
    Seen look(const std::function<QString()>& run, const QString& accept = {}) {
        Seen seen;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            seen.folder = dialog->directory().absolutePath();
            if (dialog->acceptMode() == QFileDialog::AcceptSave && !dialog->selectedFiles().isEmpty())
                seen.proposed = dialog->selectedFiles().first();
            if (accept.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(accept);
            static_cast<QDialog*>(dialog)->accept();  // as its accept button does
        });
        const QString chosen = run();
        EXPECT_TRUE(shown) << "no file dialog came";
        EXPECT_EQ(chosen, accept);
        return seen;
    }

    QtUiService dialogs;
};

TEST_F(FileDialogFolderTest, AMissingOrUnsetFolderOpensInDocumentsOrHomeNeverTheRootOrTheWorkingFolder) {
    const QString home = QDir(this->home.path()).canonicalPath();
    const QString gone = QDir(home).filePath(QStringLiteral("Gone"));
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    // The folder of the file last accepted is where a dialog given none opens,
    // while it is there.
    const QString kept = QDir(home).filePath(QStringLiteral("Kept"));
    ASSERT_TRUE(QDir().mkpath(kept));
    QFile book(QDir(kept).filePath(QStringLiteral("book.csv")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.close();
    look([&] { return dialogs.chooseOpenFile({}, kept, {}, {}); }, book.fileName());
    EXPECT_EQ(look([&] { return dialogs.chooseOpenFile({}, {}, {}, {}); }).folder.toStdString(), kept.toStdString());
    ASSERT_TRUE(QDir(kept).removeRecursively());

    struct Case {
        const char* name;
        std::function<QString()> run;
        const char* proposed;  // the name a save dialog proposes in the folder
    };
    const Case cases[] = {
        {"open, no folder", [&] { return dialogs.chooseOpenFile({}, {}, {}, {}); }, nullptr},
        {"open, a missing folder", [&] { return dialogs.chooseOpenFile({}, gone, {}, {}); }, nullptr},
        {"new company: Documents asked for", [&] {
             return dialogs.chooseSaveFile({}, documents, QStringLiteral("New Tallymoor Company.rudo"),
                                           QStringLiteral("Company"), {QStringLiteral("rudo")});
         },
         "New Tallymoor Company.rudo"},
        {"backup: no folder", [&] {
             return dialogs.chooseSaveFile({}, {}, QStringLiteral("Shop Backup.rudob"), {}, {QStringLiteral("rudob")});
         },
         "Shop Backup.rudob"},
        {"save: a name in a missing folder", [&] {
             return dialogs.chooseSaveFile({}, {}, QDir(gone).filePath(QStringLiteral("Ledger.txt")), {}, {});
         },
         "Ledger.txt"},
        {"folder, a missing one", [&] { return dialogs.chooseFolder({}, gone); }, nullptr},
    };
    for (const bool withDocuments : {false, true}) {
        if (withDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        const QString expected = withDocuments ? documents : home;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withDocuments ? ", with Documents" : ", without Documents"));
            const Seen seen = look(c.run);
            EXPECT_EQ(seen.folder.toStdString(), expected.toStdString());
            if (c.proposed) {
                EXPECT_EQ(seen.proposed.toStdString(), QDir(expected).filePath(QString::fromUtf8(c.proposed)).toStdString());
            }
        }
    }
}

// An Open dialog takes a typed name whole, quotes and all, as a save dialog
// does; a typed name that is not there is told and opens nothing.
TEST_F(FileDialogFolderTest, AnOpenDialogTakesATypedNameWithQuotesWhole) {
    const QString folder = QDir(home.path()).canonicalPath();
    const struct {
        QString typed;
        bool there;
    } cases[] = {{QStringLiteral("Savings \"Joint\" 2024.csv"), true},
                 {QStringLiteral("\"Quoted\".csv"), true},
                 {QStringLiteral("Petty \"cash.csv"), true},
                 {QStringLiteral("No \"such\" file.csv"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString path = QDir(folder).filePath(c.typed);
        if (c.there) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        bool told = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, c.typed);
            QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            // Whatever the press tells is seen and dismissed; this dialog,
            // still up after it, is cancelled.
            QTimer::singleShot(0, [&told, shown = QPointer<QFileDialog>(dialog)] {
                if (!shown)
                    return;
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    told = true;
                    box->accept();
                }
                QTimer::singleShot(0, [shown] {
                    if (shown && shown->isVisible())
                        shown->reject();
                });
            });
            EXPECT_TRUE(open->isEnabled());
            QTest::mouseClick(open, Qt::LeftButton);
        });
        const QString chosen = dialogs.chooseOpenFile({}, folder, {}, {});
        // The checks left queued find their dialog gone.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(chosen, c.there ? path : QString());
        EXPECT_EQ(told, !c.there);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
