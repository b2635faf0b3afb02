#include "data/ServerCompaction.h"

#include "data/PgConnection.h"

namespace qinghe {

bool compactServerShop(const ServerAddress& server, QString* error)
{
    PgConnection pg;
    // VACUUM runs outside any transaction: a statement of its own.
    const bool done = pg.open(server) && pg.write(QStringLiteral("VACUUM (ANALYZE)")).ok();
    if (!done && error)
        *error = pg.errorText();
    return done;
}

} // namespace qinghe
