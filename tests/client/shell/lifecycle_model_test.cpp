// The per-process lifecycle state machine: what a close, an activation and a shutdown mean,
// and the payload rules of the lifecycle channel.
#include "core/lifecycle/desktop_lifecycle_authority.h"

#include <gtest/gtest.h>

namespace {

// Only visibility and library id are set here; every other field of the registration keeps its
// default. Leaving out the second argument gives a window with no library.
DesktopWindowRegistration window(bool visible, std::optional<QString> library = std::nullopt)
{
    DesktopWindowRegistration r;
    r.visible = visible;
    r.canonicalLibraryId = std::move(library);
    return r;
}

// One row of the close table: policy, registered and shuttingDown set the scene, and the last
// three fields are what the close must yield. An empty reason means the resolution must carry
// none.
struct CloseCase {
    const char *name;
    DesktopClosePolicy policy;
    bool registered;
    bool shuttingDown;
    DesktopCloseAction action;
    std::optional<DesktopShutdownReason> reason;
    DesktopProcessLifecycleState stateAfter;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CloseCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class CloseDecision : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseDecision, FollowsPolicyAndState)
{
    const CloseCase &c = GetParam();
    DesktopLifecycleAuthority authority;
    authority.setClosePolicy(c.policy);
    // The window goes in before the shutdown is requested, because the authority refuses
    // registrations once it is shutting down.
    if (c.registered)
        authority.registerWindow(window(true, QStringLiteral("lib")));
    if (c.shuttingDown)
        authority.requestGlobalShutdown(DesktopShutdownReason::explicitQuit);

    const DesktopCloseResolution r = authority.handleWindowClose();
    EXPECT_EQ(toString(r.action), toString(c.action));
    EXPECT_EQ(r.shutdownReason.has_value(), c.reason.has_value());
    // EXPECT_EQ does not stop the test, so both optionals are checked again before either is
    // dereferenced.
    if (c.reason && r.shutdownReason)
        EXPECT_EQ(toString(*r.shutdownReason), toString(*c.reason));
    EXPECT_EQ(toString(authority.state()), toString(c.stateAfter));
    // An ignored close may have no window behind it, as in the noWindow row, so the dereference is
    // limited to the other actions. There the window is still registered after the close, but no
    // longer visible.
    if (c.action != DesktopCloseAction::ignored)
        EXPECT_FALSE(authority.primaryWindow()->visible);
}

// The noWindow row stays in the starting state, since an ignored close moves nothing. In
// whileShuttingDown the quit was already requested, so the close gives no reason of its own even
// though the policy would otherwise begin a shutdown. The lambda turns each name into part of the
// test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Closes, CloseDecision,
    testing::Values(
        CloseCase{"keepRunning", DesktopClosePolicy::keepRunningInBackground, true, false, DesktopCloseAction::enterBackground,
                  std::nullopt, DesktopProcessLifecycleState::background},
        CloseCase{"quitOnFinal", DesktopClosePolicy::quitWhenFinalWindowCloses, true, false, DesktopCloseAction::beginShutdown,
                  DesktopShutdownReason::finalWindowClose, DesktopProcessLifecycleState::shuttingDown},
        CloseCase{"noWindow", DesktopClosePolicy::keepRunningInBackground, false, false, DesktopCloseAction::ignored, std::nullopt,
                  DesktopProcessLifecycleState::starting},
        CloseCase{"whileShuttingDown", DesktopClosePolicy::quitWhenFinalWindowCloses, true, true, DesktopCloseAction::ignored,
                  std::nullopt, DesktopProcessLifecycleState::shuttingDown}),
    [](const auto &info) { return std::string(info.param.name); });

// Here the shutdown comes from the first close itself rather than from an explicit quit, and a
// second close must not begin another one.
TEST(CloseDecision, AClosingWindowIsNotClosedAgain)
{
    DesktopLifecycleAuthority authority;
    authority.setClosePolicy(DesktopClosePolicy::quitWhenFinalWindowCloses);
    authority.registerWindow(window(true));
    EXPECT_EQ(authority.handleWindowClose().action, DesktopCloseAction::beginShutdown);
    EXPECT_EQ(authority.primaryWindow()->health, DesktopWindowHealth::closing);
    EXPECT_EQ(authority.handleWindowClose().action, DesktopCloseAction::ignored);
}

// An empty registered means no window exists. hasTarget tells whether the resolution points at an
// existing window, and canonicalId is the library id it must return, after trimming.
struct ActivationCase {
    const char *name;
    std::optional<DesktopWindowRegistration> registered;
    bool shuttingDown;
    DesktopActivationRequest request;
    DesktopActivationAction action;
    bool hasTarget;
    std::optional<QString> canonicalId;
};

void PrintTo(const ActivationCase &c, std::ostream *os)
{
    *os << c.name;
}

class Activation : public testing::TestWithParam<ActivationCase> {};

TEST_P(Activation, Resolves)
{
    const ActivationCase &c = GetParam();
    DesktopLifecycleAuthority authority;
    if (c.registered)
        authority.registerWindow(*c.registered);
    if (c.shuttingDown)
        authority.requestGlobalShutdown(DesktopShutdownReason::explicitQuit);
    const DesktopActivationResolution r = authority.requestActivation(c.request);
    EXPECT_EQ(toString(r.action), toString(c.action));
    EXPECT_EQ(r.target.has_value(), c.hasTarget);
    // Both sides are optionals, so an expected nullopt passes only if the resolution has no id at
    // all.
    EXPECT_EQ(r.canonicalLibraryId, c.canonicalId);
}

// In ownLibrary the id " A " is trimmed to "A" and so matches the open window. In otherLibrary the
// flag that forces a new window is set too, yet the request for "B" still leads to a library
// window and not to the startup flow. During shutdown even the window's own library is rejected,
// and no id comes back.
INSTANTIATE_TEST_SUITE_P(
    Requests, Activation,
    testing::Values(
        // A hidden but viable window is brought back rather than a new one started.
        ActivationCase{"hiddenWindowRestored", window(false, QStringLiteral("A")), false, {std::nullopt, false},
                       DesktopActivationAction::restoreExistingWindow, true, QStringLiteral("A")},
        ActivationCase{"forcedNewWindow", window(true, QStringLiteral("A")), false, {std::nullopt, true},
                       DesktopActivationAction::launchStartupFlow, false, std::nullopt},
        ActivationCase{"ownLibrary", window(true, QStringLiteral("A")), false, {QStringLiteral(" A "), false},
                       DesktopActivationAction::restoreExistingWindow, true, QStringLiteral("A")},
        ActivationCase{"otherLibrary", window(true, QStringLiteral("A")), false, {QStringLiteral("B"), true},
                       DesktopActivationAction::launchLibraryWindow, false, QStringLiteral("B")},
        ActivationCase{"noWindow", std::nullopt, false, {std::nullopt, false}, DesktopActivationAction::launchStartupFlow, false,
                       std::nullopt},
        ActivationCase{"duringShutdown", window(true, QStringLiteral("A")), true, {QStringLiteral("A"), false},
                       DesktopActivationAction::rejectedDuringShutdown, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Authority, RunningStateFollowsTheWindow)
{
    DesktopLifecycleAuthority authority;
    EXPECT_EQ(authority.state(), DesktopProcessLifecycleState::starting);
    authority.registerWindow(window(false));
    EXPECT_EQ(authority.state(), DesktopProcessLifecycleState::background);
    // Only the named field changes; what the initializer leaves out is not touched.
    authority.updateWindow({.visible = true});
    EXPECT_EQ(authority.state(), DesktopProcessLifecycleState::foreground);
    // True means a window was there to remove. The process then falls back to background, not to
    // starting, and a second removal returns false.
    EXPECT_TRUE(authority.unregisterDestroyedWindow());
    EXPECT_EQ(authority.state(), DesktopProcessLifecycleState::background);
    EXPECT_FALSE(authority.unregisterDestroyedWindow());
}

TEST(Authority, ShutdownKeepsItsFirstReasonAndFreezesTheRegistry)
{
    DesktopLifecycleAuthority authority;
    authority.registerWindow(window(true, QStringLiteral("A")));
    EXPECT_EQ(authority.requestGlobalShutdown(DesktopShutdownReason::osSessionEnd), DesktopShutdownReason::osSessionEnd);
    // The call returns the reason in force, which is the first one, not the one just passed.
    EXPECT_EQ(authority.requestGlobalShutdown(DesktopShutdownReason::explicitQuit), DesktopShutdownReason::osSessionEnd);
    EXPECT_FALSE(authority.registerWindow(window(false)).has_value());
    // Unlike a registration, an update during shutdown still returns the window, but with neither
    // requested change applied.
    const auto unchanged = authority.updateWindow({.visible = false, .clearLibraryId = true});
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_TRUE(unchanged->visible);
    EXPECT_EQ(unchanged->canonicalLibraryId, QStringLiteral("A"));
    EXPECT_EQ(authority.state(), DesktopProcessLifecycleState::shuttingDown);
}

TEST(Registry, ActivationOrders)
{
    DesktopWindowRegistry registry;
    // Registered hidden: never activated.
    EXPECT_EQ(registry.registerWindow(window(false)).activationOrder, 0);
    // The same registration again keeps its order.
    EXPECT_EQ(registry.registerWindow(window(false)).activationOrder, 0);
    // Each markActive advances the order, even when repeated: 0 becomes 1, then 2. Registering the
    // window as visible makes it 3, and the identical registration after that leaves it at 3.
    EXPECT_EQ(registry.update({.markActive = true})->activationOrder, 1);
    EXPECT_EQ(registry.update({.markActive = true})->activationOrder, 2);
    EXPECT_EQ(registry.registerWindow(window(true)).activationOrder, 3);
    EXPECT_EQ(registry.registerWindow(window(true)).activationOrder, 3);
    EXPECT_TRUE(registry.beginClosing());
    EXPECT_FALSE(registry.beginClosing());
    // A closing window is no longer activated.
    EXPECT_EQ(registry.update({.markActive = true})->activationOrder, 3);
    // The window is still registered and visible, but once closing it cannot be a restore target.
    EXPECT_FALSE(registry.resolveRestoreTarget(std::nullopt).has_value());
}

TEST(Contract, LibraryIds)
{
    using DesktopLifecycleContract::normalizeLibraryId;
    EXPECT_EQ(normalizeLibraryId(QString(127, QLatin1Char('a'))), QString(127, QLatin1Char('a')));
    // This is 130 characters before trimming and 127 after, so the length limit applies to the
    // trimmed id.
    EXPECT_EQ(normalizeLibraryId(QStringLiteral("  ") + QString(127, QLatin1Char('a')) + QStringLiteral(" ")),
              QString(127, QLatin1Char('a')));
    // 127 characters is the longest id accepted; one more is refused, not cut short.
    EXPECT_FALSE(normalizeLibraryId(QString(128, QLatin1Char('a'))));
    EXPECT_FALSE(normalizeLibraryId(QStringLiteral(" \t ")));
    EXPECT_FALSE(normalizeLibraryId(std::nullopt));
    EXPECT_EQ(DesktopLifecycleContract::readCanonicalLibraryId(QVariantMap{{QStringLiteral("libraryId"), QStringLiteral(" x ")}}),
              QStringLiteral("x"));
    // A number is not converted to the text "5"; the value must be a string, and the payload
    // itself must be a map.
    EXPECT_FALSE(DesktopLifecycleContract::readCanonicalLibraryId(QVariantMap{{QStringLiteral("libraryId"), 5}}));
    EXPECT_FALSE(DesktopLifecycleContract::readCanonicalLibraryId(QStringLiteral("x")));
}

TEST(Contract, GenerationsAndReasons)
{
    using namespace DesktopLifecycleContract;
    const auto generation = [](const QVariant &v) { return readShutdownGeneration(QVariantMap{{QStringLiteral("generation"), v}}); };
    EXPECT_EQ(generation(3), 3);
    // This value does not fit in 32 bits, so it fails if the reader narrows the number on the way.
    EXPECT_EQ(generation(qint64(1) << 40), qint64(1) << 40);
    // Generations count from 1, so zero and negative numbers are refused, as is a number sent as
    // text.
    EXPECT_FALSE(generation(0));
    EXPECT_FALSE(generation(-1));
    EXPECT_FALSE(generation(QStringLiteral("3")));
    EXPECT_FALSE(readShutdownGeneration(QVariantMap()));
    EXPECT_EQ(readShutdownReason(shutdownReasonPayload(DesktopShutdownReason::osSessionEnd)), DesktopShutdownReason::osSessionEnd);
    // An unknown reason gives an empty result instead of falling back to a default one.
    EXPECT_FALSE(readShutdownReason(QVariantMap{{QStringLiteral("reason"), QStringLiteral("lunchBreak")}}));
    EXPECT_EQ(toString(DesktopCloseAction::enterBackground), QStringLiteral("DesktopCloseAction.enterBackground"));
}

} // namespace
