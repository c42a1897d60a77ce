#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace ImportText {
class ReadingProgress;
}

// Reading the companion's payloads: numbered entries ("<DCTYPE0>...<DCTYPE0>")
// and fields standing between two copies of their tag ("</ID/>1</ID/>").
namespace CompanionRecords {

// The numbered entries of one head ("<DCTYPE", "<CLIENTCONTACT", ...), found
// in one scan of the text: entry n is the text between the first and second
// "<head" + n + ">", or to the end when that tag occurs once. The list ends
// at the first number that is absent.
QStringList numberedEntries(const QString& text, const QString& head);

// The text after the tag's first occurrence up to its second, or to the end
// when it occurs once; empty when the record lacks the tag.
QString field(const QString& record, const QString& tag);

bool same(const QString& a, const QString& b);  // ignoring case

// A number from the companion: the user's locale first, then the C locale,
// each read whole. Empty text is 0 and valid.
double number(const QString& text, bool* ok);
// An amount from the companion, read as number() reads it and kept to the
// cent, half away from zero on the digits sent.
double amount(const QString& text);
// A date "YYYY-MM-DD"; an invalid QDate for text of any other form and for
// a day no entry can be meant for (ImportText::plausibleDate).
QDate sqlDate(const QString& text);

// The first entry of a reply holding a value that cannot be read: a non-empty
// date field that is no "YYYY-MM-DD", a non-empty amount field that is no
// number or lies beyond the imports' bound on amounts, or a non-empty rate
// field that is no number or lies beyond the bounds of a rate. Empty when
// every entry reads.
struct BadEntry {
    bool found = false;
    QString id;
};
BadEntry firstUnreadable(const QStringList& records, const QStringList& dateTags, const QStringList& amountTags,
                         const QStringList& rateTags = {});

// The message that refuses a reply holding the entry.
QString unreadableMessage(const QString& id);

// The reading of one reply under the waiting window of a reading
// (ImportText::ReadingProgress): its window comes up once the reading has
// gone on for a moment, and the readers here and in CompanionLists look for
// Cancel by the clock between entries. Once Cancel is pressed they stop,
// and the reply is dropped whole. Outside a reading they look for nothing.
class Reading {
public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // Cancel was pressed while this reading went on.
    bool cancelled() const { return cancelled_; }
    // For the readers, between entries: whether the reading under way (if
    // any) was cancelled, its window taking its events when it is time to.
    static bool stop();

private:
    std::unique_ptr<ImportText::ReadingProgress> progress_;
    Reading* outer_;
    bool cancelled_ = false;
};

}  // namespace CompanionRecords
