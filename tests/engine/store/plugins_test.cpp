// Local plug-in packages on a real library and data folder, signed by keys made here: the
// review's verdicts, the install's second check, permissions, activation and removal, packages
// whose bytes changed or whose key went, the capabilities rules may invoke, and a rule running
// and previewing a package's tag proposal with its receipts.
#include "modules/plugin_registry.h"
#include "store/automation_catalog.h"
#include "store/automation_store.h"
#include "store_fixture.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <fstream>

namespace qe::test {
namespace {

using nlohmann::json;

// Engine functions are addressed by id, looked up here from their names. A test passes an id to
// `call` when it wants the result and to `callError` when it expects a refusal, where an empty
// string means the call went through.
const Fn kReview = harness::functionId("reviewLocalPluginPackage");
const Fn kInstall = harness::functionId("installLocalPluginPackage");
const Fn kList = harness::functionId("listLocalPlugins");
const Fn kGrant = harness::functionId("grantLocalPluginPermissions");
const Fn kDeny = harness::functionId("denyLocalPluginPermissions");
const Fn kRemove = harness::functionId("removeLocalPlugin");
const Fn kEnable = harness::functionId("setLocalPluginEnabled");
const Fn kEligible = harness::functionId("listEligiblePluginActions");
const Fn kBuild = harness::functionId("buildInstalledPluginAction");
const Fn kReceipts = harness::functionId("listPluginActionReceipts");
const Fn kCreateRule = harness::functionId("createAutomationRule");
const Fn kRun = harness::functionId("runAutomationRuleManual");
const Fn kPreview = harness::functionId("previewAutomationRuleManual");

// Standard Base64 with padding, used for the public key, the payload and the signature alike.
std::string b64(const std::string &bytes)
{
    // The libsodium length counts the closing zero byte as well: a 32-byte key needs 45 bytes
    // here, for 44 characters of text.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Drops that closing zero, which would otherwise end up inside the JSON strings.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// One package with one provider and two contributions, so an installed package shows up as two
// rows in the listing. A capability id is "tag." followed by the contribution id, and `capability`
// builds its arguments on that pattern.
json manifest(std::vector<std::string> permissions = {plugins::kReadMetadata, plugins::kWriteMetadata})
{
    // Each contribution proposes its tag under one condition, that the title contains `word`. The
    // component is plain data, so a test can spoil a single field before the package is signed.
    const auto contribution = [](const char *capability, const char *id, const char *tag, const char *word) {
        return json{{"capability_id", capability}, {"contribution_id", id}, {"display_name", std::string("Tag ") + tag},
                    {"description", "Proposes a tag"}, {"risk", "low"},
                    {"component", {{"kind", "tag_proposal"}, {"tag", tag}, {"explanation", "The title says so"},
                                   {"tests", json::array({{{"field", "title"}, {"op", "contains"}, {"value", word}}})}}}};
    };
    return json{{"plugin_id", "org.example.sky"}, {"version", "1.0.0"}, {"publisher", {{"display_name", "Example"}}},
                {"provider", {{"id", "tagger"}}}, {"permissions", permissions},
                {"contributions", json::array({contribution("tag.sky", "sky", "sky", "sky"), contribution("tag.sea", "sea", "sea", "sea")})}};
}

// An Ed25519 key pair, drawn at random for each object. Two objects therefore have different keys,
// which gives a test a second signer.
struct Keys {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Keys() { crypto_sign_keypair(pk, sk); }
};

class PluginsTest : public StoreTest {
protected:
    // The base set-up runs first because `trust` writes below `root()`. Every test then starts
    // with "dev" as the one trusted key.
    void SetUp() override
    {
        StoreTest::SetUp();
        trust({{"dev", &m_dev}});
    }

    // Replaces the whole list of trusted keys, so a key left out of `keys` is no longer trusted.
    // The engine is not told of it; later calls have to find the change in the file.
    void trust(std::vector<std::pair<std::string, Keys *>> keys)
    {
        // Made an array explicitly so that an empty `keys` is written as [] and not as null.
        json list = json::array();
        for (auto &[id, k] : keys)
            list.push_back({{"id", id}, {"public_key", b64(std::string(reinterpret_cast<char *>(k->pk), sizeof k->pk))}});
        // The stream is a temporary and closes at the end of its statement, so the file is
        // complete before the next engine call.
        fs::create_directories(root() / "app" / "plugins");
        std::ofstream(root() / "app" / "plugins" / "trusted_keys.json") << json{{"keys", list}}.dump();
    }

    // A package of `m`: signed by `keys` under `keyId` unless `sign` is false.
    static std::vector<uint8_t> package(const json &m, Keys &keys, const std::string &keyId = "dev", bool sign = true)
    {
        // The signature covers these raw JSON bytes, not their Base64 form in the outer object.
        // The same string must be both encoded and signed, or the two would not match.
        const std::string payload = m.dump();
        json outer{{"format", 1}, {"payload", b64(payload)}};
        // Without signing, both the key id and the signature are absent, which is how an unsigned
        // package looks.
        if (sign) {
            unsigned char sig[crypto_sign_BYTES];
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(payload.data()), payload.size(), keys.sk);
            outer["signing_key_id"] = keyId;
            outer["signature"] = b64(std::string(reinterpret_cast<char *>(sig), sizeof sig));
        }
        const std::string text = outer.dump();
        return {text.begin(), text.end()};
    }

    json review(const std::vector<uint8_t> &bytes) { return json::parse(call<std::string>(kReview, bytes)); }
    json list() { return json::parse(call<std::string>(kList)); }
    json eligible() { return json::parse(call<std::string>(kEligible)); }
    // The states in listing order, one for each contribution, so the one package of these tests
    // gives two.
    std::vector<std::string> states()
    {
        std::vector<std::string> out;
        for (const auto &r : list())
            out.push_back(r["state"].get<std::string>());
        return out;
    }
    // The package's identity as the calls take it, from its one listing.
    std::tuple<std::string, std::string, std::string> identity()
    {
        // `at` throws on an empty list, so a package must have been installed before this is
        // called. A removed or quarantined package is still listed and keeps its identity.
        const json r = list().at(0);
        return {r["plugin_id"], r["package_version"], r["package_digest"]};
    }
    // Ed25519 signatures are deterministic and the JSON keys are sorted, so calling this twice in
    // one test with the same permissions gives the same bytes and the same digest. The quarantine
    // test relies on that to mend a package.
    std::vector<uint8_t> installValid(std::vector<std::string> permissions = {plugins::kReadMetadata, plugins::kWriteMetadata})
    {
        auto bytes = package(manifest(std::move(permissions)), m_dev);
        call<std::string>(kInstall, bytes);
        return bytes;
    }
    // Has the engine build the rule action for one contribution of the installed package. The
    // action is tied to the version and digest of that moment, so the install comes first.
    RuleAction capability(const std::string &contribution)
    {
        const auto [id, version, digest] = identity();
        return call<RuleAction>(kBuild, id, version, digest, std::string("tagger"), "tag." + contribution, contribution);
    }
    std::string ruleWith(RuleAction action)
    {
        AutomationRule r;
        r.id = uuidV4();
        r.name = "Sky";
        r.isEnabled = true;
        // The rule has an import trigger, but the tests start it by hand through `kRun` and
        // `kPreview`.
        r.triggers = {{"t", RuleTrigger::onImport, AutomationTriggerConfiguration{AutomationTriggerConfiguration_Event{}}}};
        r.actions = {std::move(action)};
        r.createdAt = 1700000000000;
        call<Unit>(kCreateRule, r);
        return r.id;
    }
    // Reads the tag tables directly, so the answer does not depend on what receipts or summaries
    // report. Tags are linked by the asset's `seq`, hence the join from its public id.
    bool hasTag(const std::string &assetId, const std::string &tag)
    {
        auto q = lib().db().prepare("SELECT count(*) FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id JOIN assets a "
                                    "ON a.seq = ta.asset_seq WHERE a.id = ? AND t.name = ?");
        q.bind(1, assetId).bind(2, tag);
        // A count gives one row even when nothing matches, so one step is enough.
        q.step();
        return q.int64(0) > 0;
    }
    // Three of the four titles contain the word. "Skyline" has a capital S, so the expected three
    // matches also show that the comparison ignores case.
    std::vector<std::string> skyAssets()
    {
        return {addAsset("a.png", 1, NewAsset{.title = std::string("Blue sky")}), addAsset("b.png", 2, NewAsset{.title = std::string("sky at dusk")}),
                addAsset("c.png", 3, NewAsset{.title = std::string("Skyline")}), addAsset("d.png", 4, NewAsset{.title = std::string("Forest")})};
    }
    json receipts(const std::string &correlation) { return json::parse(call<std::string>(kReceipts, correlation)); }

    Keys m_dev;
};

// Each rejected case spoils one thing, and its `reason` must occur in the first message given. An
// empty `reason` marks the package that is admitted.
TEST_F(PluginsTest, ReviewAdmitsOnlyAValidPackageSignedByATrustedKey)
{
    // A genuine signature by a key that is not in the trusted list, to tell an unknown signer from
    // a wrong signature.
    Keys stranger;
    // Both altered manifests are signed after the change, so their signatures hold and the
    // rejection has to come from the contents.
    json unknownKind = manifest();
    unknownKind["contributions"][0]["component"]["kind"] = "script";
    json extraField = manifest();
    extraField["run"] = "rm -rf";
    std::vector<uint8_t> changed = package(manifest(), m_dev);
    // One byte of the Base64 payload changed after signing.
    const std::string text(changed.begin(), changed.end());
    // The search text is 11 characters long, so 20 past its start is index 9 of the Base64 value,
    // well inside the payload.
    const size_t at = text.find("\"payload\":\"") + 20;
    // Puts in a different letter of the Base64 alphabet whatever stood there, so the text still
    // decodes and the signature is what fails.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"", package(manifest(), m_dev)},
        {"not signed", package(manifest(), m_dev, "dev", false)},
        {"not trusted", package(manifest(), stranger, "stranger")},
        {"signature does not match", changed},
        {"Unknown component kind", package(unknownKind, m_dev)},
        {"Unknown field", package(extraField, m_dev)},
        {"without the permission assets.readMetadata", package(manifest({plugins::kWriteMetadata}), m_dev)},
        {"not a Quonta plug-in package", {'[', ']'}},
    };
    for (const auto &[reason, bytes] : cases) {
        const json r = review(bytes);
        EXPECT_EQ(r["decision"]["status"], reason.empty() ? "admitted_inert" : "rejected") << reason;
        if (reason.empty()) {
            EXPECT_EQ(r["decision"]["trust_class"], "locally_trusted_developer");
            EXPECT_EQ(r["plugin_id"], "org.example.sky");
            EXPECT_EQ(r["requested_permissions"], json::array({plugins::kReadMetadata, plugins::kWriteMetadata}));
            EXPECT_EQ(r["package_digest"].get<std::string>().size(), 64u);
            continue;
        }
        // Stops the test here, since the next line reads element 0 and an empty array has none.
        ASSERT_FALSE(r["decision"]["reasons"].empty()) << reason;
        EXPECT_NE(r["decision"]["reasons"][0]["message"].get<std::string>().find(reason), std::string::npos)
            << reason << ": " << r["decision"]["reasons"].dump();
        // The install checks again: what the review rejects is never stored.
        EXPECT_NE(callError(kInstall, bytes), "") << reason;
    }
    // The admitted package was only reviewed, so the empty list also shows that a review stores
    // nothing.
    EXPECT_TRUE(list().empty());
}

// Follows one package through install, denial, grant, switching off and on, and removal. After
// each step the listed states and the eligible capabilities must agree.
TEST_F(PluginsTest, PermissionsActivationAndRemovalMoveTheStatesAndTheEligibleCapabilities)
{
    installValid();
    // Installing is enough to enable the package; no grant is needed first.
    EXPECT_EQ(states(), (std::vector<std::string>{"enabled", "enabled"}));
    EXPECT_EQ(eligible().size(), 2u);
    const json first = list().at(0);
    EXPECT_EQ(first["registry"]["installation_state"], "enabled");
    EXPECT_EQ(first["registry"]["library_active"], true);
    EXPECT_EQ(first["profile"]["provider_id"], "tagger");

    // Each capability of the one package is bound by its own identity.
    for (const std::string c : {"sky", "sea"}) {
        const RuleAction a = capability(c);
        const auto *invoke = std::get_if<RuleAction_InvokeInstalledCapability>(&a.value);
        ASSERT_TRUE(invoke);
        EXPECT_EQ(invoke->capabilityId, "tag." + c);
        EXPECT_EQ(invoke->contributionId, c);
    }
    const auto [id, version, digest] = identity();
    // The package identity is right but the manifest has no such contribution, so no action is
    // built.
    EXPECT_NE(callError(kBuild, id, version, digest, std::string("tagger"), std::string("tag.moon"), std::string("moon")), "");

    call<Unit>(kDeny, id, version, digest);
    EXPECT_EQ(states(), (std::vector<std::string>{"installed_disabled", "installed_disabled"}));
    EXPECT_TRUE(eligible().empty());
    // Switching on does not get round a denial; the permissions have to be granted first.
    EXPECT_NE(callError(kEnable, id, version, digest, true), "");
    // The grant alone brings the package back to enabled, without a call to `kEnable`.
    call<Unit>(kGrant, id, version, digest);
    EXPECT_EQ(states(), (std::vector<std::string>{"enabled", "enabled"}));
    // Switching off leaves the grant in place: switching on again below works without a new one.
    call<Unit>(kEnable, id, version, digest, false);
    EXPECT_EQ(states(), (std::vector<std::string>{"installed_disabled", "installed_disabled"}));
    EXPECT_EQ(list().at(0)["registry"]["library_active"], false);
    EXPECT_TRUE(eligible().empty());
    call<Unit>(kEnable, id, version, digest, true);
    EXPECT_EQ(eligible().size(), 2u);

    call<Unit>(kRemove, id, version, digest);
    // Removal keeps the rows and marks them, so there are two states here and not an empty list.
    // Neither a grant nor switching on brings the package back.
    EXPECT_EQ(states(), (std::vector<std::string>{"removed", "removed"}));
    EXPECT_TRUE(eligible().empty());
    EXPECT_NE(callError(kGrant, id, version, digest), "");
    EXPECT_NE(callError(kEnable, id, version, digest, true), "");
}

TEST_F(PluginsTest, ChangedBytesQuarantineAndAKeyGoneRevokes)
{
    installValid();
    const auto [id, version, digest] = identity();
    const fs::path stored = root() / "app" / "plugins" / "packages" / (digest + ".quonta-plugin");
    ASSERT_TRUE(fs::exists(stored));
    // A trailing space means nothing in JSON, so the package would still parse the same. The
    // quarantine therefore depends on the stored bytes and not on their meaning.
    std::ofstream(stored, std::ios::app) << " ";
    // No call came between the change and this listing, so the listing itself notices the altered
    // file.
    EXPECT_EQ(states(), (std::vector<std::string>{"quarantined", "quarantined"}));
    EXPECT_EQ(list().at(0)["registry"]["availability"], "unavailable");
    EXPECT_TRUE(eligible().empty());
    EXPECT_NE(callError(kGrant, id, version, digest), "");
    EXPECT_NE(callError(kEnable, id, version, digest, true), "");

    installValid(); // the same bytes again mend the stored copy
    EXPECT_EQ(states(), (std::vector<std::string>{"enabled", "enabled"}));
    // The stored package is intact this time and only its key has gone, which gives "revoked" and
    // not "quarantined".
    trust({});
    EXPECT_EQ(states(), (std::vector<std::string>{"revoked", "revoked"}));
    EXPECT_NE(callError(kGrant, id, version, digest), "");
    EXPECT_TRUE(eligible().empty());
}

// The preview runs first, while no asset has the tag, so the check after it would catch a preview
// that writes.
TEST_F(PluginsTest, APreviewProposesAndARunAppliesTheTag)
{
    installValid();
    const auto assets = skyAssets();
    const std::string rule = ruleWith(capability("sky"));

    const auto preview = call<AutomationManualRunSummary>(kPreview, rule);
    ASSERT_EQ(preview.outcome, AutomationManualRunOutcome::completed);
    const json dry = receipts(preview.correlationId);
    // One receipt for each asset looked at, including "Forest", whose receipt has no
    // `proposed_tag`.
    ASSERT_EQ(dry.size(), 4u);
    int proposed = 0;
    for (const auto &r : dry) {
        EXPECT_EQ(r["dry_run"], true);
        EXPECT_EQ(r["correlation_id"], preview.correlationId);
        if (r.contains("proposed_tag")) {
            ++proposed;
            EXPECT_EQ(r["proposed_tag"], "sky");
            EXPECT_EQ(r["command_status"], "dry_run");
        }
    }
    EXPECT_EQ(proposed, 3);
    for (const auto &a : assets)
        EXPECT_FALSE(hasTag(a, "sky"));

    const auto run = call<AutomationManualRunSummary>(kRun, rule);
    ASSERT_EQ(run.outcome, AutomationManualRunOutcome::completed);
    // All four assets count as succeeded, although only three get a tag: an asset whose title does
    // not match is not a failure.
    EXPECT_EQ(run.succeededCount, 4u);
    int applied = 0;
    // `value` supplies an empty string where a receipt has no `change_kind`, and the other two
    // fields are read only once that one has matched.
    for (const auto &r : receipts(run.correlationId))
        if (r.value("change_kind", "") == "add_tag" && r["dry_run"] == false && r["command_status"] == "succeeded")
            ++applied;
    EXPECT_EQ(applied, 3);
    EXPECT_TRUE(hasTag(assets[0], "sky") && hasTag(assets[1], "sky") && hasTag(assets[2], "sky"));
    EXPECT_FALSE(hasTag(assets[3], "sky"));
}

// The first half runs a package that asked for reading alone; the second half runs the same rule
// with its package switched off and then removed.
TEST_F(PluginsTest, WithoutWritePermissionOrWhileDisabledNothingChanges)
{
    installValid({plugins::kReadMetadata});
    const auto assets = skyAssets();
    const std::string rule = ruleWith(capability("sky"));
    const auto run = call<AutomationManualRunSummary>(kRun, rule);
    // A missing write permission does not fail the run. It completes, and the refusal is recorded
    // on the receipts of the proposals.
    EXPECT_EQ(run.outcome, AutomationManualRunOutcome::completed);
    for (const auto &r : receipts(run.correlationId))
        if (r.contains("proposed_tag"))
            EXPECT_EQ(r["command_status"], "permission_denied");
    for (const auto &a : assets)
        EXPECT_FALSE(hasTag(a, "sky"));

    // The rule's health follows its capability: ready, unavailable while off, missing once gone.
    const auto readiness = [&] {
        const auto stored = findAutomationRule(lib(), rule);
        return automation::readiness(lib(), *stored, automationRuleApproved(lib(), *stored));
    };
    // The missing write permission does not make the rule unhealthy.
    EXPECT_EQ(readiness(), "ready");
    const auto [id, version, digest] = identity();
    call<Unit>(kEnable, id, version, digest, false);
    // The run returns normally with an outcome that names the cause. A disabled package and a
    // removed one give different outcomes, and the readiness differs in the same way.
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, rule).outcome, AutomationManualRunOutcome::pluginDisabled);
    EXPECT_EQ(readiness(), "unavailable");
    call<Unit>(kRemove, id, version, digest);
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, rule).outcome, AutomationManualRunOutcome::actionUnavailable);
    EXPECT_EQ(readiness(), "provider_missing");
}

} // namespace
} // namespace qe::test
