#pragma once

#include <QDateTime>

#include <functional>

namespace db {
class Database;
}

// The sample business a new user can try the program out on.
namespace SampleData {
// A whole number from `low` to `high`, both included.
using WholeNumber = std::function<int(int low, int high)>;

// Inserts the six accounts, four people and three years of rent, sales with
// their fee parts and professional fees up to Clock::now(), drawing from
// `draw` in a fixed order: the twelve month factors, one per sale, then
// amount and step per professional fee. Writes without committing; a failed
// insert passes on as db::DatabaseError.
void Insert(db::Database& db, const WholeNumber& draw);

// Shows the chart window once the sample is committed. The chart window
// installs itself here; until then nothing is shown.
// Fills the open company file with a sample business over the last three
// years, commits once and shows the chart window. A failed write is shown and
// rolled back whole, and false returned.
bool DoGenerateRandomData();

void setShowChartWindow(std::function<void()> show);  // empty restores the default
}  // namespace SampleData
