#include "data/RecordQuery.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"

namespace RecordQuery {

bool firstRow(const QString& sql, const QVariantList& params, const std::function<void(const db::Statement&)>& read) {
    db::Database& db = OpenCompany::instance().db();
    try {
        auto st = db.prepare(sql);
        st.bindAll(params);
        st.step();
        read(st);
        return true;
    } catch (const db::DatabaseError& e) {
        // Every caller goes on with empty values, so the query names the place.
        FailureLog::swallowed(lcData(), ("RecordQuery::firstRow (" + sql.toUtf8() + ')').constData(), e);
        return false;
    }
}

}  // namespace RecordQuery
