#include "app/ui/QtUiService.h"

#include "app/FileTypes.h"
#include "settings/ui/WinProcessYears.h"
#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/ChildDialog.h"
#include "controls/ui/NameOnlyFileIcons.h"
#include "controls/ui/PrintDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <limits>

namespace {

QWidget* dialogParent() { return AskingWindow::current(); }

QString filterFor(const QString& typeName, const QStringList& extensions) {
    return extensions.isEmpty() ? QString() : FileTypes::nameFilter(typeName, extensions);
}

// Message texts from the program use carriage returns for line breaks.
QString displayText(QString text) { return text.replace(QLatin1String("\r\n"), "\n").replace('\r', '\n'); }

// The height a text takes in a message box's label of the given width: Qt
// wraps a message at word boundaries, and anywhere in a word too long for
// the box.
int wrappedHeight(const QFontMetrics& metrics, int width, const QString& text) {
    if (text.isEmpty())
        return 0;
    return metrics.boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
                                Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
}

// The text shortened in its middle to the height, its start and its end kept:
// a question's subject and the question itself both stay in sight.
QString shortenedTo(const QFontMetrics& metrics, int width, int height, const QString& text) {
    if (wrappedHeight(metrics, width, text) <= height)
        return text;
    const QString gap = QStringLiteral(" \u2026 ");
    const auto shortened = [&](qsizetype keep) { return text.left(keep) + gap + text.right(keep); };
    qsizetype fits = 0;
    qsizetype tooLong = text.size() / 2;
    while (tooLong - fits > 1) {
        const qsizetype keep = (fits + tooLong) / 2;
        (wrappedHeight(metrics, width, shortened(keep)) <= height ? fits : tooLong) = keep;
    }
    // A character is never split in two halves of a pair.
    const qsizetype head = fits > 0 && text.at(fits - 1).isHighSurrogate() ? fits - 1 : fits;
    const qsizetype tail = fits > 0 && text.at(text.size() - fits).isLowSurrogate() ? fits - 1 : fits;
    return text.left(head) + gap + text.right(tail);
}

// The text with a break allowed every so often inside a run without blanks:
// a message box's label is as wide as its longest word, past the screen, and
// cuts what does not fit.
QString breakableText(const QString& text) {
    constexpr int kLongestRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun && !c.isLowSurrogate() && !c.isMark()) {
            out += QChar(0x200B);  // zero width space
            run = 1;
        }
        out += c;
    }
    return out;
}

// The program's message box, over the window in front, which may go while the
// box is up (ChildDialog).
class MessageBox : public ChildDialog<QMessageBox> {
public:
    MessageBox(const QString& text, const QString& explanation, QWidget* parent = dialogParent())
        : ChildDialog(parent) {
        (*this)->setTextFormat(Qt::PlainText);
        fitToScreen(breakableText(displayText(text)),
                    explanation.isEmpty() ? QString() : breakableText(displayText(explanation)));
    }

private:
    // A message box grows with its text, past the bottom of the screen and
    // its buttons with it. A text too tall for the screen is shortened in the
    // box, and the whole of it is under Show Details, where it scrolls.
    void fitToScreen(const QString& text, const QString& explanation) {
        QMessageBox& box = **this;
        const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        // The width Qt wraps a long message at (at most 500), less the icon
        // and the margins: measured a little narrow, the text a little tall.
        const int boxWidth = room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000);
        const int width = std::max(100, std::min(boxWidth, 500) - 80);
        // The frame, the buttons, the margins and the details when shown.
        const int height = std::max(60, room.height() - 330);
        const QFontMetrics metrics(box.font());
        const int textHeight = wrappedHeight(metrics, width, text);
        const int explanationHeight = wrappedHeight(metrics, width, explanation);
        if (textHeight + explanationHeight <= height) {
            box.setText(text);
            box.setInformativeText(explanation);
            return;
        }
        const int forText = std::min(textHeight, std::max(height / 2, height - explanationHeight));
        box.setText(shortenedTo(metrics, width, forText, text));
        box.setInformativeText(shortenedTo(metrics, width, height - forText, explanation));
        const QString whole = explanation.isEmpty() ? text : text + QStringLiteral("\n\n") + explanation;
        box.setDetailedText(QString(whole).remove(QChar(0x200B)));
    }

public:
    // The button pressed; null when the box went with its window.
    QAbstractButton* run() {
        exec();
        return isAlive() ? (*this)->clickedButton() : nullptr;
    }
};

// A refusal of what was typed in a dialog of the program (a file's name):
// the field gets the keys back with its text selected.
void refuseIn(QWidget* parent, const QString& text) {
    const std::function<void()> keysBack = AskingWindow::keepKeys(true);
    MessageBox box(text, {}, parent);
    box->setStandardButtons(QMessageBox::Ok);
    box.run();
    keysBack();
}

}  // namespace

void QtUiService::message(const QString& text, const QString& explanation) {
    const Ui::KeysKept kept;
    MessageBox box(text, explanation);
    box->setStandardButtons(QMessageBox::Ok);
    box.run();
}

int QtUiService::ask(const QString& text, const QString& explanation, const QStringList& buttons, int defaultIndex,
                     int cancelIndex) {
    const Ui::KeysKept kept;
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

// The longest file name, in bytes, the file systems of Linux take.
constexpr qsizetype kLongestFileName = 255;

bool tooLongForAFile(const QString& name) { return QFile::encodeName(name).size() > kLongestFileName; }

// A proposed name made of a record's name (an account of 3,000 characters)
// shortened in its middle until a file can have it; its start and its end,
// where the extension is, kept.
QString fittedFileName(const QString& name) {
    if (!tooLongForAFile(name))
        return name;
    const QString gap = QStringLiteral("\u2026");
    const auto shortened = [&](qsizetype keep) {
        qsizetype head = keep, tail = keep;
        if (head > 0 && name.at(head - 1).isHighSurrogate())
            --head;
        if (tail > 0 && name.at(name.size() - tail).isLowSurrogate())
            --tail;
        return name.left(head) + gap + name.right(tail);
    };
    qsizetype fits = 0, tooLong = name.size() / 2;
    while (tooLong - fits > 1) {
        const qsizetype keep = (fits + tooLong) / 2;
        (tooLongForAFile(shortened(keep)) ? tooLong : fits) = keep;
    }
    return shortened(fits);
}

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

    // Qt reads a name holding quotes as a list of quoted names and keeps the
    // first one (`Savings "Joint" 2024` saves "Joint", and opens a file
    // "Joint" that is not there). Every dialog of the program names one
    // file, so its Save or Open button takes such a text whole.
    void takeQuotedNamesWhole() {
        QLineEdit* field = nameField();
        if (!field)
            return;
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            // Qt may have disabled the button for the names it read.
            if (QPushButton* button = acceptButton(); button && text.contains(QLatin1Char('"')))
                button->setEnabled(!text.trimmed().isEmpty());
        });
    }

    // What the dialog chose: the whole name typed when Qt would have read it
    // as a list.
    QString chosenFile() const { return wholeName_.isEmpty() ? selectedFiles().value(0) : wholeName_; }

    void accept() override {
        // Qt's own dialog does nothing at all for a name too long for a file.
        if (acceptMode() == AcceptSave && nameField() && tooLongForAFile(QFileInfo(nameField()->text()).fileName())) {
            refuseIn(this, localizations::getlocalstring(
                               QStringLiteral("This name is too long for a file. Please choose a shorter one.")));
            return;
        }
        if (fileMode() != Directory && nameField() && nameField()->text().contains(QLatin1Char('"'))) {
            acceptWholeName(nameField()->text());
            return;
        }
        if (acceptMode() != AcceptSave || selectedFiles().isEmpty()) {
            QFileDialog::accept();
            return;
        }
        // The company's file is refused by the name typed as by the name
        // saved: a user who picks it means to write over it.
        if (refusedAsCompanyFile(selectedFiles().first()))
            return;
        const QFileInfo named(selectedFiles().first());
        if (!requiredExtensions_.isEmpty() && !named.isDir() && !carriesRequiredExtension(named)) {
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
    QString wholeName_;

    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QPushButton* acceptButton() const {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons)
            return nullptr;
        return buttons->button(acceptMode() == AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    }

    bool carriesRequiredExtension(const QFileInfo& named) const {
        return std::any_of(requiredExtensions_.cbegin(), requiredExtensions_.cend(),
                           [&named](const QString& extension) {
                               return named.suffix().compare(extension, Qt::CaseInsensitive) == 0;
                           });
    }

    // The steps of Qt's own accept for one file, on the name as typed.
    void acceptWholeName(const QString& typed) {
        if (typed.trimmed().isEmpty())
            return;
        QString path = QDir::isAbsolutePath(typed) ? typed : directory().filePath(typed);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            nameField()->clear();
            return;
        }
        if (acceptMode() != AcceptSave) {
            // As Qt's own dialog tells of a file that is not there.
            if (!QFileInfo(path).isFile()) {
                refuseIn(this, QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                   .arg(QFileInfo(path).fileName()));
                return;
            }
            wholeName_ = path;
            QDialog::accept();
            return;
        }
        const QFileInfo named(path);
        if (!requiredExtensions_.isEmpty() && !carriesRequiredExtension(named))
            path += QLatin1Char('.') + requiredExtensions_.first();
        else if (named.suffix().isEmpty() && !defaultSuffix().isEmpty())
            path += QLatin1Char('.') + defaultSuffix();
        if (refusedAsCompanyFile(path))
            return;
        if (QFileInfo::exists(path) && !testOption(DontConfirmOverwrite)) {
            MessageBox ask(QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                               .arg(QFileInfo(path).fileName()),
                           {}, this);
            ask->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            ask->setDefaultButton(QMessageBox::No);
            ask->setIcon(QMessageBox::Warning);
            QAbstractButton* pressed = ask.run();
            if (!pressed || pressed != ask->button(QMessageBox::Yes))
                return;
        }
        wholeName_ = path;
        QDialog::accept();
    }

    bool refusedAsCompanyFile(const QString& path) {
        if (!OpenCompany::instance().isCompanyFile(path))
            return false;
        refuseIn(this,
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
            refuseIn(this, localizations::getlocalstring(refusal));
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
        if (!made_.exec() || dialog.chosenFile().isEmpty())
            return {};
        // The folder of what was chosen, not the one in sight: a name typed
        // with a folder of its own is saved there.
        const QString chosen = dialog.chosenFile();
        lastFolder() = dialog.fileMode() == QFileDialog::Directory ? chosen : QFileInfo(chosen).absolutePath();
        return chosen;
    }
};

}  // namespace

QString QtUiService::chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                                   const QStringList& extensions) {
    ProgramFileDialog chooser(caption, filterFor(typeName, extensions));
    chooser.dialog.setFileMode(QFileDialog::ExistingFile);
    chooser.dialog.takeQuotedNamesWhole();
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
    chooser.dialog.takeQuotedNamesWhole();
    // A proposed name may carry a folder of its own. Otherwise it is one
    // file's name, made of a record's name (an account called "A/B"): a
    // slash in it would name a folder, and the file would go nowhere the
    // dialog showed.
    const QFileInfo proposed(proposedName);
    if (!proposedName.isEmpty() && proposed.isAbsolute())
        chooser.startIn(proposed.absolutePath(), proposed.fileName());
    else
        chooser.startIn(folder, fittedFileName(QString(proposedName).replace(QLatin1Char('/'), QLatin1Char('-'))));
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
    // No share until the work says how far it has come.
    window->showShare(0, 0);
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

void QtUiService::progressMoved(qint64 done, qint64 total) {
    WinProcessYears* window = WinProcessYears::existing();
    if (!window)
        return;
    // Work that cannot say how far it has come (a statement run aside, a
    // commit) shows no share: one left at the last figure would look stuck.
    // Whatever the share, the wheel turns by the clock as the events are
    // taken here, so the window moves even while the count stands.
    window->showShare(done, total);
    QApplication::processEvents();
}

void QtUiService::progressStep(const QString& label) {
    WinProcessYears* window = WinProcessYears::existing();
    if (!window)
        return;
    if (!label.isEmpty())
        window->Label1->setText(label);
    window->showShare(0, 0);
    QApplication::processEvents();
}

void QtUiService::progressCancelTakenAway() {
    if (WinProcessYears* window = WinProcessYears::existing())
        window->offerCancel(false);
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
    return PrintDialogs::service().print(*printer, dialogParent()) ? printer : nullptr;
}
