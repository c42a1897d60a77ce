#include "app/ui/QtUiService.h"

#include "app/FileTypes.h"
#include "settings/ui/WinProcessYears.h"
#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/ui/NameOnlyFileIcons.h"
#include "controls/ui/PrintDialogs.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString filterFor(const QString& typeName, const QStringList& extensions) {
    return extensions.isEmpty() ? QString() : FileTypes::nameFilter(typeName, extensions);
}

// Message texts from the program use carriage returns for line breaks.
QString displayText(QString text) { return text.replace(QLatin1String("\r\n"), "\n").replace('\r', '\n'); }

void showMessage(QWidget* parent, const QString& text, const QString& explanation = {}) {
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    if (!explanation.isEmpty())
        box.setInformativeText(displayText(explanation));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void QtUiService::message(const QString& text, const QString& explanation) {
    showMessage(dialogParent(), text, explanation);
}

int QtUiService::ask(const QString& text, const QString& explanation, const QStringList& buttons, int defaultIndex,
                     int cancelIndex) {
    QMessageBox box(dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    if (!explanation.isEmpty())
        box.setInformativeText(displayText(explanation));
    QList<QPushButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        const auto role = i == cancelIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        made << box.addButton(buttons[i], role);
    }
    if (defaultIndex >= 0 && defaultIndex < made.size())
        box.setDefaultButton(made[defaultIndex]);
    if (cancelIndex >= 0 && cancelIndex < made.size())
        box.setEscapeButton(made[cancelIndex]);
    box.exec();
    const int chosen = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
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

// Where a dialog opens when the caller names no folder: the folder of the
// last one the user accepted, as Qt's own dialogs do.
QString& lastFolder() {
    static QString folder;
    return folder;
}

// Qt's file dialog, kept from the open company's files wherever it may act
// on a file: a file to save never names one of them (replaced, it would be
// gone from under its connection), and the dialog's own Delete and Rename,
// and its moving of what is dragged onto a folder of its list, never reach
// one, nor a folder that holds one. The rest of the folder is the user's to
// tidy as before.
class GatedFileDialog : public QFileDialog {
public:
    GatedFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        : QFileDialog(parent, caption, folder, filter) {}

    // Called once the dialog's own widgets exist.
    void gateFileCommands() {
        // A name is edited only where the menu's Rename, checked below, or a
        // new folder starts it; F2 would start it unchecked.
        for (const char* name : {"listView", "treeView"})
            if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
                view->setEditTriggers(QAbstractItemView::NoEditTriggers);
                view->viewport()->installEventFilter(this);
            }
        gate("qt_rename_action", "_q_renameCurrent");
        gate("qt_delete_action", "_q_deleteCurrent");
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && !chosen.isEmpty() &&
            OpenCompany::instance().isCompanyFile(chosen.first())) {
            showMessage(this, localizations::getlocalstring(
                                  QStringLiteral("The company file that is open can't be replaced.")));
            return;
        }
        QFileDialog::accept();
    }

protected:
    // A drag that carries one of them finds no place to drop in the list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const CompanyFiles company = OpenCompany::instance().companyFiles();
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile() && holdsCompanyFile(company, url.toLocalFile())) {
                    drop->ignore();
                    return true;
                }
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    static bool holdsCompanyFile(const CompanyFiles& company, const QString& path) {
        return company.contains(path) || company.insideFolder(path);
    }

    // The action's own command runs only when what it acts on holds none of
    // the company's files.
    void gate(const char* actionName, const char* command) {
        QAction* action = findChild<QAction*>(QLatin1String(actionName));
        if (!action)
            return;
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this, command] {
            if (actsOnCompany()) {
                showMessage(this, localizations::getlocalstring(
                                      QStringLiteral("The company file that is open can't be deleted or renamed.")));
                return;
            }
            QMetaObject::invokeMethod(this, command);
        });
    }

    bool actsOnCompany() const {
        const auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!list || !list->selectionModel())
            return false;
        QModelIndexList acted = list->selectionModel()->selectedRows();
        acted << list->currentIndex();
        const CompanyFiles company = OpenCompany::instance().companyFiles();
        for (const QModelIndex& index : acted) {
            if (holdsCompanyFile(company, index.data(QFileSystemModel::FilePathRole).toString()))
                return true;
        }
        return false;
    }
};

// Every file and folder dialog of the program: Qt's own dialog, never a
// desktop's native one (which runs inside the program and reads the files it
// lists), with the name-only type provider.
class ProgramFileDialog {
    // Declared before the dialog, so it outlives it: the dialog's listing
    // thread asks it until the dialog is gone.
    NameOnlyFileIcons icons_{ownTypeName};

public:
    GatedFileDialog dialog;

    ProgramFileDialog(const QString& caption, const QString& filter)
        // Made on the root folder: the dialog starts listing the folder it is
        // made with before the provider below is in place, and the remembered
        // folder could be the company's. The folder asked for comes after.
        : dialog(dialogParent(), caption, QDir::rootPath(), filter) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&icons_);
        dialog.gateFileCommands();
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
    void startIn(const QString& folder, const QString& name = {}) {
        const QString remembered = lastFolder().isEmpty() ? QDir::currentPath() : lastFolder();
        dialog.setDirectory(folder.isEmpty() ? remembered : folder);
        if (!name.isEmpty())
            dialog.selectFile(name);
    }
    // The chosen path; empty when cancelled.
    QString run() {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        lastFolder() = dialog.directory().absolutePath();
        return dialog.selectedFiles().first();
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
    if (!extensions.isEmpty())
        chooser.dialog.setDefaultSuffix(extensions.first());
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
    return QColorDialog::getColor(initial, dialogParent(), prompt);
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
