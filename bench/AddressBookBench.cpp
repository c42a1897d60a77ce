// The address-book import on a vCard file of 10,000 cards (names, e-mail,
// phones, an address, categories, a few group cards): reading the file into
// the store, and one rebuild of the people list for a typed search.
//
// Targets: the read under 200 ms, a search rebuild under 50 ms.

#include "import/AddressBookPeople.h"
#include "platform/VCardContactSource.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int kCards = 10000;

struct BookFile {
    QTemporaryDir dir;
    QString path;
};

const BookFile& bookFile() {
    static BookFile f = [] {
        BookFile out;
        out.path = out.dir.filePath(QStringLiteral("book.vcf"));
        const char* firsts[] = {"Ann", "Bob", "Cy", "Dana", "Eve", "Finn", "Gus", "Hana", "Ivo", "Jo"};
        const char* lasts[] = {"Lee", "Lane", "Ray", "Moe", "Stark", "Wu", "Ng", "Ortiz", "Berg", "Cole"};
        QRandomGenerator rng(20261213);
        QByteArray text;
        for (int i = 0; i < kCards; ++i) {
            const QByteArray first = firsts[rng.bounded(10)];
            const QByteArray last = lasts[rng.bounded(10)];
            const QByteArray n = QByteArray::number(i);
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-" + n + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" +
                    first + " " + last + "\r\nORG:Company " + QByteArray::number(rng.bounded(500)) +
                    "\r\nEMAIL;TYPE=INTERNET,pref:" + first.toLower() + n + "@example.org\r\n" +
                    "TEL;TYPE=WORK,VOICE:555-" + n + "\r\nTEL;TYPE=CELL:555-9" + n +
                    "\r\nADR;TYPE=WORK:;;" + n + " Main St;Town;ST;12345;Land\r\n" +
                    "NOTE:Met at the fair\\, booth " + n + "\r\nCATEGORIES:Region " +
                    QByteArray::number(rng.bounded(20)) + "\r\nEND:VCARD\r\n";
        }
        for (int g = 0; g < 10; ++g) {
            text += "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nUID:group-" + QByteArray::number(g) +
                    "\r\nFN:Group " + QByteArray::number(g) + "\r\n";
            for (int m = g; m < kCards; m += 37)
                text += "MEMBER:urn:uuid:card-" + QByteArray::number(m) + "\r\n";
            text += "END:VCARD\r\n";
        }
        QFile file(out.path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return out;
    }();
    return f;
}

void BM_ReadVCardFile(benchmark::State& state) {
    const QString path = bookFile().path;
    for (auto _ : state) {
        VCardContactSource book(path);
        benchmark::DoNotOptimize(book.people().size());
    }
}
BENCHMARK(BM_ReadVCardFile)->Unit(benchmark::kMillisecond);

void BM_SearchRebuild(benchmark::State& state) {
    VCardContactSource book(bookFile().path);
    AddressBookPeople::Selection checked;
    for (int i = 0; i < kCards; i += 10)
        checked.set(QStringLiteral("card-%1").arg(i), true);
    for (auto _ : state) {
        // What one keystroke does: the book (unchanged, so not re-read), the
        // groups and the filtered rows with their checks.
        const auto rows =
            AddressBookPeople::listRows(book.people(), book.groups(), QString(), QStringLiteral("an"), checked);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_SearchRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
