#pragma once

#include <QString>

#include <optional>

namespace qinghe {

// A part picked in the parts stock window: its number (the stock row's key; nothing when the row holds
// no part) and its figures as the stock grid shows them.
struct PartPick {
    std::optional<qint64> number;
    QString code; // "PJ-" and the part number, as the part lines show it
    QString name;
    QString model;
    QString salePrice;
    QString purchasePrice;
};

// A window that takes parts picked in the parts stock window (the repair workbench, for its
// selected job). The stock window finds it as the window that opened it.
class PartPickTarget {
public:
    // Whether a pick now would go somewhere (a job is selected).
    virtual bool hasSelectedJob() const = 0;
    // Takes the part; false when it was refused or failed (and the user was told).
    virtual bool receivePart(const PartPick& part) = 0;

protected:
    ~PartPickTarget() = default;
};

} // namespace qinghe
