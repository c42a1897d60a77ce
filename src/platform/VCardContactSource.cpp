/*
 * Turns the text of a vCard file into people and groups and serves them as a contact source. Text
 * passes through three stages: physical lines are joined into logical ones, each of those is split
 * into a name, types and a decoded value, and the values are gathered into the card that is open.
 * Once the cards are read, a second pass settles ids, resolves group members and makes groups out
 * of categories, which needs the whole file first. Values keep their backslash escapes until they
 * are stored, so separators can still be told from escaped text. The source at the end parses on
 * demand and keeps the result while the file's size and modification time stay the same.
 */
#include "platform/VCardContactSource.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <deque>

namespace {

// One logical line taken apart by parseLine; apply removes the escapes after any splitting,
// because an escaped separator would otherwise look like a real one.
struct Property {
    QString name;                  // upper case, group prefix removed
    QStringList types;             // lower case TYPE values, bare 2.1 types included
    bool preferred = false;
    QString value;                 // decoded, still escaped
};

// Works on bytes, before any character set is applied. "=41" becomes "A", while an "=" not
// followed by two hex digits, as in "=ZZ", stays as text.
QByteArray decodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        if (in[i] == '=' && i == in.size() - 1)
            break;  // soft line break left at the end
        out.append(in[i]);
    }
    return out;
}

// Splits on an unescaped separator; the pieces keep their escapes.
QStringList splitUnescaped(const QString& value, QChar separator) {
    // A backslash carries the next character past the separator test, so "a\;b;c" gives "a\;b" and
    // "c". The last piece is added even when empty, so an empty value still yields one piece.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            ++i;
        } else if (c == separator) {
            out << value.mid(start, i - start);
            start = i + 1;
        }
    }
    out << value.mid(start);
    return out;
}

// Goes left to right once, so an escaped backslash followed by "n" gives a backslash and an "n",
// not a line break. A lone backslash at the end is kept.
QString unescape(const QString& value) {
    // Never null: an empty field is stored as empty text.
    if (!value.contains(QLatin1Char('\\')))
        return value.isNull() ? QStringLiteral("") : value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Whether a piece of a line names the quoted-printable encoding, case ignored.
bool namesQuotedPrintable(QByteArrayView piece) {
    // The word is looked for anywhere in the piece, value included; parseLine later decides from
    // the parameters whether the value really is encoded. A piece shorter than the word never
    // enters the loop.
    static constexpr char kWord[] = "QUOTED-PRINTABLE";
    constexpr qsizetype kLength = sizeof(kWord) - 1;
    for (qsizetype i = 0; i + kLength <= piece.size(); ++i)
        if (qstrnicmp(piece.data() + i, kLength, kWord, kLength) == 0)
            return true;
    return false;
}

// Logical lines: folded lines joined, and 2.1 quoted-printable soft breaks.
// Lines that need no joining point into `text` instead of being copied, so
// `text` must outlive the result. Each physical line is looked at once: a
// note of many thousand soft breaks costs no more than its bytes.
QList<QByteArray> logicalLines(const QByteArray& text) {
    static constexpr qsizetype kWordLength = 16;  // "QUOTED-PRINTABLE"
    QList<QByteArray> out;
    // A guess at the average line length that saves regrowth; a wrong guess costs no correctness.
    out.reserve(text.size() / 32);
    bool continueSoftBreak = false;
    bool lastJoined = false;  // out.last() owns its bytes
    bool quotedPrintable = false;  // out.last() names the encoding
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        // Files may end lines with CR LF or LF; the CR must go, or a soft break's "=" would not be
        // the last byte.
        qsizetype stop = end;
        if (stop > at && text[stop - 1] == '\r')
            --stop;
        const QByteArrayView line(text.constData() + at, stop - at);
        at = next;
        const bool folded = !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
        if (!out.isEmpty() && (continueSoftBreak || folded)) {
            // The first join copies the bytes out of `text`; later joins extend that copy.
            if (!lastJoined) {
                out.last() = QByteArray(out.last().constData(), out.last().size());
                lastJoined = true;
            }
            const qsizetype before = out.last().size();
            // The soft break is tested before the fold, since a space that starts the line after
            // it belongs to the value and must stay.
            if (continueSoftBreak) {
                out.last().chop(1);  // the '=' of the soft break
                out.last() += line;
            } else {
                // Just one blank marks the fold: "NOTE:ab" followed by "  cd" with two spaces
                // gives "NOTE:ab cd".
                out.last() += line.sliced(1);
            }
            // Only the new bytes, and the word's length before them for a
            // name cut by the fold, can newly name the encoding.
            if (!quotedPrintable) {
                // No byte was chopped on this path, as a soft break needs the encoding already
                // named, so `before` is still the place where the new bytes start. With 30 bytes
                // before the join, the search starts at 14.
                const qsizetype from = std::max<qsizetype>(0, before - kWordLength);
                quotedPrintable = namesQuotedPrintable(QByteArrayView(out.last()).sliced(from));
            }
        } else {
            out << QByteArray::fromRawData(line.data(), line.size());
            lastJoined = false;
            quotedPrintable = namesQuotedPrintable(line);
        }
        const QByteArray& last = out.last();
        // An "=" at the end of any other line is data, such as base64 padding, and must not
        // swallow the next line. Past the size limit soft breaks stop joining, as parseLine drops
        // such a line anyway.
        continueSoftBreak = last.endsWith('=') && last.size() <= VCard::MaxLineBytes && quotedPrintable;
    }
    return out;
}

// Gives nothing for a line the import can't use, and parse then goes on with the next one. Bytes
// become text only at the end, when both the encoding and the character set are known.
std::optional<Property> parseLine(const QByteArray& line) {
    if (line.size() > VCard::MaxLineBytes)
        return std::nullopt;
    // The name and parameters end at the first colon outside quotes.
    qsizetype colon = -1;
    // A quoted parameter may hold a colon: in X;LABEL="a:b":c the value is "c".
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Covers both a missing colon and one in first place, which leaves no name.
    if (colon <= 0)
        return std::nullopt;
    const QList<QByteArray> head = line.left(colon).split(';');
    // The name is matched in upper case and without its group, so "item1.email" is read as
    // "EMAIL".
    QByteArray name = head.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return std::nullopt;
    Property p;
    p.name = QString::fromLatin1(name);
    QByteArray encoding;
    QByteArray charset = "UTF-8";
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head[i].trimmed();
        // A parameter without "=" is the 2.1 short form and counts as a type: "TEL;WORK;FAX" has
        // the types "work" and "fax".
        const qsizetype eq = param.indexOf('=');
        const QByteArray key = (eq < 0 ? QByteArray("TYPE") : param.left(eq).trimmed().toUpper());
        QByteArray value = eq < 0 ? param : param.mid(eq + 1).trimmed();
        // Quotes go before the split at commas, so TYPE="work,fax" gives two types.
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        // Bare encoding words must be caught ahead of the TYPE case, which would otherwise list
        // them as types.
        if (eq < 0 && (value.toUpper() == "QUOTED-PRINTABLE" || value.toUpper() == "BASE64"))
            encoding = value.toUpper();
        else if (key == "TYPE")
            for (const QByteArray& t : value.split(','))
                p.types << QString::fromUtf8(t.trimmed()).toLower();
        else if (key == "ENCODING")
            encoding = value.toUpper();
        else if (key == "CHARSET")
            charset = value;
        else if (key == "PREF")
            p.preferred = true;
        else if (key == "VALUE" && value.toUpper() == "BINARY")
            encoding = "B";
    }
    // The mark may come as a type, either bare or in TYPE=pref, as well as in a PREF parameter of
    // its own.
    if (p.types.contains(QStringLiteral("pref")))
        p.preferred = true;
    if (encoding == "B" || encoding == "BASE64")
        return std::nullopt;  // photos, keys, sounds: nothing the import reads
    QByteArray bytes = line.mid(colon + 1);
    // Quoted-printable is undone before the character set is applied: "=C3=A9" is two bytes that
    // make one letter in UTF-8.
    if (encoding == "QUOTED-PRINTABLE")
        bytes = decodeQuotedPrintable(bytes);
    if (charset.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        p.value = QString::fromUtf8(bytes);
        return p;
    }
    // A character set Qt doesn't know is read as UTF-8, so the line is still used.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    p.value = decoder.decode(bytes);
    return p;
}

// A card while its lines are read. What lies outside `record` is needed by the second pass in
// parse: ids, group data, categories and the preferred entries.
struct Card {
    QString uid;
    bool isGroup = false;
    QString formattedName;
    QStringList members;
    QStringList categories;
    ContactRecord record;
    // Positions in the record's entry lists, with -1 while no entry is marked preferred; parse
    // turns -1 into the first entry.
    qint64 preferredEmail = -1;
    qint64 preferredAddress = -1;
};

// Expects lower case types. The kind of device is tested before the place, so "work" with "cell"
// gives Mobile, and "work" with "fax" gives WorkFax. A fax counts as a home fax only when "home"
// stands without "work"; a number with none of these types is Main.
QString phoneLabel(const QStringList& types) {
    const bool work = types.contains(QStringLiteral("work"));
    const bool home = types.contains(QStringLiteral("home"));
    if (types.contains(QStringLiteral("fax")))
        return home && !work ? ContactLabels::HomeFax : ContactLabels::WorkFax;
    if (types.contains(QStringLiteral("cell")))
        return ContactLabels::Mobile;
    if (types.contains(QStringLiteral("pager")))
        return ContactLabels::Pager;
    if (work)
        return ContactLabels::Work;
    if (home)
        return ContactLabels::Home;
    return ContactLabels::Main;
}

// Labels e-mails and postal addresses; "work" wins when both places are given.
QString plainLabel(const QStringList& types) {
    if (types.contains(QStringLiteral("work")))
        return ContactLabels::Work;
    if (types.contains(QStringLiteral("home")))
        return ContactLabels::Home;
    return QStringLiteral("other");
}

// Adds one property to the open card. Single fields such as UID, N or NOTE take the last line
// seen, while e-mails, phones, addresses, members and categories collect. Unknown names fall
// through and are ignored. The optional lists are created with their first entry, so an existing
// list is never empty.
void apply(Card& card, const Property& p) {
    ContactRecord& r = card.record;
    if (p.name == u"UID") {
        card.uid = unescape(p.value).trimmed();
    } else if (p.name == u"KIND" || p.name == u"X-ADDRESSBOOKSERVER-KIND") {
        card.isGroup = p.value.trimmed().compare(u"group", Qt::CaseInsensitive) == 0;
    } else if (p.name == u"FN") {
        // parse uses this for group cards; a person's names come from N.
        card.formattedName = unescape(p.value);
    } else if (p.name == u"N") {
        // Split first, unescape after, so an escaped semicolon stays inside the name. value()
        // gives a null string for a missing part, which unescape turns into empty text.
        const QStringList parts = splitUnescaped(p.value, QLatin1Char(';'));
        r.lastName = unescape(parts.value(0));
        r.firstName = unescape(parts.value(1));
    } else if (p.name == u"ORG") {
        // Keeps the first part: "Acme;Sales" gives "Acme".
        r.organization = unescape(splitUnescaped(p.value, QLatin1Char(';')).value(0));
    } else if (p.name == u"TITLE") {
        r.jobTitle = unescape(p.value);
    } else if (p.name == u"NOTE") {
        r.note = unescape(p.value);
    } else if (p.name == u"EMAIL") {
        if (!r.emails)
            r.emails.emplace();
        // Taken before the append, so the size is the position the new entry will get. The first
        // preferred entry wins over later ones.
        if (p.preferred && card.preferredEmail < 0)
            card.preferredEmail = r.emails->entries.size();
        r.emails->entries.append({plainLabel(p.types), unescape(p.value).trimmed()});
    } else if (p.name == u"TEL") {
        if (!r.phones)
            r.phones.emplace();
        // vCard 4.0 may give the number as a URI ("tel:+1-555-123-4567"):
        // the person's phone is the number, not the link.
        QString number = unescape(p.value).trimmed();
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4).trimmed();
        r.phones->entries.append({phoneLabel(p.types), number});
    } else if (p.name == u"ADR") {
        // The first two parts, the post office box and the extended address, are not read. ";;1
        // Main St;Springfield;IL;62701;USA" has its street at position 2 and its country at 6.
        const QStringList parts = splitUnescaped(p.value, QLatin1Char(';'));
        ContactAddress a;
        a[ContactAddressKeys::Street] = unescape(parts.value(2));
        a[ContactAddressKeys::City] = unescape(parts.value(3));
        a[ContactAddressKeys::State] = unescape(parts.value(4));
        a[ContactAddressKeys::ZIP] = unescape(parts.value(5));
        a[ContactAddressKeys::Country] = unescape(parts.value(6));
        if (!r.addresses)
            r.addresses.emplace();
        if (p.preferred && card.preferredAddress < 0)
            card.preferredAddress = r.addresses->entries.size();
        r.addresses->entries.append({plainLabel(p.types), a});
    } else if (p.name == u"MEMBER" || p.name == u"X-ADDRESSBOOKSERVER-MEMBER") {
        // Trimmed as the UID is, since parse compares the two exactly.
        card.members << unescape(p.value).trimmed();
    } else if (p.name == u"CATEGORIES") {
        // Blank and repeated categories are dropped here, so parse can add the card to each
        // category's group without checking for doubles.
        for (const QString& c : splitUnescaped(p.value, QLatin1Char(',')))
            if (const QString text = unescape(c).trimmed(); !text.isEmpty() && !card.categories.contains(text))
                card.categories << text;
    }
}

}  // namespace

namespace VCard {

// The first loop collects cards between BEGIN and END; the second one gives ids and builds the
// book.
VCardBook parse(const QByteArray& text) {
    // A deque: growing never copies the cards already read.
    std::deque<Card> cards;
    // Empty outside a card, so properties there are ignored. A BEGIN inside an open card starts
    // afresh and discards the unfinished one, and a card without END is not kept.
    std::optional<Card> open;
    for (const QByteArray& line : logicalLines(text)) {
        const std::optional<Property> p = parseLine(line);
        if (!p)
            continue;
        if (p->name == u"BEGIN" && p->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            open.emplace();
        } else if (p->name == u"END" && p->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (open)
                cards.push_back(std::move(*open));
            // Needed after the move as well: it leaves no moved-from card behind for later lines
            // or a second END.
            open.reset();
        } else if (open) {
            apply(*open, *p);
        }
    }

    // A card without UID is known by its name and first e-mail, so importing
    // it again finds the same person; repeats are numbered.
    QHash<QString, int> seen;
    // Filled before the loop below writes made-up ids into the cards, and for the whole file,
    // because a group may come before its members.
    QSet<QString> givenIds;
    for (const Card& c : cards)
        if (!c.uid.isEmpty())
            givenIds.insert(c.uid);
    VCardBook book;
    QHash<QString, qsizetype> categoryIndex;
    QList<ContactGroup> categoryGroups;
    for (Card& c : cards) {
        ContactRecord& r = c.record;
        if (c.uid.isEmpty()) {
            const QString email = r.emails && !r.emails->entries.isEmpty() ? r.emails->entries.first().value : QString();
            const QString name = c.isGroup ? c.formattedName : r.firstName + QLatin1Char(' ') + r.lastName;
            const QString base = QStringLiteral("vcard:%1 <%2>").arg(name, email);
            // The count starts at 0 for a new base. Two cards for Ann Lee without e-mail become
            // "vcard:Ann Lee <>" and "vcard:Ann Lee <> #2", so the numbers follow file order.
            const int n = ++seen[base];
            c.uid = n == 1 ? base : QStringLiteral("%1 #%2").arg(base).arg(n);
        }
        r.uniqueId = c.uid;
        if (c.isGroup) {
            ContactGroup g{c.formattedName, c.uid, {}};
            for (const QString& m : c.members) {
                // A member is kept as written if a card has exactly that UID. The "urn:uuid:"
                // prefix, 9 characters, is removed only when the rest is a known UID; a member
                // that matches nothing stays in the list unchanged.
                QString id = m;
                if (!givenIds.contains(id) && id.startsWith(u"urn:uuid:", Qt::CaseInsensitive) &&
                    givenIds.contains(id.mid(9)))
                    id = id.mid(9);
                g.members << id;
            }
            book.groups << g;
            // A group card ends here: it is not added to the people, and its categories are not
            // used.
            continue;
        }
        if (r.emails)
            r.emails->primary = c.preferredEmail < 0 ? 0 : c.preferredEmail;
        if (r.addresses)
            r.addresses->primary = c.preferredAddress < 0 ? 0 : c.preferredAddress;
        if (r.phones)
            r.phones->primary = 0;
        for (const QString& category : c.categories) {
            auto it = categoryIndex.find(category);
            // The first person with a category creates its group, with the name serving as id too.
            // The hash holds positions in the list, which stay right as the list grows.
            if (it == categoryIndex.end()) {
                it = categoryIndex.insert(category, categoryGroups.size());
                categoryGroups << ContactGroup{category, category, {}};
            }
            categoryGroups[*it].members << c.uid;
        }
        // Must come last, as the record is moved away here; the category groups take the id from
        // the card, not from the record.
        book.people << std::move(r);
    }
    // Appended at the end so that groups from cards come before those from categories.
    book.groups << categoryGroups;
    return book;
}

}  // namespace VCard

// Just keeps the path; the file is first looked at when a look-up calls book().
VCardContactSource::VCardContactSource(QString path) : path_(std::move(path)) {}

// Each look-up goes through here and may throw VCardFileError. The reference points at the cached
// book, whose contents are replaced when a later call finds the file changed.
const VCardBook& VCardContactSource::book() {
    // The open company's file is never opened outside its connections: the
    // handle's close would drop the locks that keep other openers off it.
    // Told as the import of a file and the other file roads tell it.
    if (OpenCompany::instance().isCompanyFile(path_))
        throw VCardFileError(
            localizations::getlocalstring(QStringLiteral("The company file that is open can't be imported.")).toStdString());
    const QFileInfo info(path_);
    if (!info.exists() || !info.isFile())
        throw VCardFileError(QStringLiteral("The address book \"%1\" could not be read.").arg(path_).toStdString());
    // `loaded_` is set only after a successful parse, so a failed first read is tried again on the
    // next call.
    if (loaded_ && info.size() == size_ && info.lastModified() == modified_)
        return book_;
    if (info.size() > VCard::MaxFileBytes)
        throw VCardFileError(QStringLiteral("The address book \"%1\" is too large to read.").arg(path_).toStdString());
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw VCardFileError(QStringLiteral("The address book \"%1\" could not be read.").arg(path_).toStdString());
    // Asks for one byte more than the limit, so a file that grew after its size was checked is
    // still noticed.
    const QByteArray text = file.read(VCard::MaxFileBytes + 1);
    if (text.size() > VCard::MaxFileBytes)
        throw VCardFileError(QStringLiteral("The address book \"%1\" is too large to read.").arg(path_).toStdString());
    // Parsed into a local first: if the text holds no card, the throw leaves the cached book and
    // its size and time as they were.
    VCardBook parsed = VCard::parse(text);
    if (parsed.people.isEmpty() && parsed.groups.isEmpty())
        throw VCardFileError(QStringLiteral("The address book \"%1\" holds no card.").arg(path_).toStdString());
    book_ = std::move(parsed);
    size_ = info.size();
    modified_ = info.lastModified();
    loaded_ = true;
    return book_;
}

// People are searched before groups, so a person wins if both carry the id. The result is a copy
// and stays valid when the book is read again.
std::optional<ContactRecord> VCardContactSource::recordForUniqueId(const QString& uniqueId) {
    const VCardBook& b = book();
    for (const ContactRecord& r : b.people)
        if (r.uniqueId == uniqueId)
            return r;
    for (const ContactGroup& g : b.groups)
        if (g.uniqueId == uniqueId) {
            // A group has no contact details to give, so its record carries the id and the mark
            // that it is no person.
            ContactRecord r;
            r.uniqueId = g.uniqueId;
            r.isPerson = false;
            return r;
        }
    return std::nullopt;
}

// Returns a copy of the list, so callers are not affected by a later re-read.
QList<ContactRecord> VCardContactSource::people() { return book().people; }

QList<ContactGroup> VCardContactSource::groups() { return book().groups; }
