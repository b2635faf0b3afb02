#pragma once

#include <QString>

namespace qinghe {

// A part picked in the parts stock window, as the stock grid shows it.
struct PartPick {
    QString code; // "PJ-" and the part number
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
