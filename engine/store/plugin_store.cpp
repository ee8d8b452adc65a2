/*
 * Keeps two kinds of rows in the library's own database: the plug-in packages active in it and the
 * receipts written under a correlation id. A package is matched on id, version and digest
 * together, so another build of the same plug-in counts as a different package. Both writers run
 * inside a transaction.
 */
#include "store/plugin_store.h"

#include "store/database.h"

namespace qe {

bool pluginActiveInLibrary(Library &lib, const PluginPackageKey &key)
{
    auto q = lib.db().prepare("SELECT 1 FROM plugin_activations WHERE plugin_id = ? AND package_version = ? AND package_digest = ?");
    q.bind(1, key.pluginId).bind(2, key.packageVersion).bind(3, key.packageDigest);
    return q.step();
}

void setPluginActiveInLibrary(Library &lib, const PluginPackageKey &key, bool active)
{
    lib.db().transaction([&] {
        if (active) {
            // OR IGNORE skips a row that would break a uniqueness rule of the table instead of
            // failing.
            auto q = lib.db().prepare("INSERT OR IGNORE INTO plugin_activations (plugin_id, package_version, package_digest) VALUES (?, ?, ?)");
            q.bind(1, key.pluginId).bind(2, key.packageVersion).bind(3, key.packageDigest);
            q.step();
        } else {
            // Other versions of the plug-in keep their rows, and deleting a package that is not
            // active changes nothing.
            auto q = lib.db().prepare("DELETE FROM plugin_activations WHERE plugin_id = ? AND package_version = ? AND package_digest = ?");
            q.bind(1, key.pluginId).bind(2, key.packageVersion).bind(3, key.packageDigest);
            q.step();
        }
    });
}

void recordPluginReceipts(Library &lib, const std::string &correlationId, const std::vector<std::string> &receipts)
{
    if (receipts.empty())
        return;
    // One transaction holds the whole batch, so the receipts of one call are written together.
    lib.db().transaction([&] {
        for (const auto &r : receipts) {
            auto q = lib.db().prepare("INSERT INTO plugin_action_receipts (correlation_id, receipt) VALUES (?, ?)");
            q.bind(1, correlationId).bind(2, r);
            q.step();
        }
    });
}

// Sorting by seq gives the order of writing; an unknown id gives an empty list.
std::vector<std::string> pluginReceipts(Library &lib, const std::string &correlationId)
{
    std::vector<std::string> out;
    auto q = lib.db().prepare("SELECT receipt FROM plugin_action_receipts WHERE correlation_id = ? ORDER BY seq");
    q.bind(1, correlationId);
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

} // namespace qe
