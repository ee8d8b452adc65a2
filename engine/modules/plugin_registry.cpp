/*
 * Reviews signed plug-in packages, records them in a registry file on the device and works out
 * which of their contributions may run in a library. reviewPackage checks the bytes and parses the
 * manifest; install stores the package under its digest and adds an Entry. The listing functions
 * and resolve go through records(), which recomputes each state from the trusted keys, the stored
 * package and the library's own active flag. Functions that use the registry hold g_registry from
 * reading to writing, while the helpers expect the caller to hold it. proposes runs a
 * contribution's tests against one asset's metadata.
 */
#include "modules/plugin_registry.h"

#include "core/app_state.h"
#include "core/failure.h"
#include "core/util.h"
#include "media/content_hash.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe::plugins {
namespace {

// Counted in bytes, as std::string::size does, so text outside ASCII reaches the limit with fewer
// than 512 characters.
constexpr size_t kMaxText = 512;
constexpr size_t kMaxContributions = 32;
// The refusal message in parseManifest spells out 16, and the icon message spells out 256 KiB, so
// a changed limit needs its message changed too.
constexpr size_t kMaxTests = 16;
constexpr size_t kMaxIconBytes = 256 * 1024;
const std::set<std::string> kPermissions{kReadMetadata, kWriteMetadata};
// proposes() handles the first three by name and treats anything else as "tags". A field added
// here without a branch there would be tested against the tags.
const std::set<std::string> kFields{"title", "description", "mime_type", "tags"};
// proposes() runs an operator other than "equals" and "starts_with" as "contains", so a new name
// needs its own branch there.
const std::set<std::string> kOps{"contains", "equals", "starts_with"};
const std::set<std::string> kRisks{"low", "medium", "high"};

// Registry and package files change under this lock, so two calls never interleave a write.
std::mutex g_registry;

// Why a package is refused: collected, never thrown past the review.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

fs::path pluginsDir() { return AppState::instance().appDataDir() / "plugins"; }
fs::path registryPath() { return pluginsDir() / "registry.json"; }
// The digest in the name gives identical bytes a single file, and lets effectiveState() check the
// content against the name later.
fs::path packagePath(const std::string &digest) { return pluginsDir() / "packages" / (digest + ".quonta-plugin"); }

// Gives nothing both when the file cannot be opened and when it holds more than `limit` bytes; a
// file of exactly `limit` bytes is still read.
std::optional<std::string> readFile(const fs::path &path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string out;
    char buf[65536];
    // The last read usually comes up short and fails, yet gcount() still holds its bytes; without
    // the second condition the end of the file would be lost. A file of 70000 bytes gives 65536,
    // then 4464 with a failed read, then 0, which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        out.append(buf, size_t(in.gcount()));
        if (out.size() > limit)
            return std::nullopt;
    }
    return out;
}

// Decodes standard padded Base64. `limit` is the size wanted after decoding, not the length of the
// text.
std::optional<std::string> base64(const std::string &text, size_t limit)
{
    // A rough bound taken before allocating: four characters carry three bytes, plus some slack. A
    // limit of 64 allows 64 * 4 / 3 + 8 = 93 characters, which can decode to slightly more than 64
    // bytes, so callers that need an exact size check it themselves.
    if (text.size() > limit * 4 / 3 + 8)
        return std::nullopt;
    // Decoded data is never longer than its text, so a buffer of the text's size is enough;
    // resize() then cuts it to the real length.
    std::string out(text.size(), '\0');
    size_t len = 0;
    // The first null means that no characters are skipped, so a line break inside the text makes
    // decoding fail. The last null leaves no place to report where decoding stopped, so sodium
    // also fails on anything left over at the end.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string toBase64(const std::string &bytes)
{
    // The encoded length includes a terminating zero, which the resize below removes. Eight bytes
    // need 13 here and end up as 12 characters.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The keys this device trusts, by id; a missing or broken file trusts none.
std::map<std::string, std::string> trustedKeys()
{
    std::map<std::string, std::string> keys;
    const auto text = readFile(pluginsDir() / "trusted_keys.json", 1024 * 1024);
    if (!text)
        return keys;
    // With exceptions switched off, broken JSON comes back as a discarded value, which the
    // is_object() test then turns away.
    const json doc = json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("keys") || !doc["keys"].is_array())
        return keys;
    // A malformed entry is skipped on its own, so the other keys still count.
    for (const auto &k : doc["keys"]) {
        if (!k.is_object() || !k.contains("id") || !k["id"].is_string() || !k.contains("public_key") || !k["public_key"].is_string())
            continue;
        const auto key = base64(k["public_key"].get<std::string>(), 64);
        // The exact size matters because crypto_sign_verify_detached takes the key as a bare
        // pointer and reads this many bytes from it. When an id is repeated, the last valid entry
        // wins.
        if (key && key->size() == crypto_sign_PUBLICKEYBYTES)
            keys[k["id"].get<std::string>()] = *key;
    }
    return keys;
}

// An unknown field refuses the package instead of being ignored, so a manifest field added later
// has to be listed at the matching call. `o` must already be known to be an object.
void onlyKeys(const json &o, const std::set<std::string> &allowed, const std::string &where)
{
    for (const auto &[k, v] : o.items())
        if (!allowed.count(k))
            throw Refusal("Unknown field \"" + k + "\" in " + where);
}

// With `required` false, a missing field gives an empty string and an empty value is accepted, but
// a value of another type or over the length limit is still refused.
std::string text(const json &o, const char *key, const std::string &where, bool required = true)
{
    if (!o.contains(key)) {
        if (required)
            throw Refusal(std::string("Missing \"") + key + "\" in " + where);
        return {};
    }
    if (!o[key].is_string())
        throw Refusal(std::string("\"") + key + "\" in " + where + " is not a text");
    std::string v = o[key].get<std::string>();
    if (v.size() > kMaxText)
        throw Refusal(std::string("\"") + key + "\" in " + where + " is too long");
    if (required && v.empty())
        throw Refusal(std::string("\"") + key + "\" in " + where + " is empty");
    return v;
}

// A missing flag means false; a present one must be a real JSON boolean, so 1 or "true" is
// refused.
bool flag(const json &o, const char *key, const std::string &where)
{
    if (!o.contains(key))
        return false;
    if (!o[key].is_boolean())
        throw Refusal(std::string("\"") + key + "\" in " + where + " is not true or false");
    return o[key].get<bool>();
}

json object(const json &o, const char *key, const std::string &where)
{
    if (!o.contains(key) || !o[key].is_object())
        throw Refusal(std::string("Missing object \"") + key + "\" in " + where);
    return o[key];
}

// Reports problems in two ways. Whatever cannot be read as a manifest throws Refusal and ends the
// parse, so the caller gets no Manifest. A contribution that lacks the read permission only adds
// to `reasons`, so the parse goes on and the review can still show the manifest.
Manifest parseManifest(const json &m, std::vector<std::string> &reasons)
{
    if (!m.is_object())
        throw Refusal("The manifest is not an object");
    onlyKeys(m, {"plugin_id", "version", "publisher", "provider", "permissions", "icon_png_base64", "contributions"}, "the manifest");
    Manifest out;
    out.pluginId = text(m, "plugin_id", "the manifest");
    out.version = text(m, "version", "the manifest");
    const json publisher = object(m, "publisher", "the manifest");
    onlyKeys(publisher, {"display_name"}, "the publisher");
    out.publisher = text(publisher, "display_name", "the publisher");
    const json provider = object(m, "provider", "the manifest");
    onlyKeys(provider, {"id", "approval_required"}, "the provider");
    out.providerId = text(provider, "id", "the provider");
    out.providerApprovalRequired = flag(provider, "approval_required", "the provider");
    if (!m.contains("permissions") || !m["permissions"].is_array())
        throw Refusal("Missing list \"permissions\" in the manifest");
    for (const auto &p : m["permissions"]) {
        if (!p.is_string() || !kPermissions.count(p.get<std::string>()))
            throw Refusal("Unknown permission " + p.dump());
        // A repeated permission is kept once, in the order of first mention, so the review and the
        // grant list it a single time.
        if (std::find(out.permissions.begin(), out.permissions.end(), p.get<std::string>()) == out.permissions.end())
            out.permissions.push_back(p.get<std::string>());
    }
    if (m.contains("icon_png_base64")) {
        if (!m["icon_png_base64"].is_string())
            throw Refusal("The icon is not a text");
        // The decoded size is tested again below because base64() applies its limit only roughly.
        // Comparing from position 0 also works for data shorter than the signature: it just
        // reports a difference.
        const auto png = base64(m["icon_png_base64"].get<std::string>(), kMaxIconBytes);
        static const std::string magic("\x89PNG\r\n\x1a\n", 8);
        if (!png || png->size() > kMaxIconBytes || png->compare(0, magic.size(), magic) != 0)
            throw Refusal("The icon is not a PNG picture of at most 256 KiB");
        // The data URI is encoded anew from the decoded bytes, not copied from the manifest's
        // text.
        out.iconDataUri = "data:image/png;base64," + toBase64(*png);
    }
    if (!m.contains("contributions") || !m["contributions"].is_array() || m["contributions"].empty())
        throw Refusal("The package contributes nothing");
    if (m["contributions"].size() > kMaxContributions)
        throw Refusal("The package has too many contributions");
    // Relies on the permissions having been parsed above; the contributions below are checked
    // against this one answer.
    const bool mayRead = std::count(out.permissions.begin(), out.permissions.end(), kReadMetadata) > 0;
    std::set<std::string> seen;
    for (const auto &c : m["contributions"]) {
        if (!c.is_object())
            throw Refusal("A contribution is not an object");
        onlyKeys(c, {"capability_id", "contribution_id", "display_name", "description", "risk", "approval_required", "component"},
                 "a contribution");
        Contribution k;
        k.capabilityId = text(c, "capability_id", "a contribution");
        k.contributionId = text(c, "contribution_id", "a contribution");
        k.displayName = text(c, "display_name", "a contribution");
        k.description = text(c, "description", "a contribution", false);
        k.risk = text(c, "risk", "a contribution");
        if (!kRisks.count(k.risk))
            throw Refusal("Unknown risk \"" + k.risk + "\"");
        k.approvalRequired = flag(c, "approval_required", "a contribution");
        // Uniqueness is asked of the pair, so one contribution id may appear under two capability
        // ids. resolve() returns the first match for that pair, so a second one could never be
        // reached.
        if (!seen.insert(k.capabilityId + "|" + k.contributionId).second)
            throw Refusal("The contribution " + k.contributionId + " is listed twice");
        const json component = object(c, "component", "a contribution");
        // The kind is tested before the other fields, so a component of another kind is refused
        // for its kind and not for fields this code does not know.
        if (!component.contains("kind") || component["kind"] != "tag_proposal")
            throw Refusal("Unknown component kind " + (component.contains("kind") ? component["kind"].dump() : std::string("(none)")));
        onlyKeys(component, {"kind", "tag", "explanation", "tests"}, "a component");
        k.tag = text(component, "tag", "a component");
        k.explanation = text(component, "explanation", "a component", false);
        // The list has to be present but may be empty, and proposes() then accepts every asset for
        // this contribution.
        if (!component.contains("tests") || !component["tests"].is_array() || component["tests"].size() > kMaxTests)
            throw Refusal("A component's tests are not a list of at most 16");
        for (const auto &t : component["tests"]) {
            if (!t.is_object())
                throw Refusal("A test is not an object");
            onlyKeys(t, {"field", "op", "value"}, "a test");
            // The value may be empty. For a single text, "contains" and "starts_with" then hold
            // for any content, while "equals" holds only for an empty one.
            TagTest test{text(t, "field", "a test"), text(t, "op", "a test"), text(t, "value", "a test", false)};
            if (!kFields.count(test.field))
                throw Refusal("A test reads the unknown field \"" + test.field + "\"");
            if (!kOps.count(test.op))
                throw Refusal("Unknown test \"" + test.op + "\"");
            k.tests.push_back(std::move(test));
        }
        // Every field a test reads is asset metadata.
        if (!k.tests.empty() && !mayRead)
            reasons.push_back("The contribution " + k.contributionId + " reads asset metadata without the permission " + kReadMetadata);
        // Hashes the component as re-serialised JSON, not as it was written. nlohmann's default
        // object sorts its keys, so field order and spacing in the package do not change the
        // digest, while any change to the tag, explanation or tests does.
        k.componentDigest = sha256Hex(component.dump().data(), component.dump().size());
        out.contributions.push_back(std::move(k));
    }
    return out;
}

// ---- the device's registry

struct Entry {
    // Consists of plug-in id, version and package digest, so two different builds that carry the
    // same version are separate entries.
    PluginPackageKey key;
    std::string signingKeyId;
    std::string state; // "installed", "denied", "superseded", "removed"
    // install() and grant() set this to the manifest's whole permission list; deny() and remove()
    // empty it.
    std::vector<std::string> granted;
    // Kept in the form manifestJson() writes, which is flatter than a package's own manifest; only
    // manifestFrom() reads it back.
    json manifest;
    // Install counter: each install gets the highest number in the registry plus one, a repeated
    // install included.
    int64_t order = 0;
};

// Writes the registry's flat form: the publisher is a plain string, the provider is split into two
// fields, and the tag and tests sit directly in the contribution. parseManifest() would refuse
// this form, so a new field must be added both here and in manifestFrom().
json manifestJson(const Manifest &m)
{
    json contributions = json::array();
    for (const auto &c : m.contributions) {
        json tests = json::array();
        for (const auto &t : c.tests)
            tests.push_back({{"field", t.field}, {"op", t.op}, {"value", t.value}});
        contributions.push_back({{"capability_id", c.capabilityId}, {"contribution_id", c.contributionId}, {"display_name", c.displayName},
                                 {"description", c.description}, {"risk", c.risk}, {"approval_required", c.approvalRequired},
                                 {"tag", c.tag}, {"explanation", c.explanation}, {"tests", tests}, {"component_digest", c.componentDigest}});
    }
    json out{{"plugin_id", m.pluginId}, {"version", m.version}, {"publisher", m.publisher}, {"provider_id", m.providerId},
             {"provider_approval_required", m.providerApprovalRequired}, {"permissions", m.permissions}, {"contributions", contributions}};
    if (m.iconDataUri)
        out["icon_data_uri"] = *m.iconDataUri;
    return out;
}

// The counterpart of manifestJson(). A missing field takes a default, for example "unknown" for
// the risk, so entries without a newer field still load; a field of the wrong type makes nlohmann
// throw.
Manifest manifestFrom(const json &j)
{
    Manifest m;
    m.pluginId = j.value("plugin_id", "");
    m.version = j.value("version", "");
    m.publisher = j.value("publisher", "");
    m.providerId = j.value("provider_id", "");
    m.providerApprovalRequired = j.value("provider_approval_required", false);
    m.permissions = j.value("permissions", std::vector<std::string>{});
    if (j.contains("icon_data_uri"))
        m.iconDataUri = j["icon_data_uri"].get<std::string>();
    for (const auto &c : j.value("contributions", json::array())) {
        Contribution k;
        k.capabilityId = c.value("capability_id", "");
        k.contributionId = c.value("contribution_id", "");
        k.displayName = c.value("display_name", "");
        k.description = c.value("description", "");
        k.risk = c.value("risk", "unknown");
        k.approvalRequired = c.value("approval_required", false);
        k.tag = c.value("tag", "");
        k.explanation = c.value("explanation", "");
        k.componentDigest = c.value("component_digest", "");
        for (const auto &t : c.value("tests", json::array()))
            k.tests.push_back({t.value("field", ""), t.value("op", ""), t.value("value", "")});
        m.contributions.push_back(std::move(k));
    }
    return m;
}

// With no registry file the list is empty, which is how the first install starts. Damaged JSON
// throws instead: if it came back as an empty list, the next writeRegistry() would wipe out all
// recorded packages.
std::vector<Entry> readRegistry()
{
    std::vector<Entry> out;
    const auto text = readFile(registryPath(), 64 * 1024 * 1024);
    if (!text)
        return out;
    const json doc = json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("packages") || !doc["packages"].is_array())
        throw Failure("The plug-in registry " + registryPath().string() + " is damaged");
    for (const auto &p : doc["packages"]) {
        Entry e;
        e.key = {p.value("plugin_id", ""), p.value("package_version", ""), p.value("package_digest", "")};
        e.signingKeyId = p.value("signing_key_id", "");
        // An entry without a state counts as removed, so it can never become usable by omission.
        e.state = p.value("state", "removed");
        e.granted = p.value("granted", std::vector<std::string>{});
        e.manifest = p.value("manifest", json::object());
        e.order = p.value("order", int64_t(0));
        out.push_back(std::move(e));
    }
    return out;
}

// Replaces the whole file, so `entries` must be the complete list from readRegistry(), read under
// the same hold of g_registry; otherwise another call's change would be lost. The mutex is not
// recursive, so functions that lock it must not call each other.
void writeRegistry(const std::vector<Entry> &entries)
{
    json packages = json::array();
    for (const auto &e : entries)
        packages.push_back({{"plugin_id", e.key.pluginId}, {"package_version", e.key.packageVersion},
                            {"package_digest", e.key.packageDigest}, {"signing_key_id", e.signingKeyId}, {"state", e.state},
                            {"granted", e.granted}, {"manifest", e.manifest}, {"order", e.order}});
    fs::create_directories(pluginsDir());
    writeFileAtomically(registryPath(), json{{"format", 1}, {"packages", packages}}.dump(2));
}

// The pointer leads into `entries` and becomes invalid as soon as the vector grows.
Entry *find(std::vector<Entry> &entries, const PluginPackageKey &key)
{
    for (auto &e : entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

// What a package is now: its device state, unless its key went or its bytes changed.
std::string effectiveState(const Entry &e, const std::map<std::string, std::string> &keys)
{
    // These two are settled before the disk is looked at. remove() deletes the package file, so a
    // removed entry would otherwise be reported as quarantined.
    if (e.state == "removed" || e.state == "superseded")
        return e.state;
    if (!keys.count(e.signingKeyId))
        return "revoked";
    // The file is read and hashed anew on each call, and a missing or oversized file counts as
    // changed. The result is not written to the registry, so a package gets its stored state back
    // once its key or its original bytes return.
    const auto bytes = readFile(packagePath(e.key.packageDigest), kMaxPackageBytes);
    if (!bytes || sha256Hex(bytes->data(), bytes->size()) != e.key.packageDigest)
        return "quarantined";
    return e.state;
}

// "superseded" is left out here, so usable() and records() test for it separately.
bool terminal(const std::string &state) { return state == "removed" || state == "revoked" || state == "quarantined"; }

// The device state of `key`, refused when the package cannot be granted or enabled any more.
Entry &usable(std::vector<Entry> &entries, const PluginPackageKey &key)
{
    // A denied package passes, which lets grant() bring it back; setEnabled() therefore checks for
    // "installed" itself. The reference returned leads into `entries` and must not be used after
    // the vector changes.
    Entry *e = find(entries, key);
    if (!e)
        throw Failure("No such plug-in package: " + key.pluginId + "@" + key.packageVersion);
    const std::string state = effectiveState(*e, trustedKeys());
    if (terminal(state) || state == "superseded")
        throw Failure("The plug-in package " + key.pluginId + "@" + key.packageVersion + " is " + state);
    return *e;
}

struct Record {
    // Points into the vector given to records(), so that vector must live at least as long as the
    // record.
    const Entry *entry;
    Manifest manifest;
    // The state shown to clients, which can differ from entry->state: an "installed" entry appears
    // here as "enabled" or "installed_disabled".
    std::string state;
    bool active;
};

// Joins each entry with its parsed manifest, its state on the device and its flag in the library.
// Without a library `active` is false, so no package comes out as enabled. The keys are loaded
// once for the whole list.
std::vector<Record> records(const std::vector<Entry> &entries, Library *lib)
{
    const auto keys = trustedKeys();
    std::vector<Record> out;
    for (const auto &e : entries) {
        Record r{&e, manifestFrom(e.manifest), effectiveState(e, keys), lib && pluginActiveInLibrary(*lib, e.key)};
        const bool granted = e.state == "installed";
        // Enabled takes both the device's grant and the library's flag. Stored "installed" with
        // the flag on gives "enabled"; "denied" with the flag on, or "installed" with it off,
        // gives "installed_disabled". Removed, revoked, quarantined and superseded pass through
        // unchanged.
        if (!terminal(r.state) && r.state != "superseded")
            r.state = granted && r.active ? "enabled" : "installed_disabled";
        out.push_back(std::move(r));
    }
    return out;
}

// Builds one object per contribution, so a package with three contributions appears as three
// objects with the same package fields.
json recordJson(const Record &r, const Contribution &c, Library *lib)
{
    const Entry &e = *r.entry;
    json o{{"plugin_id", e.key.pluginId}, {"package_version", e.key.packageVersion}, {"package_digest", e.key.packageDigest},
           {"publisher_display_name", r.manifest.publisher}, {"signing_key_id", e.signingKeyId}, {"state", r.state},
           {"requested_permissions", r.manifest.permissions},
           {"profile", {{"provider_id", r.manifest.providerId}, {"approval_required", r.manifest.providerApprovalRequired}}},
           {"contribution", {{"capability_id", c.capabilityId}, {"contribution_id", c.contributionId}, {"display_name", c.displayName},
                             {"description", c.description}, {"risk", c.risk}, {"approval_required", c.approvalRequired}}}};
    if (r.manifest.iconDataUri)
        o["icon_data_uri"] = *r.manifest.iconDataUri;
    const bool available = r.state == "enabled" || r.state == "installed_disabled";
    // The client's reason lines are keyed by these names: ready to use, waiting for a grant, a
    // package to verify again (quarantined, revoked), or an installation that is gone.
    const std::string reason = r.state == "enabled"              ? "extensionRegistryAvailable"
                               : r.state == "installed_disabled" ? "extensionRegistryGrantRequired"
                               : r.state == "quarantined" || r.state == "revoked" ? "extensionRegistryReviewPackage"
                                                                                   : "extensionRegistryRemoved";
    // library_active is false both when the library has the plug-in switched off and when no
    // library is open; library_available tells the two apart.
    o["registry"] = {{"installation_state", r.state}, {"library_active", r.active},
                     {"trust", r.state == "revoked" ? json(nullptr) : json("locally_trusted_developer")},
                     {"availability", available ? "available" : "unavailable"}, {"reason_key", reason},
                     {"library_available", lib != nullptr}};
    return o;
}

} // namespace

// Changes nothing on disk and turns refusals and JSON errors into entries in `reasons`. The digest
// is computed first, so even a package that cannot be read has one to show.
Review reviewPackage(const std::vector<uint8_t> &bytes)
{
    Review review;
    review.digest = sha256Hex(bytes.data(), bytes.size());
    try {
        if (bytes.size() > kMaxPackageBytes)
            throw Refusal("The package is larger than 4 MiB");
        const json outer = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!outer.is_object())
            throw Refusal("The package is not a Quonta plug-in package");
        onlyKeys(outer, {"format", "payload", "signing_key_id", "signature"}, "the package");
        if (!outer.contains("format") || outer["format"] != 1)
            throw Refusal("Unknown package format");
        // Optional at this point, so an unsigned package gets its own reason below and its
        // manifest is still read for display.
        review.signingKeyId = text(outer, "signing_key_id", "the package", false);
        if (!outer.contains("payload") || !outer["payload"].is_string())
            throw Refusal("The package holds no payload");
        // These decoded bytes, not their Base64 text, are what the signature is checked against
        // and what the manifest is parsed from.
        const auto payload = base64(outer["payload"].get<std::string>(), kMaxPackageBytes);
        if (!payload)
            throw Refusal("The payload is not Base64");
        // The signature first: present, by a key this device trusts, over these very bytes.
        if (review.signingKeyId.empty() || !outer.contains("signature"))
            review.reasons.push_back("The package is not signed");
        else {
            const auto keys = trustedKeys();
            const auto key = keys.find(review.signingKeyId);
            // A signature that is not a string becomes an empty optional and is reported as a
            // mismatch. The size is checked before verification because sodium reads
            // crypto_sign_BYTES from the bare pointer.
            const auto signature = outer["signature"].is_string() ? base64(outer["signature"].get<std::string>(), 128) : std::nullopt;
            if (key == keys.end())
                review.reasons.push_back("The signing key " + review.signingKeyId + " is not trusted on this device");
            else if (!signature || signature->size() != crypto_sign_BYTES ||
                     crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->data()),
                                                 reinterpret_cast<const unsigned char *>(payload->data()), payload->size(),
                                                 reinterpret_cast<const unsigned char *>(key->second.data())) != 0)
                review.reasons.push_back("The signature does not match the package");
        }
        // Read for the review to show, admitted or not.
        const json manifest = json::parse(*payload, nullptr, false);
        // Reached even after a signature problem, so the user sees what a rejected package claims
        // to be. The reasons already collected keep it from being admitted.
        if (manifest.is_discarded())
            throw Refusal("The package's manifest is malformed");
        review.manifest = parseManifest(manifest, review.reasons);
    } catch (const Refusal &r) {
        // A Refusal ends the reading, so at most one is recorded, after any signature and
        // permission reasons. The manifest stays unset in that case.
        review.reasons.push_back(r.what());
    } catch (const json::exception &) {
        review.reasons.push_back("The package's JSON is malformed");
    }
    review.admitted = review.reasons.empty() && review.manifest.has_value();
    return review;
}

// Without a manifest the text fields are empty strings and the permission list is empty, so those
// keys are present for any review; the contribution and the icon are left out instead.
std::string reviewJson(const Review &review)
{
    json reasons = json::array();
    for (const auto &r : review.reasons)
        reasons.push_back({{"message", r}});
    json o{{"plugin_id", review.manifest ? review.manifest->pluginId : ""},
           {"package_version", review.manifest ? review.manifest->version : ""},
           {"package_digest", review.digest},
           {"publisher_display_name", review.manifest ? review.manifest->publisher : ""},
           {"signing_key_id", review.signingKeyId},
           {"decision", {{"status", review.admitted ? "admitted_inert" : "rejected"},
                         {"trust_class", review.admitted ? "locally_trusted_developer" : "unverified"},
                         {"reasons", reasons}}},
           {"requested_permissions", review.manifest ? review.manifest->permissions : std::vector<std::string>{}}};
    if (review.manifest && !review.manifest->contributions.empty()) {
        const auto &c = review.manifest->contributions.front();
        o["contribution"] = {{"display_name", c.displayName}, {"description", c.description}, {"risk", c.risk}};
    }
    if (review.manifest && review.manifest->iconDataUri)
        o["icon_data_uri"] = *review.manifest->iconDataUri;
    return o.dump();
}

// Runs the review itself, so it does not depend on the caller having done one. The package file is
// written before the registry, so if that write throws, no entry points to a file that was never
// stored. Returns "id@version".
std::string install(const std::vector<uint8_t> &bytes, Library *lib)
{
    std::lock_guard lock(g_registry);
    const Review review = reviewPackage(bytes);
    if (!review.admitted) {
        std::string why;
        for (const auto &r : review.reasons)
            why += (why.empty() ? "" : "; ") + r;
        throw Failure("The plug-in package was rejected: " + why);
    }
    const Manifest &m = *review.manifest;
    const PluginPackageKey key{m.pluginId, m.version, review.digest};
    fs::create_directories(packagePath(review.digest).parent_path());
    writeFileAtomically(packagePath(review.digest), std::string(bytes.begin(), bytes.end()));
    std::vector<Entry> entries = readRegistry();
    int64_t order = 0;
    for (auto &e : entries) {
        // Finds the highest order over all entries, removed ones included: with 1, 2 and 5 on
        // record, the new install gets 6, and the first install ever gets 1.
        order = std::max(order, e.order);
        // A newer install of the same plug-in takes the place of the earlier ones.
        if (e.key.pluginId == m.pluginId && !(e.key == key) && e.state != "removed")
            e.state = "superseded";
    }
    // The same bytes give the same key, so installing a package again reuses its entry and revives
    // it even if it was denied, superseded or removed.
    Entry *e = find(entries, key);
    if (!e) {
        entries.push_back(Entry{});
        // Taken after push_back, since growing the vector may move its elements.
        e = &entries.back();
    }
    e->key = key;
    e->signingKeyId = review.signingKeyId;
    e->state = "installed";
    e->granted = m.permissions; // exactly what the review showed
    e->manifest = manifestJson(m);
    e->order = order + 1;
    writeRegistry(entries);
    // Installing also switches the plug-in on in the open library. With none open it stays
    // "installed_disabled" until setEnabled() is called for a library.
    if (lib)
        setPluginActiveInLibrary(*lib, key, true);
    return m.pluginId + "@" + m.version;
}

// Lists removed and superseded packages as well, each with its state. `entries` needs to be a
// named variable here because the records point into it.
json listRecords(Library *lib)
{
    std::lock_guard lock(g_registry);
    const std::vector<Entry> entries = readRegistry();
    json out = json::array();
    for (const Record &r : records(entries, lib))
        for (const auto &c : r.manifest.contributions)
            out.push_back(recordJson(r, c, lib));
    return out;
}

// Narrower than listRecords(): the package must be enabled, and neither the contribution nor its
// provider may ask for approval. One of the two flags is enough to leave a contribution out.
json listEligible(Library *lib)
{
    std::lock_guard lock(g_registry);
    const std::vector<Entry> entries = readRegistry();
    json out = json::array();
    for (const Record &r : records(entries, lib))
        if (r.state == "enabled")
            for (const auto &c : r.manifest.contributions)
                if (!c.approvalRequired && !r.manifest.providerApprovalRequired)
                    out.push_back(recordJson(r, c, lib));
    return out;
}

void grant(const PluginPackageKey &key)
{
    std::lock_guard lock(g_registry);
    std::vector<Entry> entries = readRegistry();
    Entry &e = usable(entries, key);
    e.state = "installed";
    // The grant covers the full list in the stored manifest; there is no partial grant. It does
    // not touch a library's flag, so a package that is switched off there stays off.
    e.granted = manifestFrom(e.manifest).permissions;
    writeRegistry(entries);
}

void deny(const PluginPackageKey &key)
{
    std::lock_guard lock(g_registry);
    std::vector<Entry> entries = readRegistry();
    // Uses find() and not usable(), so a revoked or quarantined package can still be denied.
    Entry *e = find(entries, key);
    if (!e)
        throw Failure("No such plug-in package: " + key.pluginId + "@" + key.packageVersion);
    if (e->state == "removed")
        return;
    // A superseded package keeps that state, as "denied" would let usable() accept it again for a
    // grant. Its permissions are cleared either way.
    if (e->state != "superseded")
        e->state = "denied";
    e->granted.clear();
    writeRegistry(entries);
}

void remove(const PluginPackageKey &key, Library *lib)
{
    std::lock_guard lock(g_registry);
    std::vector<Entry> entries = readRegistry();
    Entry *e = find(entries, key);
    if (!e)
        throw Failure("No such plug-in package: " + key.pluginId + "@" + key.packageVersion);
    // The entry stays in the registry as a record of the package; only its state, its grants and
    // the stored file go.
    e->state = "removed";
    e->granted.clear();
    std::error_code ec;
    // The error code overload does not throw, so a file that is already gone does not stop the
    // removal. Should the registry write below fail, an entry still stored as installed reads as
    // quarantined, because its file is missing.
    fs::remove(packagePath(key.packageDigest), ec);
    writeRegistry(entries);
    if (lib)
        setPluginActiveInLibrary(*lib, key, false);
}

// Changes only the library's flag, so the registry is read but not written. The same package can
// be on in one library and off in another.
void setEnabled(const PluginPackageKey &key, bool enabled, Library *lib)
{
    std::lock_guard lock(g_registry);
    if (!lib)
        throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
    std::vector<Entry> entries = readRegistry();
    // Switching on needs a usable package with its permissions granted. Switching off only needs a
    // known one, so a revoked or quarantined plug-in can still be turned off in a library.
    if (enabled) {
        const Entry &e = usable(entries, key);
        if (e.state != "installed")
            throw Failure("Grant the permissions of " + key.pluginId + " before enabling it");
    } else if (!find(entries, key)) {
        throw Failure("No such plug-in package: " + key.pluginId + "@" + key.packageVersion);
    }
    setPluginActiveInLibrary(*lib, key, enabled);
}

// Looks up one contribution by package key, provider, capability and contribution id. The result
// holds copies, so it stays valid after the registry list is gone; without a match it is returned
// as constructed.
ResolvedCapability resolve(const Capability &capability, Library &lib)
{
    std::lock_guard lock(g_registry);
    const std::vector<Entry> entries = readRegistry();
    ResolvedCapability out;
    for (const Record &r : records(entries, &lib)) {
        // Only removed packages are passed over. Revoked, quarantined and superseded ones still
        // match and come back as disabled, with their publisher and contribution filled in.
        if (!(r.entry->key == capability.key) || r.state == "removed" || r.manifest.providerId != capability.providerId)
            continue;
        for (const auto &c : r.manifest.contributions) {
            if (c.capabilityId != capability.capabilityId || c.contributionId != capability.contributionId)
                continue;
            out.state = r.state == "enabled" && !c.approvalRequired && !r.manifest.providerApprovalRequired ? CapabilityState::enabled
                                                                                                            : CapabilityState::disabled;
            out.publisher = r.manifest.publisher;
            out.granted = r.entry->granted;
            out.contribution = c;
            return out;
        }
    }
    return out;
}

// Decides whether the contribution's tag fits an asset. All tests must pass, and the first failure
// ends the loop; an empty test list accepts any asset.
bool proposes(const Contribution &contribution, const std::string &title, const std::string &description,
              const std::string &mimeType, const std::vector<std::string> &tags)
{
    const auto lower = [](std::string s) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which bytes above 127 can be as plain char. Case is folded byte by byte, so letters of
        // several bytes are not folded as characters.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const auto passes = [&](const TagTest &t, const std::string &value) {
        const std::string v = lower(value), want = lower(t.value);
        if (t.op == "equals")
            return v == want;
        // Searching backwards from position 0 can only match at the start: "image/png" against
        // "image/" gives 0 and passes, while "my image/" gives npos.
        if (t.op == "starts_with")
            return v.rfind(want, 0) == 0;
        return v.find(want) != std::string::npos;
    };
    for (const auto &t : contribution.tests) {
        // A test on the tags passes when at least one tag passes, so an asset without tags fails
        // it, even with an empty value.
        bool ok = false;
        if (t.field == "title")
            ok = passes(t, title);
        else if (t.field == "description")
            ok = passes(t, description);
        else if (t.field == "mime_type")
            ok = passes(t, mimeType);
        else
            ok = std::any_of(tags.begin(), tags.end(), [&](const std::string &tag) { return passes(t, tag); });
        if (!ok)
            return false;
    }
    return true;
}

} // namespace qe::plugins
