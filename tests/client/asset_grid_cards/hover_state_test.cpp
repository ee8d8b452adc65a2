// The hover behaviour of the grid's cards, as sequences on the window's hover state: one card
// hovered at a time, the delay before the hover layer, and what makes a card give way.
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/providers/app_scope.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Pairs one card's hover state with the answer it gets when it asks whether an overlay is showing.
// A test flips overlayShowing by hand, so no real overlay has to exist.
struct Card {
    std::unique_ptr<HoverableCardState> state = std::make_unique<HoverableCardState>();
    bool overlayShowing = false;
};

} // namespace

// Every slot runs between init() and cleanup(), so each test, and each row of a data test, gets a
// new AppScope and no hover claim carries over. The cards are locals of the slot and are destroyed
// before cleanup() resets the scope they point to.
class HoverStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppScope> m_scope;
    // Empty stands for settings that have not loaded yet. The cards read it through a lambda on
    // this object, so a later change reaches cards that already exist.
    std::optional<PreviewSettingsState> m_settings;

    // Builds a card wired to the fixture's settings and scope. Two cards of one test share
    // m_scope, which is how they come to compete for the same hover claim.
    std::unique_ptr<Card> card(const QString &id)
    {
        auto c = std::make_unique<Card>();
        HoverableCardState::Dependencies deps;
        deps.previewSettings = [this] { return m_settings; };
        // Captures the address of the heap object, not the local pointer: c is handed to the
        // caller, while the Card itself stays where it is.
        deps.anyOverlayShowing = [raw = c.get()] { return raw->overlayShowing; };
        c->state->setDependencies(std::move(deps));
        c->state->setAssetId(id);
        c->state->setScope(m_scope.get());
        return c;
    }
    AssetHoverScope &hover() { return AssetHoverScope::of(*m_scope); }
    // Replaces the whole settings value, so it also fills m_settings again after a reset. Settings
    // other than the two given here go back to their defaults.
    void setDelay(double ms, bool enabled = true)
    {
        PreviewSettingsState s;
        s.hoverDebutDelayMs = ms;
        s.hoverPreviewEnabled = enabled;
        m_settings = s;
    }

private slots:
    void init()
    {
        m_scope = std::make_unique<AppScope>();
        // A wait of 350 ms is long enough for a test to find the layer still pending right after
        // the pointer entered. Tests that want the layer at once call setDelay(0) before they
        // enter the card.
        setDelay(350);
    }
    void cleanup() { m_scope.reset(); }

    // Nothing here waits, so the change from A to B has to be complete by the time
    // pointerEntered() on B returns.
    void oneCardHoveredAtATime()
    {
        auto a = card(QStringLiteral("a"));
        auto b = card(QStringLiteral("b"));
        // Connected before the first entry, so the count of 1 further down covers the whole
        // sequence: entering A asks for no hiding, giving way asks once.
        QSignalSpy hideA(a->state.get(), &HoverableCardState::hideOverlaysRequested);
        a->state->pointerEntered();
        QVERIFY(a->state->hovered() && a->state->raised());
        QCOMPARE(hover().assetHoverProvider()->assetId(), QStringLiteral("a"));
        // B publishes itself before A hears its pointer leave: A gives way at once.
        b->state->pointerEntered();
        QCOMPARE(hover().assetHoverProvider()->assetId(), QStringLiteral("b"));
        QVERIFY(!a->state->hovered() && !a->state->raised() && !a->state->pointerInside());
        QCOMPARE(hideA.count(), 1);
        // A's late leave does not clear B's claim.
        a->state->pointerExited();
        QCOMPARE(hover().assetHoverProvider()->assetId(), QStringLiteral("b"));
        // B holds the claim at this point, so its leave does empty the provider, unlike A's late
        // leave just before.
        b->state->pointerExited();
        QVERIFY(hover().assetHoverProvider()->assetId().isEmpty());
    }

    // In the last two rows both outcome columns are false: the card lifts, but no layer is on its
    // way and none is showing.
    void layerAfterTheDelay_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("settingsLoaded");
        QTest::addColumn<bool>("pending");   // right after the pointer entered
        QTest::addColumn<bool>("atOnce");    // the layer shows at once
        QTest::newRow("a delay") << 60.0 << true << true << true << false;
        QTest::newRow("no delay") << 0.0 << true << true << false << true;
        QTest::newRow("previews off: lift, no layer") << 60.0 << false << true << false << false;
        QTest::newRow("settings loading: lift, no layer") << 60.0 << true << false << false << false;
    }
    void layerAfterTheDelay()
    {
        QFETCH(double, delay);
        QFETCH(bool, enabled);
        QFETCH(bool, settingsLoaded);
        QFETCH(bool, pending);
        QFETCH(bool, atOnce);
        setDelay(delay, enabled);
        // Runs after setDelay(), which would otherwise fill the settings again. The row's delay of
        // 60 is dropped with them, so the card is given an empty optional.
        if (!settingsLoaded)
            m_settings.reset();
        auto a = card(QStringLiteral("a"));
        a->state->pointerEntered();
        // Checked for all rows alike: the lift depends neither on the delay nor on the preview
        // setting.
        QVERIFY(a->state->raised());
        QCOMPARE(a->state->debutPending(), pending);
        QCOMPARE(a->state->showOverlay(), atOnce);
        // Rows without a pending layer have nothing to wait for. The macro runs the event loop
        // while it polls, so the 60 ms delay can pass well inside the limit of 2000 ms.
        if (pending)
            QTRY_VERIFY_WITH_TIMEOUT(a->state->showOverlay(), 2000);
    }

    void leavingBeforeTheDelayShowsNoLayer()
    {
        auto a = card(QStringLiteral("a"));
        a->state->pointerEntered();
        // Proves that a wait had started, so that the checks after the leave show it was cancelled
        // and not that it never began.
        QVERIFY(a->state->debutPending());
        a->state->pointerExited();
        QVERIFY(!a->state->debutPending());
        QVERIFY(!a->state->showOverlay() && !a->state->hovered() && !a->state->raised());
    }

    void zoomSuspendsHovering()
    {
        // Without a delay the layer shows within pointerEntered(), so the zoom meets a card that
        // is hovered, raised and showing its layer.
        setDelay(0);
        auto a = card(QStringLiteral("a"));
        QSignalSpy hide(a->state.get(), &HoverableCardState::hideOverlaysRequested);
        a->state->pointerEntered();
        QVERIFY(a->state->showOverlay());
        GridZoomInteraction *zoom = CenterPanelScope::of(*m_scope).gridZoomInteractionProvider();
        zoom->setState(true);
        QVERIFY(!a->state->hovered() && !a->state->showOverlay() && !a->state->pointerInside() && !a->state->raised());
        QCOMPARE(hide.count(), 1);
        // No card reacts to the pointer until the zoom settles.
        a->state->pointerEntered();
        QVERIFY(!a->state->hovered());
        // The pointer stayed on the card through the zoom: it is hovered once the zoom settles,
        // without another move.
        zoom->setState(false);
        QVERIFY(a->state->hovered());
        QCOMPARE(hover().assetHoverProvider()->assetId(), QStringLiteral("a"));
        // One that the pointer left during the zoom is not.
        auto b = card(QStringLiteral("b"));
        // Card a is still hovered when this second zoom starts; the checks after it look at b
        // alone.
        zoom->setState(true);
        b->state->pointerEntered();
        b->state->pointerExited();
        zoom->setState(false);
        QVERIFY(!b->state->hovered());
    }

    void anotherAssetsOverlayBlocksHovering()
    {
        auto a = card(QStringLiteral("a"));
        // No card in this test has the asset z. The claim is just an id, and it is enough to block
        // a.
        hover().activeHoverOverlayAssetIdProvider()->setAssetId(QStringLiteral("z"));
        a->state->pointerEntered();
        QVERIFY(!a->state->hovered() && !a->state->pointerInside());
        // Released by its owner only: another asset's release leaves it.
        hover().activeHoverOverlayAssetIdProvider()->release(QStringLiteral("a"));
        QCOMPARE(hover().activeHoverOverlayAssetIdProvider()->assetId(), QStringLiteral("z"));
        hover().activeHoverOverlayAssetIdProvider()->release(QStringLiteral("z"));
        a->state->pointerEntered();
        QVERIFY(a->state->hovered());
    }

    void anOpenOverlayKeepsTheCardHovered()
    {
        setDelay(0);
        auto a = card(QStringLiteral("a"));
        a->state->pointerEntered();
        // Set before the pointer leaves, so a card that asks during pointerExited() is told that
        // an overlay is open.
        a->overlayShowing = true;
        a->state->pointerExited();
        QVERIFY(a->state->hovered() && a->state->raised());
        // Cleared before overlayClosed(), so a card that asks at that moment is told that nothing
        // is showing any more. The pointer has already left, so the hover ends here.
        a->overlayShowing = false;
        a->state->overlayClosed();
        QVERIFY(!a->state->hovered() && !a->state->raised());
    }

    void theReactionPickerKeepsTheCardHovered()
    {
        auto a = card(QStringLiteral("a"));
        a->state->pointerEntered();
        QVERIFY(a->state->debutPending());
        // The id is the hovered card's own. Under another asset's id this would not be the card
        // the picker belongs to.
        hover().activeReactionPickerAssetIdProvider()->setAssetId(QStringLiteral("a"));
        // The layer shows at once under the picker.
        QVERIFY(!a->state->debutPending());
        QVERIFY(a->state->hovered() && a->state->showOverlay());
        a->state->pointerExited();
        QVERIFY(a->state->hovered());
        // The pointer left while the picker was open, so nothing else holds the hover once the
        // picker closes.
        hover().activeReactionPickerAssetIdProvider()->clear();
        QVERIFY(!a->state->hovered() && !a->state->showOverlay());
    }

    // The counterpart of the test above: the same clear(), but without a pointerExited() before
    // it, so the pointer still holds the hover.
    void closingThePickerWithThePointerInsideKeepsTheHover()
    {
        auto a = card(QStringLiteral("a"));
        a->state->pointerEntered();
        hover().activeReactionPickerAssetIdProvider()->setAssetId(QStringLiteral("a"));
        hover().activeReactionPickerAssetIdProvider()->clear();
        QVERIFY(a->state->hovered());
    }

    void aDragEndsTheHover()
    {
        auto a = card(QStringLiteral("a"));
        QSignalSpy hide(a->state.get(), &HoverableCardState::hideOverlaysRequested);
        a->state->pointerEntered();
        // The pointer does not leave in this test and the 350 ms wait is still running, so the
        // drag alone has to end the hover and cancel the wait.
        a->state->dragStarted();
        QVERIFY(!a->state->hovered() && !a->state->debutPending() && !a->state->raised());
        QVERIFY(hover().assetHoverProvider()->assetId().isEmpty()); // a drag clears the hovered asset
        QCOMPARE(hide.count(), 1);
    }
};

// Starts a QCoreApplication without a GUI, which gives the timed tests an event loop.
QTEST_GUILESS_MAIN(HoverStateTest)
#include "hover_state_test.moc"
