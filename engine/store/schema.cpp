#include "schema.h"

#include "runtime.h"

#include <vector>

namespace qe {

namespace {
// Each entry moves the schema from version i to i + 1. Released libraries rely on the
// earlier entries, so only append.
const std::vector<const char *> &migrations()
{
    static const std::vector<const char *> list = {
        // 1: library identity
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);",
    };
    return list;
}
} // namespace

int currentSchemaVersion()
{
    return int(migrations().size());
}

void migrate(Database &db)
{
    db.transaction([&] {
        auto q = db.prepare("PRAGMA user_version");
        q.step();
        const int version = int(q.int64(0));
        if (version > currentSchemaVersion())
            throw Failure("This library was created by a newer version of Quonta (schema " + std::to_string(version) + ")");
        for (int v = version; v < currentSchemaVersion(); ++v) {
            db.exec(migrations()[size_t(v)]);
            db.exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        }
    });
}

} // namespace qe
