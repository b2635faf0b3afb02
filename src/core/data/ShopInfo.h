#pragma once

#include <QString>

namespace qinghe {

// The shop's name, telephone and address from the settings file as they were at sign-in; printed documents
// carry them beside the values read at printing time.
struct ShopInfo {
    QString shopName;
    QString phone;
    QString address;
};

} // namespace qinghe
