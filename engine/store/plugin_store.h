// What a library keeps of the local plug-ins installed on the device: which packages are active
// in it, and the receipt of every plug-in action its rules ran or previewed.
#pragma once

#include "store/library.h"

#include <string>
#include <vector>

namespace qe {

struct PluginPackageKey {
    std::string pluginId;
    std::string packageVersion;
    std::string packageDigest;
    bool operator==(const PluginPackageKey &) const = default;
};

bool pluginActiveInLibrary(Library &lib, const PluginPackageKey &key);
void setPluginActiveInLibrary(Library &lib, const PluginPackageKey &key, bool active);

// Receipts as JSON texts, kept in the order they were written.
void recordPluginReceipts(Library &lib, const std::string &correlationId, const std::vector<std::string> &receipts);
std::vector<std::string> pluginReceipts(Library &lib, const std::string &correlationId);

} // namespace qe
