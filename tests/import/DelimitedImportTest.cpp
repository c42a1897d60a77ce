// Reading and splitting a delimited file, the roles of its columns, and the
// three importers over the mapped table, without the window.

#include "ImportFixture.h"

#include "base/AppServices.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "import/DelimitedImport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using DelimitedImport::MappedTable;
using DelimitedImport::Outcome;

namespace {

// Makes line breaks readable, so a CR that a split left in a field shows up in a comparison or a
// failure message. The parameter is taken by value because QString::replace changes the string in
// place, and the caller's text must stay as it is.
QString visible(QString text) {
    return text.replace(QLatin1Char('\r'), QStringLiteral("<CR>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
}

// Flattens a table into one string: cells joined by "|", rows by " / ". Empty cells added to fill
// a short row therefore count in the comparison: "c|" is a row of two cells whose second is empty,
// while "c" would be a row of one.
QString tableText(const ModDataDoers::TextTable& table) {
    QStringList rows;
    for (const auto& row : table) rows << QStringList(row).join(QLatin1Char('|'));
    return visible(rows.join(QStringLiteral(" / ")));
}

}  // namespace

// ---- reading and splitting -----------------------------------------------------

TEST(DelimitedReading, LineBreakFollowsTheCounts) {
    struct Case {
        const char* text;
        const char* lineBreak;
        int lines;  // the lines the split makes of it
    };
    // The text between paired quotes must be left out of the counts for the last two cases to come
    // out. In the first of them two LF stand inside the quotes and two CR outside; counted
    // together they would tie, and the tie case above goes to LF. Left out, only the two CR
    // remain, which gives three lines with the quoted field as the first.
    const Case cases[] = {
        {"a\r\nb\r\nc", "\r\n", 3}, {"a\nb\nc", "\n", 3},
        {"a\rb\rc", "\r", 3},       {"a\r\nb\r\nc\nd\ne\nf", "\n", 6},  // CR 2, CR LF 2, LF 5
        {"a\rb\nc", "\n", 2},                                           // equal CR and LF counts, no pair
        {"abc", "\r\n", 1},                                             // no line break at all
        // Line breaks inside quotes are a field's own, when the quotes pair up.
        {"\"a\nb\nc\"\rd\re", "\r", 3}, {"\"a\r\nb\r\nc\"\rd\re\"x\"", "\r", 3},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The chosen break goes straight into split, so a wrong choice shows twice: in the string
        // and in the number of rows. Default options are enough here because their text qualifier
        // is the double quote, which keeps the quoted line breaks from starting new rows.
        const QString lineBreak = DelimitedImport::chooseLineBreak(text);
        EXPECT_EQ(lineBreak, QString::fromLatin1(c.lineBreak)) << c.text;
        ModDataDoers::TextTable values;
        ImportText::Problem problem;
        // ASSERT rather than EXPECT, because the row count below means nothing when the split was
        // refused.
        ASSERT_EQ(DelimitedImport::split(text, lineBreak, {}, values, problem), DelimitedImport::SplitResult::Split);
        EXPECT_EQ(values.size(), c.lines) << c.text;
    }
    // Lines ended by CR LF in an LF file keep the CR in their last field.
    ModDataDoers::TextTable values;
    ImportText::Problem problem;
    DelimitedImport::SplitOptions comma;
    comma.delimiters = {false, false, true, false, false};
    // The break is passed by hand as LF instead of being chosen, so the CR before the first LF is
    // ordinary text and stays with "b". The first line has two fields, which is why the three
    // single-field lines after it are filled up to two.
    DelimitedImport::split(QStringLiteral("a,b\r\nc\nd\ne"), QStringLiteral("\n"), comma, values, problem);
    EXPECT_EQ(tableText(values), QStringLiteral("a|b<CR> / c| / d| / e|"));
}

TEST(DelimitedReading, SplitCases) {
    struct Case {
        const char* name;
        const char* text;
        // The flags go by position. The cases below tie index 1 to the semicolon, 2 to the comma
        // and 4 to the text in the other field, while 0 and 3 together cover space and tab. With
        // no flag set a line stays one field, even if it holds commas or tabs.
        std::array<bool, 5> delimiters;
        const char* other;
        // When true, a run of delimiters ends just one field: "a,,b" gives a and b instead of a,
        // an empty field and b.
        bool consecutive;
        // An empty string means that quotes are plain text, so the comma in "Smith, John" splits
        // the name.
        const char* qualifier;
        const char* expected;
    };
    const std::array<bool, 5> comma{false, false, true, false, false};
    // Quoted fields keep their qualifiers in the table; taking them off is left to
    // withoutQualifier. In "delimiter mark carries over" the comma that ends the first line and
    // the one that starts the second count as one run, so b lands in the first column; without the
    // carry the second row would read "|b". A line break at the end of the text makes one more
    // row, which is filled with empty cells.
    const Case cases[] = {
        {"empty field", "a,,b", comma, "", false, "\"", "a||b"},
        {"consecutive as one", "a,,b", comma, "", true, "\"", "a|b"},
        {"qualified comma", "\"Smith, John\",12", comma, "", false, "\"", "\"Smith, John\"|12"},
        {"no qualifier", "\"Smith, John\",12", comma, "", false, "", "\"Smith| John\"|12"},
        {"a quoted field runs on over lines", "\"a,b\nc,d\"\ne,f", comma, "", false, "\"", "\"a,b<LF>c,d\"| / e|f"},
        {"a field of two CR LF lines", "\"a\r\nb\",c\r\nd,e", comma, "", false, "\"", "\"a<CR><LF>b\"|c / d|e"},
        {"delimiter mark carries over", "a,\n,b", comma, "", true, "\"", "a| / b|"},
        {"trailing line break", "a,b\n", comma, "", false, "\"", "a|b / |"},
        {"padded to the widest", "a;b\nc", {false, true, false, false, false}, "", false, "\"", "a|b / c|"},
        {"no delimiter ticked", "a,b\tc", {}, "", false, "\"", "a,b\tc"},
        {"other", "a|b|c", {false, false, false, false, true}, "|", false, "\"", "a|b|c"},
        {"space and tab", "a b\tc", {true, false, false, true, false}, "", false, "\"", "a|b|c"},
    };
    for (const Case& c : cases) {
        DelimitedImport::SplitOptions options;
        options.delimiters = c.delimiters;
        options.other = QString::fromLatin1(c.other);
        options.consecutiveAsOne = c.consecutive;
        options.qualifier = QString::fromLatin1(c.qualifier);
        ModDataDoers::TextTable values;
        ImportText::Problem problem;
        const QString text = QString::fromLatin1(c.text);
        ASSERT_EQ(DelimitedImport::split(text, DelimitedImport::chooseLineBreak(text), options, values, problem),
                  DelimitedImport::SplitResult::Split)
            << c.name;
        // Both sides pass through visible, so the expected text in a case can hold real line
        // breaks or the <CR> and <LF> marks and compare the same.
        EXPECT_EQ(tableText(values), visible(QString::fromLatin1(c.expected))) << c.name;
    }
}

// Two functions judge the same field text: readStartRow gives the number or nothing,
// startRowProblem gives the message or an empty string. The cases hold them in step, so a field
// without a row has a reason to show and a field with one has none. The second half then gives
// start rows to split itself, which makes its own range check.
TEST(DelimitedReading, StartRow) {
    // A row the field cannot read is none, never cut or read as another.
    const QString takes = QStringLiteral("\"Start import at row\" takes a whole number from 1 to 1,000,000.");
    struct Case {
        QString field;
        std::optional<qint64> row;
        QString problem;
    };
    // The number may carry thousands separators, and 2.9 is refused rather than cut to 2. Thirty
    // nines do not fit a qint64, yet the answer must still be "too large" with the digits as
    // typed, not "cannot be read" or a wrapped value. Zero and negative numbers share the lower
    // bound message.
    const Case rows[] = {
        {"1", 1, ""},
        {"2", 2, ""},
        {"1,000,000", 1000000, ""},
        {"2.9", std::nullopt, "The number 2.9 is not a whole number. " + takes},
        {"", std::nullopt, "A number is needed here. " + takes},
        {"abc", std::nullopt, "\"abc\" cannot be read as a number. " + takes},
        {"0", std::nullopt, "The number 0 is too small. A number here must be at least 1. " + takes},
        {"-3", std::nullopt, "The number -3 is too small. A number here must be at least 1. " + takes},
        {"1000001", std::nullopt, "The number 1000001 is too large. A number here can be at most 1,000,000. " + takes},
        {QString(30, QLatin1Char('9')), std::nullopt,
         "The number " + QString(30, QLatin1Char('9')) + " is too large. A number here can be at most 1,000,000. " +
             takes},
    };
    for (const Case& c : rows) {
        EXPECT_EQ(DelimitedImport::readStartRow(c.field), c.row) << c.field.toStdString();
        EXPECT_EQ(DelimitedImport::startRowProblem(c.field), c.problem) << c.field.toStdString();
    }

    const QString text = QStringLiteral("h1,h2\na,b\nc,d");
    DelimitedImport::SplitOptions options;
    options.delimiters = {false, false, true, false, false};
    ModDataDoers::TextTable values;
    ImportText::Problem problem;
    // Start rows count from 1, so 2 drops just the heading line "h1,h2" and the table begins at
    // "a,b".
    options.startRow = 2;
    ASSERT_EQ(DelimitedImport::split(text, QStringLiteral("\n"), options, values, problem),
              DelimitedImport::SplitResult::Split);
    EXPECT_EQ(tableText(values), QStringLiteral("a|b / c|d"));
    // A bad start row keeps the table of the last split.
    for (qint64 bad : {qint64(0), qint64(-1)}) {
        // The same values table is passed again on purpose: a refused split must return before it
        // touches its output, so the rows of the earlier call are still there to compare.
        options.startRow = bad;
        EXPECT_EQ(DelimitedImport::split(text, QStringLiteral("\n"), options, values, problem),
                  DelimitedImport::SplitResult::BadStartRow);
        EXPECT_EQ(tableText(values), QStringLiteral("a|b / c|d"));
    }
    // The text has three lines. One past the last is still a valid start: the split succeeds and
    // replaces the old rows with an empty table, unlike the refused values above, which leave them
    // in place.
    options.startRow = 4;  // lines + 1
    ASSERT_EQ(DelimitedImport::split(text, QStringLiteral("\n"), options, values, problem),
              DelimitedImport::SplitResult::Split);
    EXPECT_TRUE(values.isEmpty());
}

TEST(DelimitedReading, AWideLineIsRefusedByNumber) {
    // A thousand commas make 1,001 fields, one over the limit, and they stand on the second line
    // so that the reported number can be told from a default or a zero-based one.
    const QString text = QStringLiteral("a,b\n") + QString(1000, QLatin1Char(',')) + QStringLiteral("\nc");
    DelimitedImport::SplitOptions options;
    options.delimiters = {false, false, true, false, false};
    // The table starts with a row of its own, so that the size check after the refusal can show
    // that split left the caller's table alone.
    ModDataDoers::TextTable values{{QStringLiteral("earlier")}};
    ImportText::Problem problem;
    EXPECT_EQ(DelimitedImport::split(text, QStringLiteral("\n"), options, values, problem),
              DelimitedImport::SplitResult::TooWide);
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(values.size(), 1);
    // 1,000 fields are still taken.
    const QString widest = QString(999, QLatin1Char(','));
    // N commas make N + 1 fields, so 999 commas are the widest line still accepted.
    ASSERT_EQ(DelimitedImport::split(widest, QStringLiteral("\n"), options, values, problem),
              DelimitedImport::SplitResult::Split);
    EXPECT_EQ(values.first().size(), 1000);
}

// A qualifier that never closes would run every later line into one field:
// the split is refused, naming the line it opened on. Rows of a field over
// several lines name the line they start on.
TEST(DelimitedReading, AQualifierThatNeverClosesIsRefusedByLine) {
    DelimitedImport::SplitOptions options;
    options.delimiters = {false, false, true, false, false};
    ModDataDoers::TextTable values{{QStringLiteral("earlier")}};
    ImportText::Problem problem;
    const QString text = QStringLiteral("a,b\n\"c\nd\",e\nf,12\" pipe\ng,h");
    const std::pair<QString, int> refused[] = {
        {text, 4},                                          // opened inside a field, not closed on its line
        {QStringLiteral("a,b\nc,12\" x\nd,6\" y"), 2},      // even when a later line closes it
        {QStringLiteral("a,b\nc,\"d\ne,f"), 2},             // enclosing a field, never closed
    };
    for (const auto& [refusedText, line] : refused) {
        EXPECT_EQ(DelimitedImport::split(refusedText, QStringLiteral("\n"), options, values, problem),
                  DelimitedImport::SplitResult::Unclosed);
        EXPECT_EQ(problem.line, line) << visible(refusedText).toStdString();
    }
    // The problem still holds what the last case of the loop left in it.
    EXPECT_EQ(problem.what, QStringLiteral("The text qualifier \" opened on this line is not closed. If the "
                                           "file does not enclose its fields in it, choose \"None\" as the text qualifier."));
    // Three refusals in a row, and the row put in beforehand is still the whole table.
    EXPECT_EQ(tableText(values), QStringLiteral("earlier"));

    options.qualifier.clear();
    ModDataDoers::RowOrigins origins;
    ASSERT_EQ(DelimitedImport::split(text, QStringLiteral("\n"), options, values, problem, &origins),
              DelimitedImport::SplitResult::Split);
    EXPECT_EQ(origins.lines, (QVector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(origins.fields, (QVector<qsizetype>{2, 1, 2, 2, 2}));
    options.qualifier = QStringLiteral("\"");
    // Starting at row 2 must not renumber the origins: they stay the lines of the whole text, or a
    // later message about a row would name the wrong line.
    options.startRow = 2;
    ASSERT_EQ(DelimitedImport::split(text.left(text.indexOf(QStringLiteral("\nf"))) + QStringLiteral("\nf,g\nh"),
                                     QStringLiteral("\n"), options, values, problem, &origins),
              DelimitedImport::SplitResult::Split);
    EXPECT_EQ(tableText(values), QStringLiteral("\"c<LF>d\"|e / f|g / h|"));
    EXPECT_EQ(origins.lines, (QVector<qint64>{2, 4, 5}));
    EXPECT_EQ(origins.fields, (QVector<qsizetype>{2, 2, 1}));
}

TEST(DelimitedReading, PreviewWidths) {
    // The parentheses matter: QList<int>(11, 150) is eleven entries of 150, while braces would
    // make a list of the two numbers. The samples lie on both sides of 80 for each column: 6 x 80
    // = 480 fits in 539, 7 x 80 = 560 does not, and 560 fits exactly. Only the case that does not
    // fit gets one entry of 80 for each of its columns.
    EXPECT_EQ(DelimitedImport::splitPreviewWidths(6, 539), QList<int>(11, 150));
    EXPECT_EQ(DelimitedImport::splitPreviewWidths(7, 539), QList<int>(7, 80));
    EXPECT_EQ(DelimitedImport::splitPreviewWidths(7, 560), QList<int>(11, 150));
    EXPECT_FALSE(DelimitedImport::narrowColumns(6, 539));
    EXPECT_TRUE(DelimitedImport::narrowColumns(7, 539));
}

TEST(DelimitedReading, AFileThatCannotBeReadIsNamed) {
    QString text = QStringLiteral("kept"), lineBreak = QStringLiteral("\n");
    ImportText::Problem problem;
    EXPECT_FALSE(DelimitedImport::readFile(QStringLiteral("/nonexistent/folder/rows.csv"), text, lineBreak, problem));
    // Only the start of the message is compared, because the reason after the colon can differ
    // between systems. The file is named without its folder.
    EXPECT_TRUE(problem.what.startsWith(QStringLiteral("rows.csv: "))) << problem.what.toStdString();
}

// Every line becomes a row of the window's lists: a file of millions of
// short or empty lines is refused, named, before any list is filled.
TEST(DelimitedReading, AFileOfTooManyLinesIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    // Tests the limit from both sides: the largest number of lines still accepted, then one more.
    for (const qint64 lines : {DelimitedImport::kMaxLines, DelimitedImport::kMaxLines + 1}) {
        // Both passes write to the same path, so Truncate is needed for the second to hold its own
        // line count and nothing else.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray(lines, '\n'));
        // The data must reach the disk before readFile opens the path on its own, and close
        // flushes what QFile still buffers.
        out.close();
        QString text, lineBreak;
        ImportText::Problem problem;
        const bool read = DelimitedImport::readFile(path, text, lineBreak, problem);
        EXPECT_EQ(read, lines == DelimitedImport::kMaxLines) << lines;
        if (!read) {
            EXPECT_EQ(problem.what, QStringLiteral("empty.csv: The file has more than 1,000,000 lines."));
        }
    }
}

// ---- roles ---------------------------------------------------------------------------

TEST(DelimitedRoles, MenuRowsPerKind) {
    // A menu begins with "None" and a blank row, so the first real role is row 2. "Notes" stands
    // in the account menu twice, at rows 5 and 7, which matters when a heading is turned back into
    // a row.
    EXPECT_EQ(DelimitedImport::roleMenuRows(QStringLiteral("account")),
              (QStringList{"None", "", "Name", "Account Number", "Description", "Notes", "Type", "Notes", "Association",
                           "Opening Date", "Opening Balance", "Taxable"}));
    // The 2 added here and below stands for "None" and the blank row; the first number is the
    // count of roles.
    EXPECT_EQ(DelimitedImport::roleMenuRows(QStringLiteral("person")).size(), 17 + 2);
    EXPECT_EQ(DelimitedImport::roleMenuRows(QStringLiteral("transaction")).size(), 9 + 2);
    struct Case {
        int kindIndex;
        const char* kind;
    };
    // Index 2 is no kind of its own: it gives back the kind passed in as the earlier one. Index 3
    // and index 6 both mean people.
    for (const Case& c :
         {Case{0, "account"}, Case{1, "transaction"}, Case{2, "earlier"}, Case{3, "person"}, Case{6, "person"}})
        EXPECT_EQ(DelimitedImport::kindText(c.kindIndex, QStringLiteral("earlier")), QString::fromLatin1(c.kind));
}

TEST(DelimitedRoles, ThePopupFollowsTheHeading) {
    struct Case {
        const char* heading;
        const char* kind;
        int row;
    };
    // The search ignores case and takes the first match, so "Notes" is row 5 for accounts and not
    // 7. Of the person menu's 19 rows, 18 is the last. A single space is how a column without a
    // role is stored and gives the "None" row; an empty heading gives -1 and must not match the
    // blank row 1. A role of another kind, or a kind without a menu, also gives -1.
    const Case cases[] = {
        {" ", "account", 0},       {"none", "account", 0}, {"Notes", "account", 5},      {"notes", "person", 18},
        {"Amount", "account", -1}, {"", "account", -1},    {"amount", "transaction", 5}, {"Name", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelimitedImport::roleMenuRow(QString::fromLatin1(c.heading), QString::fromLatin1(c.kind)), c.row)
            << c.heading << " " << c.kind;
}

TEST(DelimitedRoles, ARoleStandsOnOneColumn) {
    QStringList headings{" ", "Amount", " ", " "};
    // The list is changed in place. Giving "amount" to column 3 clears "Amount" from column 1,
    // because roles are compared without regard to case, and the new spelling is stored as given.
    DelimitedImport::setlistboxheading(headings, 3, QStringLiteral("amount"));
    EXPECT_EQ(headings, (QStringList{" ", " ", " ", "amount"}));
    DelimitedImport::setlistboxheading(headings, 0, QStringLiteral("Memo"));
    // "None" is not stored as a word: the column gets the single space that marks it as having no
    // role.
    DelimitedImport::setlistboxheading(headings, 3, QStringLiteral("None"));
    EXPECT_EQ(headings, (QStringList{"Memo", " ", " ", " "}));
    // The index must be checked before the role is cleared from other columns; otherwise this call
    // would wipe "Memo" from column 0 and put it nowhere.
    DelimitedImport::setlistboxheading(headings, 7, QStringLiteral("Memo"));  // no such column
    EXPECT_EQ(headings, (QStringList{"Memo", " ", " ", " "}));
    // Rebuilds keep the roles; new columns, and empty headings, have none.
    EXPECT_EQ(DelimitedImport::keepHeadings({"Amount", ""}, 3), (QStringList{"Amount", " ", " "}));
}

TEST(DelimitedRoles, QualifierRemoval) {
    struct Case {
        const char* field;
        int qualifierRow;
        const char* shown;
    };
    // Row 0 takes off double quotes, row 1 single quotes and row 2 nothing. The qualifier has to
    // stand at both ends, so a field that only opens or only closes with one stays whole. Four
    // double quotes show the order: the outer pair goes first, and the doubled one left inside
    // becomes a single quote. Two double quotes are an enclosed empty field.
    const Case cases[] = {
        {"\"Checking\"", 0, "Checking"}, {"\"Checking\"", 1, "\"Checking\""}, {"\"Checking\"", 2, "\"Checking\""},
        {"'Checking'", 1, "Checking"},   {"\"Checking", 0, "\"Checking"},     {"Check\"ing\"", 0, "Check\"ing\""},
        // Inside a pair it strips, a doubled qualifier is one; elsewhere it stays as it is.
        {"\"a \"\"b\"\" c\"", 0, "a \"b\" c"}, {"\"\"\"\"", 0, "\""}, {"\"\"", 0, ""}, {"a\"\"b", 0, "a\"\"b"},
        {"'It''s'", 1, "It's"}, {"\"It''s\"", 0, "It''s"}, {"\"a\"\"b\"", 2, "\"a\"\"b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelimitedImport::withoutQualifier(QString::fromLatin1(c.field), c.qualifierRow),
                  QString::fromLatin1(c.shown))
            << c.field;
}

// ---- importers ----------------------------------------------------------------------

namespace {

// Sets only the first two members and leaves the rest at their defaults. With the default first
// line, messages count the rows from 1; a test that needs other line numbers sets firstLine
// afterwards.
MappedTable mapped(const QStringList& headings, const QVector<QStringList>& rows) {
    return {headings, rows};
}

// Adds to the shared fixture what the importers need beyond it: a hook that records the reload of
// the account list, and helpers for reading back rows and questions. Two separate queues feed a
// run: answers holds the accounts the picker returns, ui.answers the buttons pressed in dialogs.
// Both have to be filled before the importer is called.
class DelimitedImporters : public ImportFixture {
protected:
    DelimitedImporters() {
        AppServices::instance().IRFLoadDorivori = [this] { log << QStringLiteral("main.IRFLoadDorivori"); };
    }
    // The hook captures this and sits in a singleton that outlives the test, so it must be cleared
    // here or a later call would reach a destroyed fixture. The currency reset likewise keeps the
    // table set by one test from leaking into the next.
    ~DelimitedImporters() override {
        AppServices::instance().IRFLoadDorivori = nullptr;
        ModCurrency::reset();
    }
    // Gives the first row of the result, or an empty list when there is none. Check the size
    // before indexing unless the row is known to exist.
    QVariantList row(const QString& sql, const QVariantList& params = {}) {
        const auto rows = db().query(sql, params);
        return rows.empty() ? QVariantList() : rows.front().values;
    }
    // The ui.shown list holds plain messages as well as questions. Filtering on "ask" lets a test
    // count questions or address them by position without the messages shifting the index.
    QStringList asked() const {
        QStringList out;
        for (const auto& s : ui.shown)
            if (s.kind == QLatin1String("ask")) out << s.text;
        return out;
    }
    DelimitedImport::TransactionChoices choices;
};

}  // namespace

TEST_F(DelimitedImporters, AccountConversions) {
    // A type is given by name without regard to case or by its digit. "7" and " CASH", with its
    // leading space, end as type 0. For Taxable an empty cell, "no", "No Tax", "not taxable" and
    // "0" mean false, and the other texts here mean true, including "N" and "x". A currency sign
    // before a balance is dropped, also when a minus follows it, so "€-20" is -20.
    const MappedTable table = mapped({"Name", "Type", "Taxable", "Opening Balance", "Association", "Account Number"},
                                     {{"A", "bank", "", "$1234.50", "", "77"},
                                      {"B", "Credit Card", "no", "€-20", "Assets", ""},
                                      {"C", "EXINC", "No Tax", "£0", "", ""},
                                      {"D", "expense", "not taxable", "", "", ""},
                                      {"E", "Dorivori Receivable", "0", "", "", ""},
                                      {"F", "6", "yes", "", "", ""},
                                      {"G", "Asset", "1", "", "", ""},
                                      {"H", "7", "N", "", "", ""},
                                      {"I", " CASH", "x", "", "", ""},
                                      {"J", "", "", "", "", ""}});
    // The second argument tells where the import was started. False is the menu, which reloads the
    // list through the main hook; true goes through the settings hooks instead.
    ASSERT_EQ(DelimitedImport::doimportaccount(table, false), Outcome::Imported);
    struct Expect {
        const char* name;
        int type;
        bool taxable;
        double balance;
        const char* association;
    };
    // The expected values line up with the rows above by name. Only A and B end with a balance
    // other than zero, and that is why just two recalculations are expected at the end. An empty
    // Association cell is stored as "None" and not as an empty text.
    const Expect expected[] = {{"A", 0, false, 1234.5, "None"}, {"B", 2, false, -20, "Assets"},
                               {"C", 3, false, 0, "None"},      {"D", 4, false, 0, "None"},
                               {"E", 5, false, 0, "None"},      {"F", 6, true, 0, "None"},
                               {"G", 0, true, 0, "None"},       {"H", 0, true, 0, "None"},
                               {"I", 0, true, 0, "None"},       {"J", 0, false, 0, "None"}};
    for (const Expect& e : expected) {
        const QVariantList r = row(QStringLiteral("SELECT Type, Taxable, StartingBalance, Association, "
                                                  "AccountAttachedTo FROM Dorivori WHERE Name = ?"),
                                   {QString::fromLatin1(e.name)});
        ASSERT_EQ(r.size(), 5) << e.name;
        EXPECT_EQ(r[0].toInt(), e.type) << e.name;
        EXPECT_EQ(r[1].toBool(), e.taxable) << e.name;
        EXPECT_DOUBLE_EQ(r[2].toDouble(), e.balance) << e.name;
        EXPECT_EQ(r[3].toString(), QString::fromUtf8(e.association)) << e.name;
        EXPECT_EQ(r[4].toInt(), -1) << e.name;
    }
    EXPECT_EQ(ui.messages(), QStringList{"Imported 10 Account(s)."});
    // The opening balances reach the stored balances, then the list reloads.
    EXPECT_EQ(logOf("recalc").size(), 2);
    EXPECT_EQ(log.last(), QStringLiteral("main.IRFLoadDorivori"));
    EXPECT_TRUE(logOf("settings").isEmpty());
}

TEST_F(DelimitedImporters, AccountColumnsWithoutARoleStayEmpty) {
    // The first column has no role, so "x" and "y" are never stored, yet they keep their rows from
    // counting as empty. The two rows with nothing in either column are passed over, which leaves
    // two accounts from four rows.
    const MappedTable table = mapped({" ", "Opening Date"}, {{"x", ""}, {"", ""}, {"y", "1/5/24"}, {"", ""}});
    ui.answers << "Continue";  // told that the first row has no date
    ASSERT_EQ(DelimitedImport::doimportaccount(table, true), Outcome::Imported);
    // Filters on IDs above that of the rent account to leave out the accounts the fixture made
    // itself.
    const auto rows = db().query(QStringLiteral("SELECT Name, Taxable, StartingBalance, Type, StartDate FROM Dorivori "
                                                "WHERE ID > ? ORDER BY ID"),
                                 {rent});
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        // A column that was not mapped must end as NULL, which is different from an empty text, a
        // false or a zero written from an empty cell. The type is the exception and is 0.
        EXPECT_TRUE(r.values[0].isNull());
        EXPECT_TRUE(r.values[1].isNull());
        EXPECT_TRUE(r.values[2].isNull());
        EXPECT_EQ(r.values[3].toInt(), 0);
    }
    EXPECT_EQ(asked(), QStringList{"Some dates cannot be read."});
    EXPECT_EQ(rows[0].values[4].toString(), QStringLiteral("2025-03-15 12:00:00"));  // no date: now
    EXPECT_EQ(rows[1].values[4].toString(), QStringLiteral("2024-01-05 00:00:00"));
    EXPECT_EQ(ui.messages(), QStringList{"Imported 2 Account(s)."});
    // Comparing the whole log also shows that nothing was recalculated, as no opening balance was
    // mapped, and that the main hook was not called.
    EXPECT_EQ(log, QStringList{"settings.IRFloadaccounts"});
}

TEST_F(DelimitedImporters, NothingToImportDoesNothing) {
    // Two ways of having nothing: no columns at all, and a column without rows. The three
    // importers must return before showing any dialog, which the empty ui.shown confirms after the
    // loop.
    for (const MappedTable& table : {mapped({}, {}), mapped({"Name"}, {})}) {
        EXPECT_EQ(DelimitedImport::doimportaccount(table, false), Outcome::NothingToDo);
        EXPECT_EQ(DelimitedImport::doimportpeople(table, 0, false), Outcome::NothingToDo);
        EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::NothingToDo);
    }
    EXPECT_TRUE(ui.shown.isEmpty());
    // Only empty rows: nothing written, yet the run ends as an import.
    EXPECT_EQ(DelimitedImport::doimportaccount(mapped({"Name"}, {{""}, {""}}), false), Outcome::Imported);
    EXPECT_EQ(ui.messages(), QStringList{"Imported 0 Account(s)."});
}

TEST_F(DelimitedImporters, PeopleColumnsAndType) {
    // Headings match without regard to case, and the work phone goes to Phone1, the home phone to
    // Phone2. A full name is divided only when it has exactly one space: "Mary Ann Smith" and
    // "John  Smith" with two spaces go whole into the first name. The fourth row is empty and
    // skipped, but the last one holds spaces in a column without a role and still becomes a
    // person, hence six rows from seven.
    const MappedTable table = mapped({"Full Name", "postal code", "Work Phone", "Home Phone", "Shoe Size", " "},
                                     {{"Smith, John", "12345", "555-1", "555-2", "44", "x"},
                                      {"John Smith", "", "", "", "", ""},
                                      {"Mary Ann Smith", "", "", "", "", ""},
                                      {"", "", "", "", "", ""},
                                      {"Cher", "", "", "", "", ""},
                                      {"John  Smith", "", "", "", "", ""},
                                      {"", "", "", "", "", "   "}});
    ASSERT_EQ(DelimitedImport::doimportpeople(table, 2, false), Outcome::Imported);
    const auto rows = db().query(
        QStringLiteral("SELECT FirstName, LastName, Zip, Phone1, Phone2, Type, Email, Notes FROM People ORDER BY ID"));
    // The names array below has exactly six entries, so the loop may only run when the query
    // returned as many rows.
    ASSERT_EQ(rows.size(), 6u);
    const char* names[][2] = {{"Smith", "John"}, {"John", "Smith"},   {"Mary Ann Smith", ""},
                              {"Cher", ""},      {"John  Smith", ""}, {"", ""}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].values[0].toString(), QString::fromLatin1(names[i][0])) << i;
        EXPECT_EQ(rows[i].values[1].toString(), QString::fromLatin1(names[i][1])) << i;
        EXPECT_EQ(rows[i].values[5].toInt(), 2) << i;
        EXPECT_TRUE(rows[i].values[6].isNull()) << i;  // no Email column
        EXPECT_TRUE(rows[i].values[7].isNull()) << i;  // "Shoe Size" is no role
    }
    EXPECT_EQ(rows[0].values[2].toString(), QStringLiteral("12345"));
    EXPECT_EQ(rows[0].values[3].toString(), QStringLiteral("555-1"));
    EXPECT_EQ(rows[0].values[4].toString(), QStringLiteral("555-2"));
    EXPECT_EQ(ui.messages(), QStringList{"Imported 6 People."});
    EXPECT_TRUE(log.isEmpty());  // from the menu nothing reloads
}

TEST_F(DelimitedImporters, PeopleColumnsApplyLeftToRight) {
    // The columns write in order and a later one replaces what an earlier one stored. Here "John
    // Smith" first sets the last name to Smith, then the Last Name column makes it Jones. In the
    // second run Jones is written first, and "Cher" from Full Name then clears it, because a name
    // without a space sets an empty last name.
    ASSERT_EQ(DelimitedImport::doimportpeople(mapped({"Full Name", " ", "Last Name"}, {{"John Smith", "", "Jones"}}), 3,
                                              true),
              Outcome::Imported);
    ASSERT_EQ(
        DelimitedImport::doimportpeople(mapped({"Last Name", " ", "Full Name"}, {{"Jones", "", "Cher"}}), 3, true),
        Outcome::Imported);
    const auto rows = db().query(QStringLiteral("SELECT FirstName, LastName, Type FROM People ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values[1].toString(), QStringLiteral("Jones"));
    EXPECT_EQ(rows[1].values[0].toString(), QStringLiteral("Cher"));
    EXPECT_EQ(rows[1].values[1].toString(), QString());
    EXPECT_EQ(rows[1].values[2].toInt(), 3);
    EXPECT_EQ(ui.messages(), (QStringList{"Imported 1 People.", "Imported 1 People."}));
    EXPECT_EQ(log, (QStringList{"settings.IRFloadPeople", "settings.IRFloadPeople"}));
}

TEST_F(DelimitedImporters, AFailureHalfwayLeavesNothing) {
    // The triggers make SQLite itself refuse the second row of each import, after a good first row
    // has been inserted. That is the case in which only a rollback can leave the tables as they
    // were.
    inject(
        QStringLiteral("CREATE TRIGGER refuse_a BEFORE INSERT ON Dorivori WHEN NEW.Name = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    inject(
        QStringLiteral("CREATE TRIGGER refuse_p BEFORE INSERT ON People WHEN NEW.LastName = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    inject(
        QStringLiteral("CREATE TRIGGER refuse_t BEFORE INSERT ON Transactions WHEN NEW.Memo = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The fixture already holds accounts, so this table is compared with its count from before;
    // people and transactions start empty and are compared with 0.
    const qint64 accounts = count(QStringLiteral("SELECT COUNT(*) FROM Dorivori"));
    EXPECT_EQ(DelimitedImport::doimportaccount(mapped({"Name"}, {{"good"}, {"bad"}, {"later"}}), false),
              Outcome::Stopped);
    EXPECT_EQ(DelimitedImport::doimportpeople(mapped({"Last Name"}, {{"good"}, {"bad"}}), 0, false), Outcome::Stopped);
    ui.answers << "OK";
    EXPECT_EQ(DelimitedImport::doimporttransaction(
                  mapped({"Account To", "Account From", "Payee", "Memo", "Amount"},
                         {{"Rent", "Checking", "New Person", "good", "5"}, {"Rent", "Checking", "Other", "bad", "6"}}),
                  choices),
              Outcome::Stopped);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori")), accounts);
    // Also covers the transaction import: its payees are added to this table while the rows are
    // written, so "New Person" has to go together with the transactions.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), 0);
    for (const QString& m : ui.messages()) EXPECT_FALSE(m.startsWith(QStringLiteral("Imported"))) << m.toStdString();
    // One message from each importer carries the database's own text, "refused", so the cause
    // reaches the user.
    EXPECT_EQ(ui.messages().filter(QStringLiteral("refused")).size(), 3);
    // Recalculating and reloading belong to a finished import. After a rollback there is nothing
    // new for them to show.
    EXPECT_TRUE(logOf("recalc").isEmpty());
    EXPECT_TRUE(logOf("main").isEmpty());
}

TEST_F(DelimitedImporters, TransactionSidesAreDecidedFirst) {
    // The same row serves under several headings, so "Rent" is the To account in one run and the
    // From account in another.
    const QVector<QStringList> cells{{"Rent", "12"}};
    // Neither side: the message, nothing else.
    EXPECT_EQ(DelimitedImport::doimporttransaction(mapped({"Memo", "Amount"}, cells), choices), Outcome::Stopped);
    EXPECT_EQ(ui.messages(),
              QStringList{"You must select either an Account To or Account From column!\r\rTransactions go from one "
                          "account to another. Please change your column setup to include either an Account To, "
                          "Account From, or both."});
    EXPECT_TRUE(picked.isEmpty());
    // Only To: the From account is picked for the whole run; Cancel stops.
    EXPECT_EQ(DelimitedImport::doimporttransaction(mapped({"Account To", "Amount"}, cells), choices), Outcome::Stopped);
    // An entry is the name asked about, then a code. The name is empty because the whole side is
    // missing; 1 asks for the From account and 2 for the To account. Nothing was queued for the
    // picker, which counts as Cancel, and the direction question is then never reached.
    EXPECT_EQ(picked, QStringList{"|1"});
    EXPECT_TRUE(asked().isEmpty());
    answers << checking;
    ui.answers << "OK";
    EXPECT_EQ(DelimitedImport::doimporttransaction(mapped({"Account To", "Amount"}, cells), choices),
              Outcome::Imported);
    EXPECT_EQ(picked.last(), QStringLiteral("|1"));
    // Only From asks for the To side; the question is asked with both too,
    // and Cancel there writes nothing.
    answers << office;
    ui.answers << "Cancel";
    EXPECT_EQ(DelimitedImport::doimporttransaction(mapped({"Account From", "Amount"}, cells), choices),
              Outcome::Stopped);
    EXPECT_EQ(picked.last(), QStringLiteral("|2"));
    ui.answers << "Cancel";
    EXPECT_EQ(
        DelimitedImport::doimporttransaction(mapped({"Account From", "Account To"}, {{"Checking", "Rent"}}), choices),
        Outcome::Stopped);
    // The three questions are one OK and two Cancels; the run stopped at the picker added none.
    // Only the run answered with OK may have left a row behind.
    EXPECT_EQ(asked().size(), 3);
    const auto written = rows();
    ASSERT_EQ(written.size(), 1u);
    // The account from the column and the one from the picker must not change places: Rent came
    // from the Account To column, checking from the picker.
    EXPECT_EQ(written[0].to, rent);
    EXPECT_EQ(written[0].from, checking);
}

TEST_F(DelimitedImporters, AmountSigns) {
    struct Case {
        const char* heading;
        const char* cell;
        // The stored amount with the invert option off and on. Credit is the one heading that
        // turns the sign by itself, so with inversion it comes out positive again.
        double off, on;
    };
    const Case cases[] = {{"Amount", "12.50", 12.5, -12.5},
                          {"Debit Amount", "12.50", 12.5, -12.5},
                          {"Credit Amount", "12.50", -12.5, 12.5},
                          {"Amount", "$40", 40, -40},
                          {"Amount", "€40", 40, -40},
                          {"Amount", "", 0, 0}};
    for (bool invert : {false, true}) {
        choices.invertAmounts = invert;
        for (const Case& c : cases) {
            // Each case looks at the first stored row, so what the case before it wrote must be
            // gone. The commit settles the deletion before the importer does its own work on the
            // same connection.
            db().execute(QStringLiteral("DELETE FROM Transactions"));
            ASSERT_TRUE(db().commit());
            ui.answers << "OK";
            ASSERT_EQ(DelimitedImport::doimporttransaction(
                          mapped({"Account To", "Account From", QString::fromUtf8(c.heading)},
                                 {{"Rent", "Checking", QString::fromUtf8(c.cell)}}),
                          choices),
                      Outcome::Imported);
            EXPECT_DOUBLE_EQ(rows().at(0).amount, invert ? c.on : c.off) << c.heading << " " << c.cell;
        }
    }
}

TEST_F(DelimitedImporters, TheRightmostAmountThatWritesWins) {
    ui.answers << "OK";
    // Left to right: the debit writes 5, the credit replaces it with -7, and the empty Amount cell
    // then replaces that with 0.
    ASSERT_EQ(DelimitedImport::doimporttransaction(
                  mapped({"Account To", "Account From", "Debit Amount", "Credit Amount", "Amount"},
                         {{"Rent", "Checking", "5", "7", ""}}),
                  choices),
              Outcome::Imported);
    ui.answers << "OK";
    // Unlike Amount, an empty Debit or Credit cell writes nothing. The first row therefore keeps
    // its 5, the second ends at -7, and the third has no amount at all, which is stored as NULL
    // and not as 0.
    ASSERT_EQ(DelimitedImport::doimporttransaction(
                  mapped({"Account To", "Account From", "Debit Amount", "Credit Amount"},
                         {{"Rent", "Checking", "5", ""}, {"Rent", "Checking", "5", "7"}, {"Rent", "Checking", "", ""}}),
                  choices),
              Outcome::Imported);
    const auto amounts = db().query(QStringLiteral("SELECT Amount FROM Transactions ORDER BY ID"));
    ASSERT_EQ(amounts.size(), 4u);
    EXPECT_DOUBLE_EQ(amounts[0].values[0].toDouble(), 0);  // the empty Amount cell writes 0
    EXPECT_DOUBLE_EQ(amounts[1].values[0].toDouble(), 5);
    EXPECT_DOUBLE_EQ(amounts[2].values[0].toDouble(), -7);
    EXPECT_TRUE(amounts[3].values[0].isNull());
}

TEST_F(DelimitedImporters, AccountNamesAreAskedOncePerName) {
    const qint64 income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    ASSERT_TRUE(db().commit());
    answers << -1;  // Cancel for "Nowhere"
    ui.answers << "OK";
    // Names are found without regard to case, so "rent" and "CHECKING" need no question. "Nowhere"
    // is unknown and asked once; the Cancel is remembered and also answers for "NOWHERE". Those
    // two rows and the one from Office Supplies to Sales make the three skipped, and the first and
    // last rows are written.
    ASSERT_EQ(DelimitedImport::doimporttransaction(
                  mapped({"Account To", "Account From", "Amount"}, {{"rent", "Checking", "1"},
                                                                    {"Nowhere", "checking", "2"},
                                                                    {"NOWHERE", "CHECKING", "3"},
                                                                    {"Sales", "Office Supplies", "4"},
                                                                    {"Rent", "Checking", "5"}}),
                  choices),
              Outcome::Imported);
    // A code of -1 marks a question about one name in the file, in contrast to the 1 and 2 for a
    // whole missing side.
    EXPECT_EQ(picked, QStringList{"Nowhere|-1"});
    EXPECT_EQ(ui.messages().last(),
              QStringLiteral("Imported 2 Transaction(s).\r\r3 skipped due to Account incompatibilities."));
    // Both accounts of the written rows are recalculated.
    EXPECT_EQ(logOf("recalc").size(), 2);
    Q_UNUSED(income);
}

TEST_F(DelimitedImporters, TransactionRowValues) {
    // A fiscal year from July: March 2025 and January 2024 lie in different years.
    Globals::SaveCompanySetting("FiscalYearStartDate", QDateTime(QDate(2020, 7, 1), QTime(0, 0)));
    ASSERT_TRUE(db().commit());
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    ASSERT_TRUE(db().commit());
    choices.rateText = QString();
    ui.answers << "OK" << "Continue";  // two rows have no date
    // The first and third rows have no date, but the dates question comes once for the run. The
    // third row, from Rent to Sales, is skipped as incompatible, and its payee must not be added
    // to the people either.
    ASSERT_EQ(
        DelimitedImport::doimporttransaction(mapped({"Account To", "Account From", "Number", "Payee", "Date", "Amount"},
                                                    {{"Rent", "Checking", "12", "Jane Doe", "", "1"},
                                                     {"Rent", "Checking", "", "jane doe", "1/5/24", "2"},
                                                     {"Sales", "Rent", "7", "Skipped Person", "", "3"}}),
                                             choices),
        Outcome::Imported);
    const auto written = db().query(QStringLiteral(
        "SELECT TransactionAttachedTo, Currency, ExchangeRate, CheckNumber, Payee, DateCreated, FiscalYear "
        "FROM Transactions ORDER BY ID"));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].values[0].toInt(), 0);
    EXPECT_EQ(written[0].values[1].toString(), ModCurrency::defaultcurrency());
    // No currency chosen: the rows keep no rate while rates are not kept per item.
    EXPECT_TRUE(written[0].values[2].isNull());
    EXPECT_EQ(written[0].values[3].toInt(), 12);
    // An empty Number cell is stored as 0.
    EXPECT_EQ(written[1].values[3].toInt(), 0);
    // The second row finds the person the first row has just added, in the same run and with other
    // capitals.
    EXPECT_EQ(written[0].values[4], written[1].values[4]);  // one person for both spellings
    EXPECT_EQ(written[0].values[5].toString(), QStringLiteral("2025-03-15 12:00:00"));
    EXPECT_EQ(written[1].values[5].toString(), QStringLiteral("2024-01-05 00:00:00"));
    // With a year that begins in July, March 2025 belongs to the one begun in July 2024 and
    // January 2024 to the one begun in July 2023. The fiscal year must therefore follow the date
    // of the row and not the day of the import.
    EXPECT_NE(written[0].values[6].toInt(), written[1].values[6].toInt());
    // The new person is an Other with the name split; the skipped row added none.
    const auto people = db().query(QStringLiteral("SELECT FirstName, LastName, Type FROM People"));
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].values[0].toString(), QStringLiteral("Jane"));
    EXPECT_EQ(people[0].values[1].toString(), QStringLiteral("Doe"));
    EXPECT_EQ(people[0].values[2].toInt(), 3);
    Q_UNUSED(sales);
}

// A column whose dates can only be day-first (a first number above 12) is
// read day-first under any locale; two-digit years fall in the hundred
// years that end ten years from today (here 1936 to 2035), four-digit years
// far ahead (a lease's instalments) are read as written, and year-first and
// space-padded dates read; nothing is asked.
TEST_F(DelimitedImporters, DatesReadAsTheFileMeansThem) {
    ui.answers << "OK";
    // The 25 in the second row settles the order for the column, so 06/12/2021 in the row before
    // it is 6 December. The whole column must be looked at before its first date is read. 97 and
    // 74 fall in the 1900s, while 2036 lies just past the window for two-digit years and is still
    // taken as written.
    ASSERT_EQ(DelimitedImport::doimporttransaction(mapped({"Account To", "Account From", "Date", "Amount"},
                                                          {{"Checking", "Rent", "06/12/2021", "1"},
                                                           {"Checking", "Rent", "25/12/2021", "2"},
                                                           {"Checking", "Rent", "2019-11-02", "3"},
                                                           {"Checking", "Rent", " 1/ 8/97", "4"},
                                                           {"Checking", "Rent", "15/06/74", "5"},
                                                           {"Checking", "Rent", "01/02/2036", "6"},
                                                           {"Checking", "Rent", "01/02/2040", "7"}}),
                                                   choices),
              Outcome::Imported);
    QStringList dates;
    for (const auto& r : rows()) dates << r.date;
    EXPECT_EQ(dates, (QStringList{"2021-12-06 00:00:00", "2021-12-25 00:00:00", "2019-11-02 00:00:00",
                                  "1997-08-01 00:00:00", "1974-06-15 00:00:00", "2036-02-01 00:00:00",
                                  "2040-02-01 00:00:00"}));
    // The direction question is the only one, so no date was counted as unreadable or missing.
    EXPECT_EQ(asked(), QStringList{QStringLiteral("Please Check confirm your desired Account To and Account From!")});
}

// A date in a form of the user's own that the numeric reader leaves to the
// typed-date reader (the Korean "yy. M. d.") takes an imported two-digit
// year's hundred years too, and its four-digit year as written.
TEST_F(DelimitedImporters, TheUsersOwnDateFormTakesTheImportsYears) {
    // The locale is pinned before the import, as it decides which typed forms of a date can be
    // read.
    PinnedLocale korean("ko_KR");
    // The date order learned from earlier input outlives a single test. It is cleared here so that
    // nothing learned before decides these dates, and again at the end so that nothing learned
    // here reaches another test.
    ModDataDoers::resetLearnedDateOrder();
    ui.answers << "OK";
    ASSERT_EQ(DelimitedImport::doimporttransaction(mapped({"Account To", "Account From", "Date", "Amount"},
                                                          {{"Checking", "Rent", "74. 6. 15.", "1"},
                                                           {"Checking", "Rent", "2040. 6. 15.", "2"}}),
                                                   choices),
              Outcome::Imported);
    QStringList dates;
    for (const auto& r : rows()) dates << r.date;
    EXPECT_EQ(dates, (QStringList{"1974-06-15 00:00:00", "2040-06-15 00:00:00"}));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("Please Check confirm your desired Account To and Account From!")});
    ModDataDoers::resetLearnedDateOrder();
}

// Amounts beyond the import's bounds refuse the import, naming the line,
// instead of being written as 0; unreadable dates are told before anything
// is written, and Cancel writes nothing.
TEST_F(DelimitedImporters, OutOfRangeAmountsAndUnreadableDatesStopBeforeWriting) {
    const QStringList headings{"Account To", "Account From", "Date", "Amount"};
    MappedTable table = mapped(headings, {{"Checking", "Rent", "1/2/2025", "1"},
                                          {"Checking", "Rent", "1/3/2025", "99999999999999999999"}});
    table.firstLine = 3;
    // Refused before the direction is asked: the question tells an amount.
    EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Stopped);
    EXPECT_TRUE(asked().isEmpty());
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().text, QStringLiteral("There was an error importing the file."));
    EXPECT_EQ(ui.shown.last().explanation,
              QStringLiteral("Line 4: The amount \"99999999999999999999\" is out of range."));
    EXPECT_TRUE(rows().empty());

    // The questions are looked up by position below, so what the last run showed has to go first.
    ui.shown.clear();
    ui.answers << "OK";  // then the dates question goes unanswered: Cancel
    // 31/31/2025 fits neither order of day and month, so it is unreadable and settles nothing for
    // the column; 1/3/2025 is still read month first, as 3 January.
    table = mapped(headings, {{"Checking", "Rent", "31/31/2025", "1"}, {"Checking", "Rent", "1/3/2025", "2"}});
    EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Stopped);
    // Position 0 is the direction question. QStringList::value gives an empty string when there is
    // no second question, so a missing one fails the comparison instead of ending the test run.
    EXPECT_EQ(asked().value(1), QStringLiteral("Some dates cannot be read."));
    EXPECT_TRUE(rows().empty());

    ui.shown.clear();
    ui.answers << "OK" << "Continue";
    EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Imported);
    ASSERT_EQ(rows().size(), 2u);
    // Continue gives the unreadable date the fixture's fixed current time; the readable one beside
    // it keeps its own date.
    EXPECT_EQ(rows()[0].date, QStringLiteral("2025-03-15 12:00:00"));
    EXPECT_EQ(rows()[1].date, QStringLiteral("2025-01-03 00:00:00"));

    // A placeholder year is no date either.
    ui.shown.clear();
    ui.answers << "OK";
    table = mapped(headings, {{"Checking", "Rent", "12/31/9999", "1"}});
    EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Stopped);
    EXPECT_EQ(asked().value(1), QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(rows().size(), 2u);

    // The bound holds for accounts too, and on the negative side.
    const MappedTable accounts = mapped({"Name", "Opening Balance"}, {{"Big", "-99999999999999999999"}});
    EXPECT_EQ(DelimitedImport::doimportaccount(accounts, false), Outcome::Stopped);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Big'")), 0);

    // A check number is bounded by the largest the file holds exactly, is
    // whole, and is called what it is.
    const QString takes = QStringLiteral(" The check number takes a whole number from 0 to 9,007,199,254,740,991.");
    // The limit is 2^53 - 1, and the second case is exactly one above it. The message repeats the
    // number as typed, so 9007199254740992 must not come back rounded. A fraction, a word and a
    // negative number have reasons of their own, and the same sentence on what is accepted follows
    // each.
    const struct {
        const char* number;
        QString explanation;
    } checks[] = {
        {"1001.7", "Line 3: The number 1001.7 is not a whole number." + takes},
        {"9007199254740992", "Line 3: The number 9007199254740992 is too large. A number here can be at most "
                             "9,007,199,254,740,991." + takes},
        {"one", "Line 3: \"one\" cannot be read as a number." + takes},
        {"-5", "Line 3: The number -5 is too small. A number here must be at least 0." + takes},
    };
    for (const auto& c : checks) {
        ui.shown.clear();
        ui.answers << "OK";
        table = mapped({"Account To", "Account From", "Date", "Amount", "Number"},
                       {{"Checking", "Rent", "1/2/2025", "1", QString::fromUtf8(c.number)}});
        table.firstLine = 3;
        EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Stopped) << c.number;
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_EQ(ui.shown.last().explanation, c.explanation);
    }
    // Removes any OK that a refused run left unused; it would otherwise be taken as the answer in
    // the next run.
    ui.answers.clear();
    EXPECT_EQ(rows().size(), 2u);
    ui.answers << "OK";
    // This number is far too large for 32 bits but below the limit, so it must be stored digit for
    // digit.
    table = mapped({"Account To", "Account From", "Date", "Amount", "Number"},
                   {{"Checking", "Rent", "1/2/2025", "1", "1000000000000000"}});
    EXPECT_EQ(DelimitedImport::doimporttransaction(table, choices), Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE CheckNumber = 1000000000000000")), 1);
}

// The dates question names the rows it is about: those whose date cannot be
// read and those without one, each with its first lines; a longer list ends
// in one ellipsis.
TEST_F(DelimitedImporters, TheDatesQuestionListsUnreadableAndMissingDates) {
    struct Case {
        const char* name;
        QStringList dates;
        const char* explanation;
    };
    // Line numbers start at 1 because the table keeps its default first line. Each kind lists at
    // most five lines and then "...", so seven bad dates show 1 to 5 while the count still says 7.
    // A cell with just a space counts as having no date, not as unreadable, and a kind with no
    // rows is left out of the text.
    const Case cases[] = {
        {"seven unreadable",
         {"x", "x", "13/45/2025", "x", "y", "x", "z"},
         "7 row(s) have a date that cannot be read, first on line(s) 1, 2, 3, 4, 5... Continue dates them today; "
         "Cancel imports nothing."},
        {"both kinds",
         {"1/2/2025", "", "x", " ", "1/3/2025", "31/31/2025"},
         "2 row(s) have a date that cannot be read, first on line(s) 3, 6. 2 row(s) have no date, first on line(s) "
         "2, 4. Continue dates them today; Cancel imports nothing."},
        {"many undated",
         {"", "", "", "", "", "", "1/3/2025"},
         "6 row(s) have no date, first on line(s) 1, 2, 3, 4, 5... Continue dates them today; Cancel imports "
         "nothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        QVector<QStringList> table;
        for (const QString& date : c.dates) table << QStringList{"Checking", "Rent", date, "1"};
        ui.answers << "OK";  // the direction; the dates question goes unanswered: Cancel
        EXPECT_EQ(DelimitedImport::doimporttransaction(mapped({"Account To", "Account From", "Date", "Amount"}, table),
                                                       choices),
                  Outcome::Stopped);
        // Exactly two dialogs: the direction, then the dates. Since Cancel ends each run before
        // anything is written, the cases need no clearing of the table in between.
        ASSERT_EQ(ui.shown.size(), 2);
        EXPECT_EQ(ui.shown[1].text, QStringLiteral("Some dates cannot be read."));
        EXPECT_EQ(ui.shown[1].explanation, QString::fromUtf8(c.explanation));
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(DelimitedImporters, CurrencyAndRateGoOnEveryRow) {
    // A currency is given as its identifier, symbol, code and rate. The second rate has ten
    // decimals on purpose, two more than the rate text keeps.
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "\u20AC", "EUR", "1.2345678912"}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    // With no currency named, the popup selects the default one, which is also marked in its text.
    const DelimitedImport::CurrencyRows popup = DelimitedImport::loadcurrencies(QString());
    EXPECT_EQ(popup.texts, (QStringList{"$ (USD) DEFAULT", "\u20AC (EUR)"}));
    EXPECT_EQ(popup.selected, 0);
    EXPECT_EQ(DelimitedImport::rateText(QStringLiteral("CU-1111")), QStringLiteral("1.00"));
    choices.currency = QStringLiteral("CU-2222");
    // The rate travels as text, the way the window would hand it over: "1.2345678912" becomes
    // "1.23456789". That shortened value is what the row must store, not the longer one from the
    // currency table.
    choices.rateText = DelimitedImport::rateText(choices.currency);
    EXPECT_EQ(choices.rateText, QStringLiteral("1.23456789"));
    ui.answers << "OK";
    ASSERT_EQ(
        DelimitedImport::doimporttransaction(mapped({"Account To", "Account From"}, {{"Rent", "Checking"}}), choices),
        Outcome::Imported);
    const QVariantList r = row(QStringLiteral("SELECT Currency, ExchangeRate FROM Transactions"));
    EXPECT_EQ(r[0].toString(), QStringLiteral("CU-2222"));
    EXPECT_DOUBLE_EQ(r[1].toDouble(), 1.23456789);
    // An empty table fills nothing and selects nothing.
    ModCurrency::setcurrencies({});
    EXPECT_EQ(DelimitedImport::loadcurrencies(QString()).selected, -1);
}

TEST(DelimitedDirection, TheFirstLineInWords) {
    // The expected amounts have a comma for thousands and a point for decimals, so the locale is
    // pinned for the test.
    PinnedLocale locale("en_US");
    struct Case {
        QStringList headings;
        QStringList first;
        const char* amount;
        const char* from;
        const char* to;
    };
    // The amount is shown without its sign, and a negative one swaps the two sides instead: -25.5
    // from Checking to Groceries reads as 25.50 from Groceries to Checking. A credit of 7 is
    // stored as -7 and swaps as well. A side without a column gets a placeholder, which swaps like
    // a name. An empty Debit cell writes no amount and shows nothing, while an empty Amount cell
    // writes 0 and shows ".00".
    const Case cases[] = {
        {{"Amount", "Account From", "Account To"},
         {"-25.5", "Checking", "Groceries"},
         "25.50",
         "Groceries",
         "Checking"},
        {{"Amount", "Account From", "Account To"}, {"25.5", "Checking", "Groceries"}, "25.50", "Checking", "Groceries"},
        {{"amount", "account from"}, {"1234", "Checking"}, "1,234.00", "Checking", "Your Account To"},
        {{"Amount", "Account To"}, {"-7", "Rent"}, "7.00", "Rent", "Your Account From"},
        // The amount the row stores, whichever column writes it.
        {{"Debit Amount", "Account To"}, {"-7", "Rent"}, "7.00", "Rent", "Your Account From"},
        {{"Credit Amount", "Account To"}, {"7", "Rent"}, "7.00", "Rent", "Your Account From"},
        {{"Debit Amount", "Account To"}, {"", "Rent"}, "", "Your Account From", "Rent"},
        {{"Amount", "Account To"}, {"", "Rent"}, ".00", "Your Account From", "Rent"},
        {{"Amount", "Account To"}, {"0.5", "Rent"}, ".50", "Your Account From", "Rent"},
    };
    for (const Case& c : cases) {
        // The table holds just the first line, and the amounts are not inverted.
        const auto d = DelimitedImport::firstLineDirection({c.headings, {c.first}}, false, ImportText::Notation());
        EXPECT_EQ(d.amount, QString::fromLatin1(c.amount)) << c.first.join(',').toStdString();
        EXPECT_EQ(d.from, QString::fromLatin1(c.from)) << c.first.join(',').toStdString();
        EXPECT_EQ(d.to, QString::fromLatin1(c.to)) << c.first.join(',').toStdString();
    }
    // With an empty amount the sentence keeps the spaces on both sides of it, hence the two spaces
    // after "example:".
    EXPECT_EQ(DelimitedImport::directionExplanation({"", "A", "B"}),
              QStringLiteral("Make sure you have selected the desired direction for these transactions. Your first "
                             "import line as an example:  will be paid from A to B"));
}
