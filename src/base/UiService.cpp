#include "base/UiService.h"

#include <QDebug>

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

void install(UiService* service) { current = service; }

}  // namespace Ui
