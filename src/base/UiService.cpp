#include "base/UiService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>

#include <optional>

QColor UiService::chooseColor(const QColor&, const QString&) { return {}; }

QString UiService::chooseFolder(const QString&, const QString&) { return {}; }

namespace {

class SilentUi : public UiService {
public:
    void message(const QString& text, const QString& explanation) override {
        qWarning().noquote() << text << explanation;
    }
    int ask(const QString& text, const QString&, const QStringList&, int, int cancelIndex) override {
        qWarning().noquote() << "unanswered question:" << text;
        return cancelIndex;
    }
    void beep() override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QStringList&) override {
        return {};
    }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return {};
    }
    void showProgress(const QString&, const QString&) override {}
    void hideProgress() override {}
};

SilentUi silentUi;
UiService* current = nullptr;

}  // namespace

namespace Ui {

UiService& service() { return current ? *current : silentUi; }

namespace {

struct Told {
    QString text;
    QString explanation;
    bool aside = false;
    bool operator==(const Told&) const = default;
};

QList<Told> waiting;
bool showPosted = false;
bool showing = false;
int asideDepth = 0;

void tell(const Told& told) {
    std::optional<Aside> aside;
    if (told.aside)
        aside.emplace();
    service().message(told.text, told.explanation);
}

void showToldLater() {
    showPosted = false;
    // Messages told while one is up join the queue this loop empties, rather
    // than opening a box over the box.
    if (showing)
        return;
    showing = true;
    while (!waiting.isEmpty())
        tell(waiting.takeFirst());
    showing = false;
}

void tellLater(const Told& told) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        tell(told);
        return;
    }
    if (!waiting.contains(told))
        waiting.append(told);
    if (showPosted || showing)
        return;
    showPosted = true;
    QMetaObject::invokeMethod(app, &showToldLater, Qt::QueuedConnection);
}

}  // namespace

void install(UiService* service) {
    current = service;
    waiting.clear();
}

void tellLater(const QString& text, const QString& explanation) { tellLater(Told{text, explanation, false}); }

void tellLaterAside(const QString& text, const QString& explanation) { tellLater(Told{text, explanation, true}); }

namespace {
KeysKept::Keeper& keeper() {
    static KeysKept::Keeper kept;
    return kept;
}
}  // namespace

KeysKept::KeysKept() {
    if (keeper())
        giveBack_ = keeper()(asideDepth == 0);
}

KeysKept::~KeysKept() {
    if (giveBack_)
        giveBack_();
}

void KeysKept::setKeeper(Keeper kept) { keeper() = std::move(kept); }

Aside::Aside() { ++asideDepth; }

Aside::~Aside() { --asideDepth; }

}  // namespace Ui
