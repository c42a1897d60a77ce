#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message Qt logs while it lives, with its category, so a
// test can check what a failure wrote.
class LogCapture {
public:
    struct Logged {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::capture)) { current() = this; }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The warnings of one category whose text starts with `prefix`.
    QStringList warnings(const QString& category, const QString& prefix = {}) const {
        QStringList out;
        for (const Logged& entry : logged)
            if (entry.type == QtWarningMsg && entry.category == category && entry.text.startsWith(prefix))
                out << entry.text;
        return out;
    }

    QList<Logged> logged;

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (LogCapture* self = current())
            self->logged.append({type, QString::fromUtf8(context.category), text});
    }
    QtMessageHandler previous_;
};
