#pragma once

#include "data/Connection.h"

#include <QString>

// The few expressions of the reports that the two engines write differently.
//
// Every statement of a period reads its rows by the date index (completion or intake). A settled job
// is tested with "+j.维修状态 = 4": nearly every job of a shop's history is settled, and the plus keeps
// the file engine from taking the status index for it, which would read the whole history.
namespace qinghe {

// Days from one stored date-time to another, with the fraction of a day; NULL when either is missing.
QString daysBetween(Engine engine, const QString& from, const QString& to);

// A name as a report row shows it: an empty one as "（未指定）".
QString nameLabel(const QString& name);

} // namespace qinghe
