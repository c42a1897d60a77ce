/*
 * Declares a UiService whose overrides cover messages, questions, file, folder, colour and printer
 * choice, and progress display. Callers that hold a UiService reach these methods by virtual
 * dispatch, so each signature here has to keep matching the base.
 */
#pragma once

#include "base/UiService.h"

// The seam answered with real Qt dialogs.
class QtUiService : public UiService {
public:
    void message(const QString& text, const QString& explanation) override;
    int ask(const QString& text, const QString& explanation, const QStringList& buttons, int defaultIndex,
            int cancelIndex) override;
    void beep() override;
    QString chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                           const QStringList& extensions) override;
    // Default arguments follow the static type of the call, not the object. The `true` given here
    // applies to calls made through QtUiService; a call through UiService takes whatever default
    // that class declares.
    QString chooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                           const QString& typeName, const QStringList& extensions,
                           bool askToReplace = true) override;
    void showProgress(const QString& caption, const QString& label) override;
    void hideProgress() override;
    void showCancellableProgress(const QString& caption, const QString& label) override;
    bool progressCancelled() override;
    void progressMoved(qint64 done, qint64 total) override;
    void progressCancelTakenAway() override;
    void progressStep(const QString& label) override;
    QColor chooseColor(const QColor& initial, const QString& prompt) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    QPagedPaintDevice* choosePrinter() override;
};
