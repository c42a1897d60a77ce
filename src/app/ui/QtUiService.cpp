#include "app/ui/QtUiService.h"

#include "app/FileTypes.h"
#include "settings/ui/WinProcessYears.h"
#include "base/AppServices.h"
#include "controls/ui/PrintDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString filterFor(const QString& typeName, const QStringList& extensions) {
    return extensions.isEmpty() ? QString() : FileTypes::nameFilter(typeName, extensions);
}

// Message texts from the program use carriage returns for line breaks.
QString displayText(QString text) { return text.replace(QLatin1String("\r\n"), "\n").replace('\r', '\n'); }

}  // namespace

void QtUiService::message(const QString& text, const QString& explanation) {
    QMessageBox box(dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    if (!explanation.isEmpty())
        box.setInformativeText(displayText(explanation));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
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

QString QtUiService::chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                                   const QStringList& extensions) {
    return QFileDialog::getOpenFileName(dialogParent(), caption, folder, filterFor(typeName, extensions));
}

QString QtUiService::chooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& typeName, const QStringList& extensions) {
    const QString start = folder.isEmpty() ? proposedName : QDir(folder).filePath(proposedName);
    QFileDialog dialog(dialogParent(), caption, start, filterFor(typeName, extensions));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without the type's extension gets it before the dialog
    // asks whether to replace a file of that name.
    if (!extensions.isEmpty())
        dialog.setDefaultSuffix(extensions.first());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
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
    return QFileDialog::getExistingDirectory(dialogParent(), caption, folder);
}

QPagedPaintDevice* QtUiService::choosePrinter() {
    QPrinter* printer = PrintDialogs::sharedPageSetup();
    if (!printer)
        return nullptr;
    return PrintDialogs::service().print(*printer, nullptr) ? printer : nullptr;
}
