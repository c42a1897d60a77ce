/*
 * Rebuilds the account submenu from the open company's database, and supplies the caption escaping
 * it uses along with the display scale. A company without accounts, a failed query and no open
 * company all end in the same disabled line.
 */
#include "controls/AccountReportMenu.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "controls/GraphicsExtras.h"
#include "controls/MenuBar1.h"
#include "db/Database.h"

namespace Globals {

float ScalingFactor() {
    const double scale = GraphicsExtras::backingScale(Windows::service().mainWindow());
    // A zero or negative answer becomes 1.0, so callers can multiply or divide by the result.
    return scale > 0 ? static_cast<float>(scale) : 1.0f;
}

QString menuText(const QString& name) {
    QString out = name;
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void BuildDorivoriMenu() {
    OpenCompany& core = OpenCompany::instance();
    core.addcurrentmethod(QStringLiteral("00506-0006R"));
    MenuBar1& bar = MenuBar1::instance();
    MenuItem* submenu = bar.find(QStringLiteral("ReportsSpecificAccountReport"));
    if (!submenu)
        return;
    // Counts down because removal shifts later items: counting up over three would leave the
    // second behind.
    for (int i = submenu->count() - 1; i >= 0; --i)
        submenu->remove(i);

    std::vector<db::Row> rows;
    if (core.hasOpenCompany()) {
        try {
            rows = core.OrdersDB->query(QStringLiteral("SELECT Name, ID, Type FROM Dorivori ORDER BY Name COLLATE NOCASE"));
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcApp(), "Globals::BuildDorivoriMenu", e);
            rows.clear();  // no record set: the empty line below
        }
    }
    for (const db::Row& row : rows) {
        auto item = std::make_unique<MenuItem>();
        // The items share one Name, so the Tag tells the accounts apart.
        item->Tag = row.value(QStringLiteral("ID")).toInt();
        item->Text = menuText(row.value(QStringLiteral("Name")).toString());
        item->AutoEnable = false;
        item->Enabled = true;
        item->Name = QStringLiteral("SummariesMenuPresetItem");
        submenu->append(std::move(item));
    }
    if (rows.empty()) {
        auto item = std::make_unique<MenuItem>();
        item->Text = QStringLiteral("    ") + menuText(localizations::getlocalstring(QStringLiteral("No Available Dorivori")));
        item->Name = QStringLiteral("noavailablepresets");
        item->AutoEnable = false;
        item->Enabled = false;
        submenu->append(std::move(item));
    }
    // Announced once, after the last item is in place.
    bar.structureChanged();
}

}  // namespace Globals
