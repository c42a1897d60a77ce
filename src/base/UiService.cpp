#include "base/UiService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QList>

#include <QScopeGuard>

#include <utility>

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
// Waiting scopes open now, and the label their window shows; the main
// thread's only.
int waitingDepth = 0;
QString waitingLabel;
}  // namespace

Waiting::Waiting(const QString& label, Cancel cancel, const QString& caption) : outermost_(waitingDepth == 0) {
    ++waitingDepth;
    if (outermost_) {
        waitingLabel = label;
        if (cancel == Cancel::Offered)
            service().showCancellableProgress(caption, label);
        else
            service().showProgress(caption, label);
    } else if (label.isEmpty() || label == waitingLabel) {
        // The same words: the window only goes back to its busy bar.
        service().progressMoved(0, 0);
    } else {
        waitingLabel = label;
        service().progressStep(label);
    }
}

Waiting::~Waiting() {
    --waitingDepth;
    if (outermost_)
        service().hideProgress();
}

bool Waiting::up() { return waitingDepth > 0; }

namespace {
qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
}  // namespace

WaitingAfterAMoment::WaitingAfterAMoment(QString label, Waiting::Cancel cancel, QString caption)
    : label_(std::move(label)), cancel_(cancel), caption_(std::move(caption)), startedMs_(nowMs()) {}

WaitingAfterAMoment::~WaitingAfterAMoment() = default;

void WaitingAfterAMoment::show() {
    if (!window_)
        window_ = std::make_unique<Waiting>(label_, cancel_, caption_);
}

bool WaitingAfterAMoment::shown() const { return window_ != nullptr; }

namespace {
std::optional<bool> pinnedMomentPassed;
}  // namespace

std::optional<bool> WaitingAfterAMoment::pinMomentPassed(std::optional<bool> passed) {
    return std::exchange(pinnedMomentPassed, passed);
}

void WaitingAfterAMoment::turn() {
    // Under a window up already, the step shows at once: nothing flickers.
    // A pin decides for both.
    const bool momentPassed =
        pinnedMomentPassed.value_or(Waiting::up() || nowMs() - startedMs_ >= kMomentMs);
    if (!window_ && !momentPassed)
        return;
    show();
    service().progressMoved(0, 0);
}

bool WaitingAfterAMoment::cancelled() { return window_ && service().progressCancelled(); }

void Waiting::step(const QString& label) {
    waitingLabel = label;
    service().progressStep(label);
}

namespace {

struct Told {
    QString text;
    QString explanation;
    bool refusal = false;
    bool operator==(const Told&) const = default;
};

QList<Told> waiting;
bool showPosted = false;
bool showing = false;
// Set by refuse() for the message it shows: the seam's KeysKept takes it.
bool refusing = false;
quint64 refusals = 0;

void tell(const Told& told) {
    if (told.refusal)
        refuse(told.text, told.explanation);
    else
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

void tellLaterRefusal(const QString& text, const QString& explanation) { tellLater(Told{text, explanation, true}); }

void refuse(const QString& text, const QString& explanation) {
    ++refusals;
    refusing = true;
    // Taken by the message's KeysKept; a seam that holds none leaves it.
    const auto done = qScopeGuard([] { refusing = false; });
    service().message(text, explanation);
}

quint64 refusalsTold() { return refusals; }

namespace {
KeysKept::Keeper& keeper() {
    static KeysKept::Keeper kept;
    return kept;
}
}  // namespace

KeysKept::KeysKept() {
    // Only the refusal's own message selects: another one told from its
    // event loop (a timed backup's) gives the keys back as they were.
    const bool select = std::exchange(refusing, false);
    if (keeper())
        giveBack_ = keeper()(select);
}

KeysKept::~KeysKept() {
    if (giveBack_)
        giveBack_();
}

void KeysKept::setKeeper(Keeper kept) { keeper() = std::move(kept); }

}  // namespace Ui
