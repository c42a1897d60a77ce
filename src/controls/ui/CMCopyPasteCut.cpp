/*
 * Carries out the chosen menu row on the attached line edit. It takes a snapshot of the clipboard
 * and the field, lets CopyPasteCutRules::apply work out the outcome, and writes back only what
 * that outcome changes.
 */
#include "controls/ui/CMCopyPasteCut.h"

#include "base/OpenCompany.h"
#include "controls/CopyPasteCutRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

CMCopyPasteCut::CMCopyPasteCut(QObject* parent) : NewContMenu(parent) {}

void CMCopyPasteCut::raiseAction(const QString& text, const QString&) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001127"));
    if (!myeditfield)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Stays unset when the clipboard holds no text, which the rules can tell apart from an empty
    // text.
    std::optional<QString> clipText;
    if (const QMimeData* data = clipboard->mimeData(); data && data->hasText())
        clipText = clipboard->text();

    CopyPasteCutRules::FieldState field;
    field.text = myeditfield->text();
    // selectionStart() is -1 without a selection, so the caret stands in, with length 0.
    field.selStart = myeditfield->hasSelectedText() ? myeditfield->selectionStart() : myeditfield->cursorPosition();
    field.selLength = myeditfield->hasSelectedText() ? myeditfield->selectionLength() : 0;

    const CopyPasteCutRules::Outcome out = CopyPasteCutRules::apply(text, field, clipText);
    if (out.clipboardText)
        clipboard->setText(*out.clipboardText);
    if (out.changesField) {
        // setText() moves the caret to the end, so the caret must be placed after it.
        myeditfield->setText(out.field.text);
        myeditfield->setCursorPosition(out.field.selStart);
    }
}
