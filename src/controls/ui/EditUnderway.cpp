#include "controls/ui/EditUnderway.h"

#include "base/UiService.h"
#include "controls/ui/TypingFocus.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace EditUnderway {

namespace {

struct Holder {
    QPointer<QObject> owner;
    std::function<bool(const QWidget*)> typed;
    // Its edit was refused since the user last typed.
    bool refused = false;
    // The refusals told when the user last typed: one told since is what
    // ends the edit, not a question about it answered Cancel.
    quint64 toldBefore = Ui::refusalsTold();
};

QList<Holder>& holders() {
    static QList<Holder> all;
    return all;
}

// The holder whose edit the field is part of, if any holds one now.
Holder* holding(const QWidget* field) {
    QList<Holder>& all = holders();
    all.removeIf([](const Holder& h) { return !h.owner; });
    for (Holder& h : all)
        if (h.typed && h.typed(field))
            return &h;
    return nullptr;
}

class Follower : public QObject {
public:
    Follower() {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { moved(old, now); });
        watch(QApplication::focusWidget());
    }
    QPointer<QWidget> edited;

private:
    void moved(QWidget* old, QWidget* now) {
        if (edited && old == edited && leftWithinItsWindow(old, now))
            edited = nullptr;
        watch(now);
    }
    // Whether the keys left the field for another control of its window,
    // not for a message, a pop-up or another window, which hand them back.
    static bool leftWithinItsWindow(QWidget* old, QWidget* now) {
        if (QApplication::activePopupWidget() || (now && now->window()->windowType() == Qt::Popup))
            return false;
        // Qt has made the window that takes the keys the active one before
        // it moves them.
        return QApplication::activeWindow() == old->window();
    }
    // Only the user's own changes count: a line edit tells them apart from
    // the program's; a multi-line text counts the changes made while it has
    // the keys.
    void watch(QWidget* now) {
        disconnect(changes_);
        changes_ = {};
        if (!now || !TypingFocus::takesText(now))
            return;
        const QPointer<QWidget> field = now;
        const auto typed = [this, field] {
            if (!field || !field->hasFocus())
                return;
            edited = field;
            for (Holder& h : holders()) {
                h.refused = false;
                h.toldBefore = Ui::refusalsTold();
            }
        };
        if (QLineEdit* line = TypingFocus::lineOf(now))
            changes_ = connect(line, &QLineEdit::textEdited, this, typed);
        else if (auto* text = qobject_cast<QTextEdit*>(now))
            changes_ = connect(text, &QTextEdit::textChanged, this, typed);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(now))
            changes_ = connect(plain, &QPlainTextEdit::textChanged, this, typed);
    }

    QMetaObject::Connection changes_;
};

QPointer<Follower>& follower() {
    static QPointer<Follower> made;
    return made;
}

}  // namespace

void install() {
    if (follower() || !qApp)
        return;
    follower() = new Follower;
    follower()->setParent(qApp);
}

void heldBy(QObject* owner, std::function<bool(const QWidget* field)> typed) {
    if (owner)
        holders().append({owner, std::move(typed)});
}

bool underway() {
    const Follower* f = follower();
    QWidget* focus = QApplication::focusWidget();
    if (!f)
        return false;
    // A row kept typed by a question answered Cancel or No is still the
    // user's edit: only a refusal they were told of ends it.
    if (const Holder* h = holding(focus))
        return !h->refused || Ui::refusalsTold() == h->toldBefore;
    if (!focus || !TypingFocus::takesText(focus) || focus != f->edited)
        return false;
    // A text the program set since is no longer what the user typed.
    if (QLineEdit* line = TypingFocus::lineOf(focus))
        return line->isModified();
    return true;
}

void ended() {
    if (Follower* f = follower())
        f->edited = nullptr;
    // The field refused may not have the keys back yet.
    for (Holder& h : holders())
        h.refused = true;
}

}  // namespace EditUnderway
