// Local plug-ins: reviewing and installing packages, their permissions and activation, the
// capabilities rules may invoke, and the receipts of the plug-in actions run.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/plugin_actions.h"
#include "handlers/plugins.h"
#include "modules/plugin_registry.h"
#include "store/automation_catalog.h"
#include "store/plugin_store.h"

namespace qe {

// Fills the plug-in handler tables and installs the check by which a rule's health learns how its
// capability stands. Handlers that need the library fetch it at call time and hold the handle in a
// local until the registry or receipt function returns. Granting and denying permissions take no
// library at all. Installing, listing, removing and enabling pass on a null library when none is
// open, while building an action and listing receipts fail without one.
void registerPluginsModule(ModuleHandlers<PluginsHandlers, PluginActionsHandlers> &h, AppState &app)
{
    // The open library, or none: the device's packages are listed without one.
    auto open = [&app] { return app.libraryOrNull(); };
    // A rule's health reads how its installed capabilities stand.
    automation::setCapabilityCheck([](Library &lib, const RuleAction_InvokeInstalledCapability &a) {
        // The lookup carries the version and digest the rule stored, not just the plug-in's id, so
        // the rule is tied to one exact package.
        const plugins::ResolvedCapability r =
            plugins::resolve({{a.pluginId, a.packageVersion, a.packageDigest}, a.providerId, a.capabilityId, a.contributionId}, lib);
        // The last branch takes whatever is neither enabled nor disabled, so a state added to
        // CapabilityState would be reported as missing until it is mapped here.
        return r.state == plugins::CapabilityState::enabled    ? automation::CapabilityStanding::enabled
               : r.state == plugins::CapabilityState::disabled ? automation::CapabilityStanding::disabled
                                                               : automation::CapabilityStanding::missing;
    });
    h.reviewLocalPluginPackage = [](std::vector<uint8_t> bytes) { return plugins::reviewJson(plugins::reviewPackage(bytes)); };
    h.installLocalPluginPackage = [open](std::vector<uint8_t> bytes) {
        auto lib = open();
        return plugins::install(bytes, lib.get());
    };
    h.listLocalPlugins = [open] {
        auto lib = open();
        return plugins::listRecords(lib.get()).dump();
    };
    h.grantLocalPluginPermissions = [](std::string id, std::string version, std::string digest) {
        plugins::grant({std::move(id), std::move(version), std::move(digest)});
    };
    h.denyLocalPluginPermissions = [](std::string id, std::string version, std::string digest) {
        plugins::deny({std::move(id), std::move(version), std::move(digest)});
    };
    h.removeLocalPlugin = [open](std::string id, std::string version, std::string digest) {
        auto lib = open();
        plugins::remove({std::move(id), std::move(version), std::move(digest)}, lib.get());
    };
    h.setLocalPluginEnabled = [open](std::string id, std::string version, std::string digest, bool enabled) {
        auto lib = open();
        plugins::setEnabled({std::move(id), std::move(version), std::move(digest)}, enabled, lib.get());
    };

    h.listEligiblePluginActions = [open] {
        auto lib = open();
        return plugins::listEligible(lib.get()).dump();
    };
    h.buildInstalledPluginAction = [open](std::string id, std::string version, std::string digest, std::string provider,
                                          std::string capability, std::string contribution) {
        auto lib = open();
        if (!lib)
            throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
        // The texts are copied, not moved, because the failure message and the action below use
        // them again.
        const plugins::Capability c{{id, version, digest}, provider, capability, contribution};
        // Only a missing capability is refused. A disabled one still gives an action, whose health
        // then reads disabled through the check set above.
        if (plugins::resolve(c, *lib).state == plugins::CapabilityState::missing)
            throw Failure("No installed capability " + capability + " of " + id + "@" + version);
        return RuleAction{RuleAction_InvokeInstalledCapability{id, version, digest, provider, capability, contribution}};
    };
    h.listPluginActionReceipts = [open](std::string correlationId) {
        auto lib = open();
        if (!lib)
            throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
        // The array is joined by hand, so each receipt must already be JSON text. The size is 1
        // while only "[" is written, which keeps the comma off the first entry: none gives [], two
        // give [a,b].
        std::string out = "[";
        for (const auto &r : pluginReceipts(*lib, correlationId))
            out += (out.size() > 1 ? "," : "") + r;
        return out + "]";
    };
}

} // namespace qe
