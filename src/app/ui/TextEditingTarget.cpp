#include "app/ui/TextEditingTarget.h"

#include "controls/ui/TypingFocus.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

namespace {
const QStringList kCommands{QStringLiteral("editundo"), QStringLiteral("editcut"), QStringLiteral("editcopy"),
                            QStringLiteral("editpaste"), QStringLiteral("editclear"), QStringLiteral("editselectall")};
}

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
    return widget_ && kCommands.contains(name.toLower());
}

bool TextEditingTarget::runMenuCommand(const QString& name) {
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
