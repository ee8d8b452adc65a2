// Local plug-in packages: our package format, its strict review, the device's registry of
// installed packages (one JSON file in the data folder, written atomically), what each package
// contributes, and the declarative tag proposals the engine evaluates for them. No package code
// is ever run: the one kind of component is data the engine reads.
//
// A package file is JSON {"format": 1, "payload": Base64 manifest, "signing_key_id": text,
// "signature": Base64 Ed25519 signature over the payload's bytes}. Only keys the device trusts
// admit a package: "<data folder>/plugins/trusted_keys.json", edited by hand,
// {"keys": [{"id": text, "public_key": Base64 of 32 bytes}]}.
#pragma once

#include "store/library.h"
#include "store/plugin_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe::plugins {

inline constexpr size_t kMaxPackageBytes = 4 * 1024 * 1024;
inline const char *const kReadMetadata = "assets.readMetadata";
inline const char *const kWriteMetadata = "assets.writeMetadata";

struct TagTest {
    std::string field; // "title", "description", "mime_type", "tags"
    std::string op;    // "contains", "equals", "starts_with"
    std::string value;
};

struct Contribution {
    std::string capabilityId;
    std::string contributionId;
    std::string displayName;
    std::string description;
    std::string risk;
    bool approvalRequired = false;
    // The component: a tag proposed for the assets that pass every test.
    std::string tag;
    std::string explanation;
    std::vector<TagTest> tests;
    std::string componentDigest;
};

struct Manifest {
    std::string pluginId;
    std::string version;
    std::string publisher;
    std::string providerId;
    bool providerApprovalRequired = false;
    std::vector<std::string> permissions;
    std::optional<std::string> iconDataUri;
    std::vector<Contribution> contributions;
};

struct Review {
    bool admitted = false;
    std::vector<std::string> reasons;
    std::string digest;
    std::string signingKeyId;
    std::optional<Manifest> manifest;
};

// Reads and checks a package; never throws for what the bytes hold.
Review reviewPackage(const std::vector<uint8_t> &bytes);
// The review as the interface's JSON text.
std::string reviewJson(const Review &review);

// Checks the package again, stores it, grants what it asked for and activates it in `lib`
// (when a library is open). Fails with the review's reasons when it is not admitted.
std::string install(const std::vector<uint8_t> &bytes, Library *lib);

// Every contribution of every package the device knows, in the interface's JSON form.
nlohmann::json listRecords(Library *lib);
// The contributions rules may use here: enabled and needing no approval.
nlohmann::json listEligible(Library *lib);

void grant(const PluginPackageKey &key);
void deny(const PluginPackageKey &key);
void remove(const PluginPackageKey &key, Library *lib);
void setEnabled(const PluginPackageKey &key, bool enabled, Library *lib);

// One installed capability, as a rule's action addresses it.
struct Capability {
    PluginPackageKey key;
    std::string providerId;
    std::string capabilityId;
    std::string contributionId;
};

enum class CapabilityState { missing, disabled, enabled };
struct ResolvedCapability {
    CapabilityState state = CapabilityState::missing;
    std::string publisher;
    std::vector<std::string> granted;
    std::optional<Contribution> contribution;
};
ResolvedCapability resolve(const Capability &capability, Library &lib);

// Whether `asset`'s metadata passes every test of the contribution.
bool proposes(const Contribution &contribution, const std::string &title, const std::string &description,
              const std::string &mimeType, const std::vector<std::string> &tags);

} // namespace qe::plugins
