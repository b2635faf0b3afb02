#pragma once

namespace qinghe {

class Program;

enum class NewShopOutcome {
    Present,  // the folder already holds a shop: nothing asked
    Created,  // a new shop was made and its admin password shown
    Declined, // the user did not want one: the run ends quietly
    Failed,   // it could not be made; the user was told why
};

// Before the login: when the program's folder holds no shop, asks whether to make one there. On yes
// it is made as "qinghe-admin init" makes it, with a generated password for "admin" that is shown
// once, in a window from which it can be copied.
NewShopOutcome offerNewShop(Program& program);

} // namespace qinghe
