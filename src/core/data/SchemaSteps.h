#pragma once

#include "data/Connection.h"

#include <QString>

#include <vector>

namespace qinghe {

// One step of the shop's schema, from one version to the next, for both engines: its statements are
// written once where the two dialects agree, and a step that must differ carries the server's own text.
struct SchemaStep {
    QString statements;
    QString serverStatements; // empty: the same statements
    // A step that adds unique keys waits, in a shop that holds duplicates, until they are resolved:
    // the shop opens and works as before meanwhile, and qinghe-admin check names them.
    bool addsUniqueKeys = false;

    const QString& text(Engine engine) const
    {
        return engine == Engine::Server && !serverStatements.isEmpty() ? serverStatements : statements;
    }
};

// The steps from schema version 1 (schema.sql) up: schemaSteps()[n] takes version n+1 to n+2.
const std::vector<SchemaStep>& schemaSteps();

} // namespace qinghe
