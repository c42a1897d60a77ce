#include "controls/ui/PrintDialogs.h"

#include "base/AppServices.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/ChildDialog.h"
#include "controls/ui/NameOnlyFileIcons.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>

namespace {

bool writesOverCompanyFile(const QString& output) { return OpenCompany::instance().isCompanyFile(output); }

void refuseCompanyFile() {
    Ui::service().message(
        localizations::getlocalstring(QStringLiteral("The company file that is open can't be replaced.")));
}

// Qt's print dialog reaches the files of the folders it shows three ways,
// each of which would drop the locks on the company's file in the company's
// folder: on Linux closing any handle of a file drops every lock the process
// holds on it.
// - Its output file field completes what is typed from a list of the folders
//   typed (the home folder to begin with), named by a provider that reads
//   every file: the list is given the name-only provider before the dialog
//   runs, while what it found waits to be named. The list only completes: it
//   is kept read-only, as the program's file dialogs are.
// - Its "..." opens Qt's standard file dialog, made on the folder of the
//   file named and naming what it lists at once: it opens the program's own
//   chooser instead.
// - Confirmed, it opens the output file to see that it can be written: the
//   company's files are refused first, and the dialog stays open.
// The widgets are those of Qt's print dialog on Linux; false when one is
// missing.
bool keepFromCompanyFiles(QPrintDialog& dialog, NameOnlyFileIcons& icons) {
    for (QFileSystemModel* listing : dialog.findChildren<QFileSystemModel*>()) {
        listing->setIconProvider(&icons);
        listing->setReadOnly(true);
    }
    auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!browse || !name || !printers || !buttons)
        return false;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog,
                     [name = QPointer<QLineEdit>(name), printers = QPointer<QComboBox>(printers)] {
        // The print dialog asks whether to replace the file when it is confirmed.
        const QString chosen = Ui::service().chooseSaveFile(QPrintDialog::tr("Print To File ..."), QString(),
                                                            name->text(), QString(), {}, false);
        // The print dialog may have gone with its window meanwhile.
        if (chosen.isEmpty() || !name || !printers)
            return;
        name->setText(chosen);
        // The file printer is the last one, as the dialog itself has it.
        printers->setCurrentIndex(printers->count() - 1);
    });
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, name] {
        // The field counts only while the file printer is chosen.
        if (name->isEnabled() && writesOverCompanyFile(name->text())) {
            refuseCompanyFile();
            return;
        }
        QMetaObject::invokeMethod(&dialog, "_q_checkFields");
    });
    return true;
}

class SystemPrintDialogs : public PrintDialogService {
public:
    bool print(QPrinter& printer, QWidget* parent) override {
        // Made first: the dialog's lists ask it until they go with the dialog.
        NameOnlyFileIcons icons;
        // Over the window that asked, which gets the keys back once it closes.
        ChildDialog<QPrintDialog> dialog(&printer, parent ? parent : AskingWindow::current());
        if (!keepFromCompanyFiles(*dialog, icons))
            qCWarning(lcControls) << "The print dialog's output file widgets were not found: it reaches the "
                                     "files it lists as Qt does";
        if (!dialog.exec())
            return false;
        // The printout itself never writes over them.
        if (printer.outputFormat() == QPrinter::PdfFormat && writesOverCompanyFile(printer.outputFileName())) {
            refuseCompanyFile();
            return false;
        }
        return true;
    }
    bool pageSetup(QPrinter& printer, QWidget* parent) override {
        ChildDialog<QPageSetupDialog> dialog(&printer, parent ? parent : AskingWindow::current());
        return dialog.exec();
    }
};

SystemPrintDialogs systemDialogs;
PrintDialogService* installed = nullptr;
}  // namespace

namespace PrintDialogs {
PrintDialogService& service() { return installed ? *installed : systemDialogs; }
void install(PrintDialogService* service) { installed = service; }
std::function<QPrinter*()>& globalPageSetup() {
    static std::function<QPrinter*()> setup;
    return setup;
}
QPrinter* sharedPageSetup() {
    const auto& setup = globalPageSetup();
    if (!setup)
        return nullptr;
    if (!setup() && AppServices::instance().NewPageSetup)
        AppServices::instance().NewPageSetup();
    return setup();
}
}  // namespace PrintDialogs
