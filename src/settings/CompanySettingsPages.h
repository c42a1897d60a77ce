#pragma once

#include "format/NumberMask.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class HTTPSocket;
namespace UpdateCheck {
struct Reply;
}

// What the checks and currencies pages of the company settings window
// decide and store, apart from the window.
namespace CheckFormats {

// A bank account as the check formats list shows it.
struct BankRow {
    QString name;
    qint64 id = 0;
    int format = 0;  // an account never given a format reads as 0, the full check
};
// Every bank account (sub-accounts and inactive ones too) by name, case
// ignored. A failed read gives what was read so far.
QList<BankRow> bankAccounts();
// Stores the account's format and commits: false when the write failed
// (rolled back and shown).
bool SetCheckPrintFormat(qint64 accountId, int format);

}  // namespace CheckFormats

namespace CurrencyEdits {

// Draws a whole number from 100000 to 999999 (tests put a fixed sequence
// here).
std::function<int()>& drawCurrencyNumber();
// A six-digit ID no row holds yet: the draw is repeated until one is free,
// so a look-up by ID never reaches another currency's row.
QString newCurrencyId(const QList<QStringList>& rows);
// The row a new currency starts with.
QStringList newCurrencyRow(const QString& id);
// The rate typed into the rate field: its value, or why there is none. A
// typed rate is held to the bounds a received one is (CurrencyTable::kMinRate
// to kMaxRate) and must be wholly a number in the user's locale.
LocaleNumber::AmountReading typedRate(const QString& text);
// Tells that a typed rate was refused, naming the field and what it takes.
void tellRateRefused(const LocaleNumber::AmountReading& reading, const QString& typed);

}  // namespace CurrencyEdits

namespace CurrencyService {

// The currency page for the default currency's online tag: the web site's
// currencies/index.php with the tag as oid, percent-encoded.
QUrl requestUrl(const QString& onlineTag);
// Only a page that came back whole, with a 2xx status, listing at least one
// currency, is read: an error page, a page cut short, an oversized reply or
// one with no currency line changes nothing.
bool usable(const UpdateCheck::Reply& reply);
// The message refusing a page that came back whole but lists a rate beyond
// the bounds of a rate; empty for any other page.
QString refusal(const UpdateCheck::Reply& reply);
// Sends the request on the window's socket, giving up an earlier one still
// outstanding. Test binaries put a fake here so that no test reaches the
// real service; sendOverNetwork is the real one.
std::function<void(HTTPSocket& socket, const QUrl& url)>& send();
void sendOverNetwork(HTTPSocket& socket, const QUrl& url);

}  // namespace CurrencyService
