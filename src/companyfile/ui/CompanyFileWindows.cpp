/*
 * Hands the opening code a password prompt built afresh for each check, and loads the prompt's
 * picture from the compiled-in resources.
 */
#include "companyfile/ui/CompanyFileWindows.h"

#include "base/OpeningHooks.h"
#include "companyfile/ui/WinPasswordEntry.h"

// Kept at global scope: inside a namespace the macro's function declaration would not link.
static void initCompanyFileResources() { Q_INIT_RESOURCE(companyfile); }

namespace CompanyFileWindows {

void install() {
    initCompanyFileResources();
    OpeningHooks::instance().passwordPrompt = [](const QString& stored) {
        WinPasswordEntry prompt;
        return prompt.DoModal(stored);
    };
}

const QPixmap& lock70() {
    static const QPixmap picture = [] {
        initCompanyFileResources();
        return QPixmap(QStringLiteral(":/companyfile/lock70.png"));
    }();
    return picture;
}

}  // namespace CompanyFileWindows
