/*
 * Pins the numbers of the 3D card scene with GoogleTest, without opening a window. The helpers
 * make square assets and a 1200 × 800 input, `buildScatter3DScene` turns that input into entries
 * sorted from far to near, and the cases compare those entries with worked values. Other cases
 * call the single steps directly: depth window, projection, blur, opacity, card size, focus and
 * dimming. The input only points at its asset list, so the list has to stay alive until the scene
 * is built. With the default settings and no selection, card i lies at depth 500 + 180 × i −
 * scroll, and the focal plane is at 520.
 */
#include "scatter3d_scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Equal sides make the base card 220 × 220, so an expected width is simply 220 × scale.
QList<Scatter3DAsset> squareAssets(int count)
{
    QList<Scatter3DAsset> assets;
    for (int i = 0; i < count; ++i)
        assets.append({QStringLiteral("asset-%1").arg(i), 1000, 1000});
    return assets;
}

// The address of `assets` is stored, not a copy. A temporary list is fine only when the scene is
// built within the same full expression.
Scatter3DSceneInput sceneInput(const QList<Scatter3DAsset> &assets, double scroll = 0)
{
    Scatter3DSceneInput in;
    in.assets = &assets;
    in.viewportSize = QSizeF(1200, 800);
    in.scrollOffset = scroll;
    return in;
}

// Looks up by position in the asset list, not in the scene, whose order follows depth. Gives null
// when the card is not drawn; otherwise the pointer leads into `scene` and is valid only as long
// as that list.
const Scatter3DSceneEntry *entryFor(const QList<Scatter3DSceneEntry> &scene, int index)
{
    for (const auto &e : scene)
        if (e.index == index)
            return &e;
    return nullptr;
}

} // namespace

TEST(Scatter3DScene, DefaultWindowDepthScaleAndBlur)
{
    const auto assets = squareAssets(100);
    const auto scene = buildScatter3DScene(sceneInput(assets));
    const Gallery3DSettings defaults;
    const auto window = scatter3DDepthWindow(100, defaults, 0);
    EXPECT_EQ(window.first, 0);
    EXPECT_EQ(window.last, 29);
    for (const auto &e : scene) {
        EXPECT_GE(e.index, 0);
        EXPECT_LE(e.index, 29);
    }
    // Farthest first: drawing in order paints the nearer over the farther.
    for (int i = 1; i < scene.size(); ++i)
        EXPECT_GE(scene[i - 1].depth, scene[i].depth);

    struct Row { int index; double depth; double scale; double blur; };
    // Card 3 lies at 500 + 3 × 180 = 1040, which is 120 past the end of the sharp band at 920, so
    // it blurs. Card 0 at 500 is only 20 in front of the focal plane and stays sharp.
    const Row rows[] = {{0, 500, 0.519, 0.0}, {3, 1040, 0.318, 0.386}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const auto *e = entryFor(scene, row.index);
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e->depth, row.depth);
        EXPECT_NEAR(projectScatter3DPoint(row.depth, defaults), row.scale, 0.001);
        // The scales in the table are rounded to three digits, an error of up to 0.0005 × 220 =
        // 0.11 in width, hence the wider tolerance.
        EXPECT_NEAR(e->width, 220 * row.scale, 0.3);
        EXPECT_NEAR(e->blurSigma, row.blur, 0.001);
    }
    // The sharp band ends 400 beyond the focal plane at 520.
    EXPECT_EQ(scatter3DBlurSigma(920, 400), 0);
    EXPECT_GT(scatter3DBlurSigma(921, 400), 0);
    // The near edge of the band is 520 − 400 = 120, so 119 is just outside it.
    EXPECT_GT(scatter3DBlurSigma(119, 400), 0);
}

TEST(Scatter3DScene, OpacityByDepth)
{
    struct Row { double depth; double opacity; };
    // Two linear ramps: from 0 at −900 up to 1 at 0, then from 1 at the fade distance 2500 down to
    // 0.6 at 5600. The midpoint 4050 gives 0.8, and beyond 5600 the opacity stays at 0.6.
    const Row rows[] = {{-900, 0.0}, {-450, 0.5}, {0, 1.0}, {2500, 1.0}, {4050, 0.8}, {5600, 0.6}, {9000, 0.6}};
    for (const Row &row : rows)
        EXPECT_NEAR(scatter3DOpacity(row.depth, 2500), row.opacity, 1e-9) << row.depth;
}

TEST(Scatter3DScene, CardSizesByAspectAndMode)
{
    struct Row { int w; int h; bool square; double zoom; QSizeF size; };
    // The longer side becomes 220 and the other follows the aspect: 400 × 100 gives 220 × 55. A
    // zoom of 1 raises the longer side to 480, and an asset with a zero width counts as square.
    const Row rows[] = {
        {400, 100, false, 0, {220, 55}},  {400, 100, true, 0, {220, 220}}, {100, 400, false, 0, {55, 220}},
        {0, 300, false, 0, {220, 220}},   {800, 600, false, 1, {480, 360}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(scatter3DCardSize({QStringLiteral("a"), row.w, row.h}, row.square, row.zoom), row.size)
            << row.w << "x" << row.h;
}

TEST(Scatter3DScene, TiltAndBlurSwitchOff)
{
    const auto assets = squareAssets(40);
    auto in = sceneInput(assets);
    in.settings.tiltStrength = 0;
    in.settings.blurStrength = 0;
    const auto scene = buildScatter3DScene(in);
    // An empty scene would let the loop below pass without checking anything.
    ASSERT_FALSE(scene.isEmpty());
    for (const auto &e : scene) {
        EXPECT_EQ(e.tiltX, 0);
        EXPECT_EQ(e.tiltY, 0);
        EXPECT_EQ(e.blurSigma, 0);
    }
    // With the defaults, cards off the centre do turn and distant ones blur.
    const auto plain = buildScatter3DScene(sceneInput(assets));
    // Shows that the zeros above come from the two strengths and not from a scene that has no tilt
    // or blur anyway.
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const auto &e) { return e.tiltY != 0; }));
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const auto &e) { return e.blurSigma > 0; }));
}

TEST(Scatter3DScene, FocusProjectionAnchor)
{
    const QSizeF viewport(1000, 600), inner(760, 384);
    // (0, 0) is no anchor: the scene rests on its focal point, with no camera shift.
    const auto rest = buildScatter3DFocusProjection({0, 0}, {0, 0}, viewport, inner, 0.32);
    EXPECT_EQ(rest.vanishingPoint, QPointF(500, 300));
    EXPECT_EQ(rest.cameraShift, QPointF(0, 0));
    // The point moves from the centre by 22 % of the viewport: 500 + 220 = 720 and 300 − 132 =
    // 168.
    const auto shifted = buildScatter3DFocusProjection({1, -1}, {0, 0}, viewport, inner, 0.32);
    EXPECT_EQ(shifted.vanishingPoint, QPointF(720, 168));
    // A real anchor pulls the point by the parallax and shifts the camera against it.
    const auto leaning = buildScatter3DFocusProjection({0, 0}, {1000, 300}, viewport, inner, 0.5);
    // Half of the way from the centre to the anchor: 500 + 0.5 × (1000 − 500) = 750. The camera
    // shift comes to 34.2.
    EXPECT_DOUBLE_EQ(leaning.vanishingPoint.x(), 750);
    EXPECT_DOUBLE_EQ(leaning.cameraShift.x(), 0.5 * 760 * 0.18 * 0.5);
    // Outside the viewport the anchor is clamped into it.
    const auto outside = buildScatter3DFocusProjection({0, 0}, {5000, -50}, viewport, inner, 1);
    // With a parallax of 1 the point lands on the anchor itself, here (5000, −50) clamped to
    // (1000, 0).
    EXPECT_EQ(outside.vanishingPoint, QPointF(1000, 0));
}

TEST(Scatter3DScene, SelectionFocus)
{
    const auto assets = squareAssets(200);
    // Selected outside the window: no focus, nothing dimmed, the card not drawn.
    auto in = sceneInput(assets);
    in.selectedAssetId = QStringLiteral("asset-150");
    const auto plain = buildScatter3DScene(sceneInput(assets));
    const auto outside = buildScatter3DScene(in);
    // The loop indexes both scenes together, so unequal sizes must stop the test first.
    ASSERT_EQ(outside.size(), plain.size());
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_DOUBLE_EQ(outside[i].opacity, plain[i].opacity);
    EXPECT_EQ(entryFor(outside, 150), nullptr);

    // Selected at the focal plane, fully animated: in front, opaque, unblurred, upright, fitted.
    in.selectedAssetId = QStringLiteral("asset-1");
    in.scrollOffset = 160; // depth 520: the focal plane
    const auto focused = buildScatter3DScene(in);
    ASSERT_FALSE(focused.isEmpty());
    // Drawing order is far to near, so the selected card must be the last entry; its depth below
    // −9000 puts it in front of the ordinary cards.
    const auto &front = focused.last();
    EXPECT_EQ(front.index, 1);
    EXPECT_DOUBLE_EQ(front.opacity, 1);
    EXPECT_EQ(front.tiltX, 0);
    EXPECT_EQ(front.tiltY, 0);
    EXPECT_LT(front.depth, -9000);
    // 68 % of the height bounds a square card in a wide viewport, kept 34 px from the edges.
    EXPECT_GT(front.width, 220 * 2.4);
    EXPECT_GE(front.top, 34 - 1e-9);
    EXPECT_LE(front.top + front.height, 800 - 34 + 1e-9);

    // Progress 0 gives the card its ordinary place.
    in.selectionProgress = 0;
    // The selected id is still set; the progress alone brings the card back to its projected size
    // at depth 520.
    const auto start = buildScatter3DScene(in);
    const auto *resting = entryFor(start, 1);
    ASSERT_NE(resting, nullptr);
    EXPECT_NEAR(resting->width, 220 * projectScatter3DPoint(520, Gallery3DSettings()), 1e-9);
}

TEST(Scatter3DScene, FocusRetentionFitAndSafeCentre)
{
    struct Row { double depth; double retention; };
    // The focus fades out 560 to either side of the plane at 520, reaching 0 at −40 and 1080. The
    // fall is not linear: halfway, at 800, 0.75 is left.
    const Row rows[] = {{520, 1}, {800, 0.75}, {1080, 0}, {-40, 0}, {3000, 0}};
    for (const Row &row : rows)
        EXPECT_NEAR(selectedFocusRetention(row.depth), row.retention, 1e-12) << row.depth;

    struct Fit { QSizeF viewport; double h; double k; double w; double scale; };
    // The second row would reach 0.68 × 4000 / 50 = 54.4 and is capped; the third would shrink to
    // 0.34 and is raised to 1. `k` counts only in the last row, where a zero size leaves nothing
    // to divide by.
    const Fit fits[] = {
        {{1200, 800}, 220, 0.5, 220, 0.68 * 800 / 220},
        {{4000, 4000}, 50, 0.5, 50, 4.8}, // never beyond 4.8
        {{300, 200}, 400, 0.5, 400, 1.0}, // never below its base size
        {{1200, 800}, 0, 2.0, 0, 2.0},    // no size: the fallback scale
    };
    for (const Fit &fit : fits)
        EXPECT_NEAR(fitSelectedScatter3DScale(fit.viewport, fit.h, fit.k, fit.w), fit.scale, 1e-12);

    // Half the card plus the 34 px margin bounds the centre: x is at least 100 + 34 = 134, y at
    // most 800 − 50 − 34 = 716.
    EXPECT_EQ(safeSelectedFocusCenter({10, 790}, {200, 100}, {1200, 800}), QPointF(134, 716));
    // Too large to keep its margins: centred.
    EXPECT_EQ(safeSelectedFocusCenter({10, 10}, {1200, 100}, {1200, 800}), QPointF(600, 84));
}

TEST(Scatter3DScene, CrowdDimming)
{
    Scatter3DSelectionFocus focus;
    focus.rect = QRectF(400, 200, 400, 400);
    focus.depth = 500;
    const QRectF crowding(380, 180, 100, 100), apart(0, 0, 100, 100);
    struct Row { QRectF rect; double depth; double factor; };
    // The factor depends on the distance in depth from the focus at 500, in either direction: 300
    // gives 0.06, 700 gives 0.22, and 1200 gives 0.4 both behind and in front. A card that does
    // not overlap, or has exactly the focus rectangle, is not dimmed.
    const Row rows[] = {
        {crowding, 800, 0.06}, {crowding, 1200, 0.22}, {crowding, 1700, 0.4}, {crowding, -700, 0.4},
        {apart, 800, 1.0},     {focus.rect, 800, 1.0},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(fadeForSelectedFocus(row.rect, focus, row.depth, 1.0, 0.9), 0.9 * row.factor, 1e-12) << row.depth;
    // Halfway through the animation half of the dimming applies: 1 − 0.5 × (1 − 0.06) = 0.53.
    EXPECT_NEAR(fadeForSelectedFocus(crowding, focus, 800, 0.5, 1.0), 0.53, 1e-12);
    EXPECT_EQ(fadeForSelectedFocus(crowding, std::nullopt, 800, 1.0, 0.7), 0.7);
}

TEST(Scatter3DScene, StoredValuesOutsideTheirRangesStayFinite)
{
    const auto assets = squareAssets(300);
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // stay a simple array.
    struct Row { const char *name; void (*spoil)(Gallery3DSettings &); };
    // The far fade ramp ends at 5600, so a fade distance of 5600 leaves it no length to divide by
    // and 6000 turns it round. NaN is listed since every ordered comparison with it is false.
    const Row rows[] = {
        {"depthSpacing 0", [](Gallery3DSettings &s) { s.depthSpacing = 0; }},
        {"depthSpacing negative", [](Gallery3DSettings &s) { s.depthSpacing = -50; }},
        {"fadeDistance 6000", [](Gallery3DSettings &s) { s.fadeDistance = 6000; }},
        {"fadeDistance 5600", [](Gallery3DSettings &s) { s.fadeDistance = 5600; }},
        {"perspective 0", [](Gallery3DSettings &s) { s.perspectiveStrength = 0; }},
        {"density NaN", [](Gallery3DSettings &s) { s.density = std::nan(""); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto in = sceneInput(assets, 900);
        // Spoils only this row's copy of the settings, as the input is built anew on each pass.
        row.spoil(in.settings);
        const auto scene = buildScatter3DScene(in);
        EXPECT_FALSE(scene.isEmpty());
        for (const auto &e : scene) {
            for (double v : {e.left, e.top, e.width, e.height, e.opacity, e.blurSigma, e.depth, e.tiltX, e.tiltY})
                ASSERT_TRUE(std::isfinite(v));
            EXPECT_GE(e.index, 0);
            EXPECT_LT(e.index, assets.size());
        }
    }
    // A spacing of 0 is raised to 90, not put back to the default of 180.
    EXPECT_EQ(clampedScatter3DSettings([] { Gallery3DSettings s; s.depthSpacing = 0; return s; }()).depthSpacing, 90);

    // A viewport of no width or height has no scene; neither has an empty list.
    for (QSizeF viewport : {QSizeF(0, 800), QSizeF(1200, 0)}) {
        auto in = sceneInput(assets);
        in.viewportSize = viewport;
        EXPECT_TRUE(buildScatter3DScene(in).isEmpty());
    }
    const QList<Scatter3DAsset> none;
    EXPECT_TRUE(buildScatter3DScene(sceneInput(none)).isEmpty());
    // Scrolled past every asset: nothing in the window.
    EXPECT_TRUE(buildScatter3DScene(sceneInput(squareAssets(5), 100000)).isEmpty());
}

TEST(Scatter3DScene, PlacementIsTheSameInEveryProcess)
{
    // Pinned values: a per-process seeded hash would move the cards between runs.
    EXPECT_EQ(scatter3DIdHash(QStringLiteral("asset-7")), scatter3DIdHash(QString::fromUtf8("asset-7")));
    // These are values of 64-bit FNV-1a: an empty id leaves its starting value, and "a" gives the
    // known hash of that single byte.
    EXPECT_EQ(scatter3DIdHash(QString()), 14695981039346656037ull);
    EXPECT_EQ(scatter3DIdHash(QStringLiteral("a")), 0xaf63dc4c8601ec8cull);
    // Both offsets come from the hash alone and lie in the half-open range from 0 to 1, so 1
    // itself must not occur.
    const auto [r1, r2] = scatter3DJitter(scatter3DIdHash(QStringLiteral("asset-7")));
    EXPECT_GE(r1, 0);
    EXPECT_LT(r1, 1);
    EXPECT_GE(r2, 0);
    EXPECT_LT(r2, 1);
    const auto assets = squareAssets(10);
    const auto *e = entryFor(buildScatter3DScene(sceneInput(assets)), 7);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->left, 615.974373332, 1e-6);
    EXPECT_NEAR(e->top, 362.849596763, 1e-6);
}
