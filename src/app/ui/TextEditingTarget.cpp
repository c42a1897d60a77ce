#include "app/ui/TextEditingTarget.h"

#include "controls/ui/TypingFocus.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

namespace {
const QStringList kCommands{QStringLiteral("editundo"), QStringLiteral("editcut"), QStringLiteral("editcopy"),
                            QStringLiteral("editpaste"), QStringLiteral("editclear"), QStringLiteral("editselectall")};
// The commands that change the text. Qt's undo, cut, paste and delete called
// from code act on a read-only field too (only its own keys check), so a
// field the user may not change would take them from the Edit menu.
const QStringList kChanging{QStringLiteral("editundo"), QStringLiteral("editcut"), QStringLiteral("editpaste"),
                            QStringLiteral("editclear")};

bool readOnly(const QWidget* widget) {
    if (const auto* e = qobject_cast<const QLineEdit*>(widget))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(widget))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(widget))
        return e->isReadOnly();
    return false;
}
}  // namespace

TextEditingTarget* TextEditingTarget::forFocus(QWidget* focus) {
    static TextEditingTarget target;
    // An editable combo box holds the focus for the line edit its text is
    // in, and so does a spin box: the commands act on that text.
    if (QLineEdit* line = TypingFocus::lineOf(focus))
        focus = line;
    if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QTextEdit*>(focus) && !qobject_cast<QPlainTextEdit*>(focus))
        return nullptr;
    target.widget_ = focus;
    return &target;
}

bool TextEditingTarget::handlesMenuCommand(const QString& name) const {
    const QString n = name.toLower();
    return widget_ && kCommands.contains(n) && !(kChanging.contains(n) && readOnly(widget_));
}

bool TextEditingTarget::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    const QString n = name.toLower();
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        if (n == QLatin1String("editundo")) e->undo();
        else if (n == QLatin1String("editcut")) e->cut();
        else if (n == QLatin1String("editcopy")) e->copy();
        else if (n == QLatin1String("editpaste")) e->paste();
        else if (n == QLatin1String("editclear")) e->del();
        else if (n == QLatin1String("editselectall")) e->selectAll();
        return true;
    }
    auto apply = [&n](auto* e) {
        if (n == QLatin1String("editundo")) e->undo();
        else if (n == QLatin1String("editcut")) e->cut();
        else if (n == QLatin1String("editcopy")) e->copy();
        else if (n == QLatin1String("editpaste")) e->paste();
        else if (n == QLatin1String("editclear")) e->textCursor().removeSelectedText();
        else if (n == QLatin1String("editselectall")) e->selectAll();
    };
    if (auto* e = qobject_cast<QTextEdit*>(widget_))
        apply(e);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(widget_))
        apply(e);
    return true;
}
