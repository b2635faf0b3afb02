#pragma once

#include "data/Connection.h"

#include <QString>

// The few expressions of the reports that the two engines write differently.
namespace qinghe {

// Days from one stored date-time to another, with the fraction of a day; NULL when either is missing.
QString daysBetween(Engine engine, const QString& from, const QString& to);

// A name as a report row shows it: an empty one as "（未指定）".
QString nameLabel(const QString& name);

} // namespace qinghe
