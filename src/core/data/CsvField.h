#pragma once

#include <QString>

namespace qinghe {

// One field of a CSV file as written: quoted when it holds a comma, a quote or a line break (quotes
// doubled). A text that a spreadsheet would take for a formula (=, +, -, @ first) gets a leading
// apostrophe unless it is a plain number, so a customer's name can never run as one.
QString csvField(const QString& value, bool numberColumn);

} // namespace qinghe
