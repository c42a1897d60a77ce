/*
 * Words, for the user, how ticked items differ from what the list showed. The rows come in already
 * read: each carries the item as listed and, when still present, as it now stands. compare gathers
 * them by split, so an item with several ticked lines is told once, then pairs the old and new
 * lines by ID and lets lineChanges name the fields that differ. The Report carries the texts
 * together with the row and group IDs they concern.
 */
#include "bills/PaymentChanges.h"

#include "base/localizations.h"
#include "bills/BillEntry.h"
#include "data/LedgerMoney.h"
#include "format/ModCurrency.h"
#include "format/NumberMask.h"

#include <cmath>

namespace PaymentChanges {

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Null when no line has the ID, which compare reads as removed or added. The pointer leads into
// `lines` and holds only while that vector is left alone.
const PayBills::ItemLine* lineWithID(const QVector<PayBills::ItemLine>& lines, qint64 id) {
    for (const PayBills::ItemLine& line : lines)
        if (line.id == id) return &line;
    return nullptr;
}

// Whether a typed amount can still be paid of what the item now owes: of
// the same sign and no more, to the cent.
bool stillOwes(double owed, double typed) {
    // A stored amount beyond the program's range (written before amounts
    // were bounded) has no cent count: it is compared as it is.
    if (!(std::fabs(owed) <= LocaleNumber::kLargestAmount && std::fabs(typed) <= LocaleNumber::kLargestAmount))
        return (typed > 0 && owed >= typed) || (typed < 0 && owed <= typed);
    // Rounding to whole cents keeps binary fractions out of the comparison. Owed 60.00 and typed
    // 60.00 give 6000 and 6000, which passes; typed 60.01 gives 6001 and fails. For negatives the
    // test turns round: -6000 owed covers -2000 typed. A typed amount of 0 cents passes neither
    // half.
    const qint64 owedCents = std::llround(owed * 100);
    const qint64 typedCents = std::llround(typed * 100);
    return (typedCents > 0 && owedCents >= typedCents) || (typedCents < 0 && owedCents <= typedCents);
}

}  // namespace

// The trailing space belongs to the text, as the quoted item follows it directly. Any type but
// Receivable gets the bill's word.
QString itemWord(int type) {
    return lookup(type == BillEntry::Receivable ? "The expected payment " : "The bill ");
}

QStringList lineChanges(const PayBills::ItemLine& before, const PayBills::ItemLine& now) {
    // A line is taken as swapped only when neither side stayed in place and at least one crossed
    // over. From 3 to 7 with 50, now from 7 to 3 with -50, reports nothing. From 7 to 9 with -50
    // is swapped too: the negated amount matches, but 9 is not 3, so only the account is told.
    const bool keptSide = now.from == before.from || now.to == before.to;
    const bool swapped = !keptSide && (now.from == before.to || now.to == before.from);
    QStringList what;
    if ((swapped ? -now.amount : now.amount) != before.amount) what << lookup("its amount");
    if (swapped ? now.from != before.to || now.to != before.from : now.from != before.from || now.to != before.to)
        what << lookup("its account");
    if (now.payee != before.payee) what << lookup("its person");
    // Where rates are kept per item, the rate of a foreign line decides
    // what the payment moves in the paying account; otherwise every line
    // follows the currency table, whatever rate it holds.
    if (!LedgerMoney::sameCurrency(now.currency, before.currency))
        what << lookup("its currency");
    else if (ModCurrency::useindividualexchangerates() && !LedgerMoney::sameCurrency(now.currency, QString()) &&
             now.rate != before.rate)
        what << lookup("its rate");
    // Compared as stored text, so the same day written differently counts as a change.
    if (now.date != before.date) what << lookup("its date");
    return what;
}

Report compare(int type, const QVector<Found>& found) {
    Report report;
    // Keeps the groups in the order first met, which is the order the user is told of them.
    QVector<qint64> groups;
    for (const Found& f : found)
        if (!groups.contains(f.row.listed.group)) groups << f.row.listed.group;
    for (const qint64 group : groups) {
        QVector<const Found*> rows;
        const Found* first = nullptr;  // the first still on file
        for (const Found& f : found) {
            if (f.row.listed.group != group) continue;
            rows << &f;
            // One present row is enough to compare by, since each present row carries every line
            // of its item.
            if (!first && f.present) first = &f;
        }
        // Finds a text only for ticked rows. An empty result marks a line the user did not tick,
        // which is then told as "another of its lines".
        const auto listedText = [&rows](qint64 id) {
            for (const Found* f : rows)
                if (f->row.id == id) return f->row.listed.text;
            return QString();
        };
        // The item counts as deleted only when all its ticked rows are gone; if one remains, the
        // missing ones are told below as removed lines. The `continue` leaves onlyDeleted
        // untouched.
        if (!first) {
            // Named by its head where the head was listed.
            const QString head = listedText(group);
            report.told << itemWord(type) + quoted(head.isEmpty() ? rows.first()->row.listed.text : head) +
                               lookup(" no longer exists; it may have been deleted in another window.");
            for (const Found* f : rows) report.changed << f->row.id;
            continue;
        }
        const QVector<PayBills::ItemLine>& before = rows.first()->row.listed.whole;
        const QVector<PayBills::ItemLine>& now = first->now.listed.whole;
        // Looking at both states catches a single row that has since become a split, and a split
        // reduced to one row.
        const bool split = before.size() > 1 || now.size() > 1;
        QStringList what;
        for (const PayBills::ItemLine& line : before) {
            const PayBills::ItemLine* still = lineWithID(now, line.id);
            const QString text = listedText(line.id);
            if (!still) {
                what << (text.isEmpty() ? lookup("another of its lines was removed")
                                        : lookup("its line %1 was removed").arg(quoted(text)));
                continue;
            }
            const QStringList changes = lineChanges(line, *still);
            if (changes.isEmpty()) continue;
            const QString listedChanges = changes.join(lookup(", "));
            // A single row needs no line name, because the entry already opens with the item's
            // text.
            if (!split)
                what << listedChanges;
            else if (text.isEmpty())
                what << lookup("another of its lines: %1").arg(listedChanges);
            else
                what << lookup("its line %1: %2").arg(quoted(text), listedChanges);
        }
        const qsizetype added =
            std::count_if(now.begin(), now.end(), [&before](const auto& line) { return !lineWithID(before, line.id); });
        if (added == 1)
            what << lookup("a line was added");
        else if (added > 1)
            what << lookup("%1 lines were added").arg(added);
        // An unchanged item leaves no trace in the report, so onlyDeleted means something only
        // when `told` has entries.
        if (what.isEmpty()) continue;

        QString text = itemWord(type) + quoted(first->now.listed.text) +
                       lookup(" was changed in another window after the list was shown: ") +
                       what.join(QStringLiteral("; ")) + QLatin1Char('.');
        bool open = false;
        QStringList dropped;
        for (const Found* f : rows) {
            // Rows since deleted go in as well; only rows still open have their typed amount
            // tested.
            report.changed << f->row.id;
            if (!f->present || !f->stillOpen) continue;
            open = true;
            const std::optional<double> typed = f->row.typed.amount;
            // With 80 typed and 60 now owed, 8000 cents exceed 6000 and the amount is dropped. A
            // row without a typed amount has nothing to drop.
            if (!typed || stillOwes(f->now.listed.shown, *typed)) continue;
            report.amountsDropped << f->row.id;
            dropped << lookup("%1 typed, %2 owed").arg(PayBills::moneyText(*typed), f->now.amount);
        }
        if (!open)
            text += QLatin1Char(' ') + lookup(type == BillEntry::Receivable ? "It is no longer waiting to be received."
                                                                             : "It is no longer waiting to be paid.");
        if (!dropped.isEmpty()) {
            text += QLatin1Char(' ') + lookup("The amount typed for it is more than it now owes (%1): it is left "
                                              "unticked.")
                                           .arg(dropped.join(QStringLiteral("; ")));
            // One dropped amount unticks the whole group, as an item is paid as a whole.
            report.untickedGroups << group;
        }
        report.told << text;
        report.onlyDeleted = false;
    }
    return report;
}

}  // namespace PaymentChanges
