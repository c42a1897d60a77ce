#include "app/ui/QtUiService.h"

#include "app/FileTypes.h"
#include "settings/ui/WinProcessYears.h"
#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/ui/ChildDialog.h"
#include "controls/ui/NameOnlyFileIcons.h"
#include "controls/ui/PrintDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString filterFor(const QString& typeName, const QStringList& extensions) {
    return extensions.isEmpty() ? QString() : FileTypes::nameFilter(typeName, extensions);
}

// Message texts from the program use carriage returns for line breaks.
QString displayText(QString text) { return text.replace(QLatin1String("\r\n"), "\n").replace('\r', '\n'); }

// The program's message box, over the window in front, which may go while the
// box is up (ChildDialog).
class MessageBox : public ChildDialog<QMessageBox> {
public:
    MessageBox(const QString& text, const QString& explanation, QWidget* parent = dialogParent())
        : ChildDialog(parent) {
        (*this)->setTextFormat(Qt::PlainText);
        (*this)->setText(displayText(text));
        if (!explanation.isEmpty())
            (*this)->setInformativeText(displayText(explanation));
    }
    // The button pressed; null when the box went with its window.
    QAbstractButton* run() {
        exec();
        return isAlive() ? (*this)->clickedButton() : nullptr;
    }
};

void showMessage(QWidget* parent, const QString& text) {
    MessageBox box(text, {}, parent);
    box->setStandardButtons(QMessageBox::Ok);
    box.run();
}

}  // namespace

void QtUiService::message(const QString& text, const QString& explanation) {
    MessageBox box(text, explanation);
    box->setStandardButtons(QMessageBox::Ok);
    box.run();
}

int QtUiService::ask(const QString& text, const QString& explanation, const QStringList& buttons, int defaultIndex,
                     int cancelIndex) {
    MessageBox box(text, explanation);
    QList<QPushButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        const auto role = i == cancelIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        made << box->addButton(buttons[i], role);
    }
    if (defaultIndex >= 0 && defaultIndex < made.size())
        box->setDefaultButton(made[defaultIndex]);
    if (cancelIndex >= 0 && cancelIndex < made.size())
        box->setEscapeButton(made[cancelIndex]);
    const int chosen = made.indexOf(qobject_cast<QPushButton*>(box.run()));
    return chosen < 0 ? cancelIndex : chosen;
}

void QtUiService::beep() { QApplication::beep(); }

namespace {

// The program's own files by the names of their types: the desktop knows
// nothing of them, and their names say more than "unknown".
QString ownTypeName(const QString& fileName) {
    for (const FileType* own : FileTypes::all())
        if (!own->Name.isEmpty() && !own->Extensions.isEmpty() && own->accepts(fileName))
            return own->Name;
    return {};
}

// The folder of the last file (or the last folder) the user accepted in a
// dialog of the program.
QString& lastFolder() {
    static QString folder;
    return folder;
}

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// Where a dialog opens: the folder the caller names when it is there. A
// dialog given none opens where the user last accepted one, as Qt's own
// dialogs do, while that folder is still there. Else the user's Documents
// folder, or the home folder when there is none: never the root or the
// working folder, which Qt falls back to and where a newcomer would have to
// find the way home.
QString startFolder(const QString& asked) {
    if (isFolder(asked))
        return asked;
    if (asked.isEmpty() && isFolder(lastFolder()))
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

// Qt's file dialog as the program's chooser: it chooses a file and changes
// none. Its list is read-only (QFileDialog::ReadOnly), so Qt itself offers
// no Delete (by its menu or its own Delete key), no Rename and no drop onto
// a folder; nothing is dragged out of it either, where another program would
// move what it was given. A file it names to be saved is refused when it is
// one of the open company's files (replaced, it would be gone from under its
// connection). A save dialog and the folder chooser get a New Folder of the
// program's own, Qt's needing a list it may change.
class GatedFileDialog : public QFileDialog {
public:
    GatedFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        : QFileDialog(parent, caption, folder, filter) {}

    // Called once the dialog's own widgets exist.
    void makeReadOnly() {
        setOption(QFileDialog::ReadOnly);
        for (auto* view : findChildren<QAbstractItemView*>())
            view->setDragDropMode(QAbstractItemView::NoDragDrop);
    }

    // Called once the mode is set: a dialog that may name what is not there
    // yet (a file to save, a folder to choose) can make a folder to put it in.
    void offerNewFolder() {
        if (acceptMode() != AcceptSave && fileMode() != Directory)
            return;
        // Qt's own button stays disabled over a read-only list.
        if (auto* own = findChild<QWidget*>(QStringLiteral("newFolderButton")))
            own->hide();
        auto* buttons = findChild<QDialogButtonBox*>();
        if (!buttons)
            return;
        QPushButton* button = buttons->addButton(localizations::getlocalstring(QStringLiteral("New Folder...")),
                                                 QDialogButtonBox::ActionRole);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { makeFolder(); });
    }

    // A file of one of the program's types is saved under a name that ends
    // in one of the type's extensions: a name typed with another suffix
    // ("Notes.txt") gets the first, here, before the dialog asks whether to
    // replace a file, so the question and the file written name the same
    // file. Qt's default suffix covers only a name without any suffix.
    void requireExtensions(const QStringList& extensions) { requiredExtensions_ = extensions; }

    void accept() override {
        if (acceptMode() != AcceptSave || selectedFiles().isEmpty()) {
            QFileDialog::accept();
            return;
        }
        // The company's file is refused by the name typed as by the name
        // saved: a user who picks it means to write over it.
        if (refusedAsCompanyFile(selectedFiles().first()))
            return;
        const QFileInfo named(selectedFiles().first());
        const bool carriesOne = std::any_of(requiredExtensions_.cbegin(), requiredExtensions_.cend(),
                                            [&named](const QString& extension) {
                                                return named.suffix().compare(extension, Qt::CaseInsensitive) == 0;
                                            });
        if (!requiredExtensions_.isEmpty() && !named.isDir() && !carriesOne) {
            // Into the name field itself: selectFile leaves a field that has
            // the focus as typed.
            auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                return;
            const QString name = named.fileName() + QLatin1Char('.') + requiredExtensions_.first();
            field->setText(named.absolutePath() == directory().absolutePath() ? name
                                                                            : QDir(named.absolutePath()).filePath(name));
            if (selectedFiles().isEmpty() || refusedAsCompanyFile(selectedFiles().first()))
                return;
        }
        QFileDialog::accept();
    }

private:
    QStringList requiredExtensions_;

    bool refusedAsCompanyFile(const QString& path) {
        if (!OpenCompany::instance().isCompanyFile(path))
            return false;
        showMessage(this,
                    localizations::getlocalstring(QStringLiteral("The company file that is open can't be replaced.")));
        return true;
    }

    // Asks for the new folder's name, makes it in the folder in sight and
    // goes into it, where the file or folder is chosen next. Nothing that is
    // there is ever replaced.
    void makeFolder() {
        const QDir here = directory();
        const QString proposed = localizations::getlocalstring(QStringLiteral("New Folder"));
        QString free = proposed;
        for (int n = 2; here.exists(free); ++n)
            free = proposed + QLatin1Char(' ') + QString::number(n);
        ChildDialog<QInputDialog> ask(this);
        ask->setWindowTitle(localizations::getlocalstring(QStringLiteral("New Folder")));
        ask->setLabelText(localizations::getlocalstring(QStringLiteral("Name of the new folder:")));
        ask->setTextValue(free);
        if (!ask.exec())
            return;
        const QString name = ask->textValue().trimmed();
        if (name.isEmpty())
            return;
        QString refusal;
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            refusal = QStringLiteral("A folder's name cannot contain \"/\", nor be \".\" or \"..\".");
        else if (QFileInfo::exists(here.filePath(name)) || QFileInfo(here.filePath(name)).isSymLink())
            refusal = QStringLiteral("There is already a file or folder of that name here.");
        else if (!here.mkdir(name))
            refusal = QStringLiteral("The folder could not be made here.");
        if (!refusal.isEmpty()) {
            showMessage(this, localizations::getlocalstring(refusal));
            return;
        }
        setDirectory(here.filePath(name));
    }
};

// Every file and folder dialog of the program: Qt's own dialog, never a
// desktop's native one (which runs inside the program and reads the files it
// lists), with the name-only type provider. The dialog is a child of the
// window in front and goes with it if that window goes while it is up.
class ProgramFileDialog {
    // Declared before the dialog, so it outlives it: the dialog's listing
    // thread asks it until the dialog is gone.
    NameOnlyFileIcons icons_{ownTypeName};
    ChildDialog<GatedFileDialog> made_;

public:
    GatedFileDialog& dialog;

    ProgramFileDialog(const QString& caption, const QString& filter)
        // Made on the root folder: the dialog starts listing the folder it is
        // made with before the provider below is in place, and the remembered
        // folder could be the company's. The folder asked for comes after.
        : made_(dialogParent(), caption, QDir::rootPath(), filter), dialog(*made_) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&icons_);
        dialog.makeReadOnly();
        // Size, type and date are shown whole, as in every list of the
        // program; the name takes the room they leave. Only the rows in
        // sight are measured, so a large folder costs nothing more.
        if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = details->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(QHeaderView::ResizeToContents);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    }
    // A proposed name is proposed in the folder the dialog opens in.
    void startIn(const QString& folder, const QString& name = {}) {
        dialog.setDirectory(startFolder(folder));
        if (!name.isEmpty())
            dialog.selectFile(name);
    }
    // The chosen path; empty when cancelled, or gone with its window.
    QString run() {
        dialog.offerNewFolder();
        if (!made_.exec() || dialog.selectedFiles().isEmpty())
            return {};
        // The folder of what was chosen, not the one in sight: a name typed
        // with a folder of its own is saved there.
        const QString chosen = dialog.selectedFiles().first();
        lastFolder() = dialog.fileMode() == QFileDialog::Directory ? chosen : QFileInfo(chosen).absolutePath();
        return chosen;
    }
};

}  // namespace

QString QtUiService::chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                                   const QStringList& extensions) {
    ProgramFileDialog chooser(caption, filterFor(typeName, extensions));
    chooser.dialog.setFileMode(QFileDialog::ExistingFile);
    chooser.startIn(folder);
    return chooser.run();
}

QString QtUiService::chooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& typeName, const QStringList& extensions, bool askToReplace) {
    ProgramFileDialog chooser(caption, filterFor(typeName, extensions));
    chooser.dialog.setAcceptMode(QFileDialog::AcceptSave);
    chooser.dialog.setOption(QFileDialog::DontConfirmOverwrite, !askToReplace);
    // A name typed without the type's extension gets it before the dialog
    // asks whether to replace a file of that name.
    if (!extensions.isEmpty()) {
        chooser.dialog.setDefaultSuffix(extensions.first());
        chooser.dialog.requireExtensions(extensions);
    }
    // A proposed name may carry a folder of its own.
    const QFileInfo proposed(proposedName);
    if (!proposedName.isEmpty() && proposed.isAbsolute())
        chooser.startIn(proposed.absolutePath(), proposed.fileName());
    else
        chooser.startIn(folder, proposedName);
    return chooser.run();
}

namespace {

// The program's waiting window, shown over the work on the main thread.
void showWaitingWindow(const QString& caption, const QString& label, bool cancellable) {
    // A window closed a moment ago is still waiting to be deleted: shown
    // again, it would go with that deletion.
    if (WinProcessYears* closed = WinProcessYears::existing(); closed && !closed->isVisible())
        delete closed;
    WinProcessYears* window = WinProcessYears::instance();
    window->setWindowTitle(caption);
    if (!label.isEmpty())
        window->Label1->setText(label);
    window->offerCancel(cancellable);
    // Work on the main thread runs under it: nothing else may start.
    window->setWindowModality(Qt::ApplicationModal);
    window->showNow();
}

}  // namespace

void QtUiService::showProgress(const QString& caption, const QString& label) {
    showWaitingWindow(caption, label, false);
}

void QtUiService::showCancellableProgress(const QString& caption, const QString& label) {
    showWaitingWindow(caption, label, true);
}

bool QtUiService::progressCancelled() {
    if (!WinProcessYears::existing())
        return false;
    // Work asks often; letting the window take its events every tenth of a
    // second is enough for the press to be seen and costs the work nothing.
    static QElapsedTimer lastLook;
    if (!lastLook.isValid() || lastLook.hasExpired(100)) {
        lastLook.start();
        QApplication::processEvents();
    }
    // The events may have closed the window.
    const WinProcessYears* window = WinProcessYears::existing();
    return window && window->isVisible() && window->cancelPressed();
}

void QtUiService::hideProgress() {
    if (WinProcessYears* window = WinProcessYears::existing())
        window->close();
}

QColor QtUiService::chooseColor(const QColor& initial, const QString& prompt) {
    ChildDialog<QColorDialog> dialog(initial, dialogParent());
    if (!prompt.isEmpty())
        dialog->setWindowTitle(prompt);
    return dialog.exec() ? dialog->selectedColor() : QColor();
}

QString QtUiService::chooseFolder(const QString& caption, const QString& folder) {
    ProgramFileDialog chooser(caption, QString());
    chooser.dialog.setFileMode(QFileDialog::Directory);
    chooser.dialog.setOption(QFileDialog::ShowDirsOnly);
    chooser.startIn(folder);
    return chooser.run();
}

QPagedPaintDevice* QtUiService::choosePrinter() {
    QPrinter* printer = PrintDialogs::sharedPageSetup();
    if (!printer)
        return nullptr;
    return PrintDialogs::service().print(*printer, nullptr) ? printer : nullptr;
}
