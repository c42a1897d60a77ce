#pragma once

#include <QString>
#include <QVector>

#include <utility>

// The values a field that stores as it is typed took during one visit, and
// the one it gives way to when the text it is left with is refused: the last
// value the user saw taken, so a refusal never silently drops it. A value
// taken from a text the refused one begins with does not count: the user
// was still typing the refused text then ("1" of "1,5"), and nothing half
// typed outlives the refusal. With none, the value the field held when the
// visit began.
class TakenWhileTyping {
public:
    // A visit begins (or begins again after the field was left) on `value`.
    void start(const QString& value);
    // `text` read wholly as `value`, which the field stored.
    void taken(const QString& text, const QString& value);
    // What a refused text gives way to.
    QString putBack(const QString& refused) const;
    // The value the visit began on.
    const QString& held() const { return held_; }

private:
    QString held_;
    QVector<std::pair<QString, QString>> taken_;  // text, value; the latest last
};
