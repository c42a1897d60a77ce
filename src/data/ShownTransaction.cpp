/*
 * Appends a transaction's non-empty texts, each under its localized label, to the question's
 * sentence.
 */
#include "data/ShownTransaction.h"

#include "base/localizations.h"

#include <QStringList>

namespace Globals {

QString AskedAbout(const QString& sentence, const ShownTransaction& shown) {
    QStringList lines;
    const std::pair<const char*, const QString&> named[] = {
        {"Date: %1", shown.date}, {"Payee: %1", shown.payee}, {"Amount: %1", shown.amount}};
    for (const auto& [label, text] : named)
        if (!text.isEmpty())
            lines << localizations::getlocalstring(QString::fromUtf8(label)).arg(text);
    // With every text empty the sentence goes back as it came, so no blank line trails it.
    if (lines.isEmpty())
        return sentence;
    return sentence + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace Globals
