#pragma once

#include <QString>
#include <QStringList>

// What the person editor decides and stores, apart from its window: the name
// check, the company rule, reading a People row into the editor's fields and
// writing them back. Card details are kept as typed and never reach a log or
// the trace trail; a card security code is never read, and every save clears
// one stored earlier.
namespace PersonEditing {

// The four person types, in the order of their codes.
QStringList typeNames();  // "Vendor", "Employee", "Customer", "Other"
// A stored type outside 0-3 (negative included) shows as a Vendor.
int typeRow(qint64 storedType);

// The editor's fields, one per People column it shows.
struct Fields {
    int type = 0;
    QString company, first, last, title, email, address1, address2, city, state, zip, country, phone1, phone2, mobile,
        fax, notes, card, cardExpire, cardType, other1, other2;
};

// OK needs a first name, a last name or a company; nothing is trimmed, so a
// space counts, and so does a company of "-" or "None".
bool nameCheckPasses(const QString& first, const QString& last, const QString& company);
QString nameCheckMessage();  // through the text lookup
// An empty company or a lone "-" is stored as "None".
QString companyRule(const QString& company);

struct Loaded {
    enum Status { Stored, NotFound, Failed };
    Status status = NotFound;
    Fields fields;
    // Whether the row had these columns: their lists are filled only then.
    bool hasCompany = false;
    bool hasCardType = false;
};
// Reads the row; a refused query is shown (no rollback) and gives Failed.
Loaded load(qint64 personID);

enum class SaveResult { Saved, Vanished, Failed };
// Inserts (personID -1) or updates every column the editor shows in one
// action. Failed: the error was shown and everything rolled back. Vanished:
// the row is gone; nothing was written and the message was shown.
SaveResult save(qint64 personID, const Fields& fields);
QString vanishedMessage();  // through the text lookup

}  // namespace PersonEditing
