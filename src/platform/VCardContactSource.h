#pragma once

#include "platform/ContactSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

struct VCardBook {
    QList<ContactRecord> people;  // file order
    QList<ContactGroup> groups;   // group cards first seen first, then categories by first use
};

namespace VCard {
// Outside input: a file above this is refused whole, a longer line is skipped.
inline constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 MaxLineBytes = 1024LL * 1024;

// Reads vCard 2.1, 3.0 and 4.0 text. Lines it cannot make sense of, photos
// and other binary values are skipped rather than failing the whole book.
VCardBook parse(const QByteArray& text);
}  // namespace VCard

// The file cannot be read, is too large or holds no card. The message names
// the file.
class VCardFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The address book held in one vCard file. The file is read again only when
// its size or modification time has changed, so every look-up sees the
// current file without parsing it on each keystroke.
class VCardContactSource : public ContactSource {
public:
    explicit VCardContactSource(QString path);
    std::optional<ContactRecord> recordForUniqueId(const QString& uniqueId) override;
    QList<ContactRecord> people() override;
    QList<ContactGroup> groups() override;
    const QString& path() const { return path_; }

private:
    const VCardBook& book();
    QString path_;
    qint64 size_ = -1;
    QDateTime modified_;
    bool loaded_ = false;
    VCardBook book_;
};
