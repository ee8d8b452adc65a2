#include "scatter3d_rules.h"
#include "scatter3d_view_rules.h"
#include "features/settings/ui/pages/gallery_3d_scene_fields.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Scatter3DSelectionAnimator, SelectionSequences)
{
    // Each step: the selection seen by a frame, the clock then, whether the frame after it has
    // been drawn (the pending animation then starts), and the progress the frame gets.
    struct Step { std::optional<QString> id; qint64 now; bool frameDrawn; double progress; };
    struct Sequence { const char *name; QList<Step> steps; };
    const auto A = std::optional<QString>(QStringLiteral("a"));
    const auto B = std::optional<QString>(QStringLiteral("b"));
    const std::optional<QString> none;
    const auto eased = [](double t) { return 1 - std::pow(1 - t, 3); };
    const QList<Sequence> sequences{
        {"nothing selected stays at rest", {{none, 0, true, 1}, {none, 500, true, 1}}},
        {"a selection flies in over 360 ms",
         {{A, 0, true, 0}, {A, 0, false, 0}, {A, 180, false, eased(0.5)}, {A, 360, false, 1}, {A, 900, false, 1}}},
        {"before its frame is drawn it waits at 0", {{A, 0, false, 0}, {A, 200, false, 0}}},
        {"another selection starts again from 0",
         {{A, 0, true, 0}, {A, 100, false, eased(100.0 / 360)}, {B, 100, true, 0}, {B, 280, false, eased(0.5)}}},
        {"clearing it stops the fly-in", {{A, 0, true, 0}, {A, 100, false, eased(100.0 / 360)}, {none, 120, false, 1}}},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        qint64 clock = 0;
        Scatter3DSelectionAnimator animator([&clock] { return clock; });
        for (const Step &step : sequence.steps) {
            clock = step.now;
            EXPECT_NEAR(animator.sync(step.id), step.progress, 1e-9) << "at " << step.now;
            if (step.frameDrawn && step.id)
                animator.startPending(*step.id);
        }
    }
    // A start for a selection that has since changed is dropped.
    qint64 clock = 0;
    Scatter3DSelectionAnimator animator([&clock] { return clock; });
    animator.sync(A);
    animator.sync(B);
    animator.startPending(QStringLiteral("a"));
    EXPECT_EQ(animator.pendingSelectedId(), B);
    EXPECT_EQ(animator.sync(B), 0);
}

TEST(Scatter3DViewRules, HoverMargins)
{
    struct Row { double w; double h; double sigma; double margin; };
    const Row rows[] = {{400, 300, 30, 42}, {100, 100, 0, 18}, {300, 200, 4, 22}};
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(scatter3DHoverMargin(row.w, row.h, row.sigma), row.margin);
}

TEST(Scatter3DViewRules, PanelPlacement)
{
    const QSizeF window(1400, 900);
    // Near the bottom-right corner: 452 px left of the right edge, 540 px above the bottom.
    EXPECT_EQ(scatter3DControlsPanelPosition(QRectF(1250, 860, 130, 30), window), QPointF(1400 - 452, 900 - 540));
    // Near the top-left corner: 12 px from the left edge, 10 px under the button.
    EXPECT_EQ(scatter3DControlsPanelPosition(QRectF(2, 20, 130, 30), window), QPointF(12, 60));
    // The grid's corner, 16 px from the top right: the panel stays inside.
    EXPECT_EQ(scatter3DControlsPanelPosition(QRectF(1254, 16, 130, 30), window), QPointF(948, 56));
}

TEST(Scatter3DViewRules, LightCentre)
{
    const QSizeF window(1600, 900);
    EXPECT_EQ(scatter3DLightCentre({0, 0}, window), QPointF(0, 0));
    EXPECT_EQ(scatter3DLightCentre({1599, 450}, window), QPointF(0.16, 0));
    EXPECT_EQ(scatter3DLightCentre({1, 1}, window), QPointF(-0.16, -0.16));
    const QPointF near = scatter3DLightCentre({880, 450}, window);
    EXPECT_NEAR(near.x(), 0.1, 1e-12);
}

TEST(Scatter3DViewRules, CardPerspectiveTurnsTheNearEdgeLarger)
{
    // A card turned about its vertical axis by a positive tilt: the edge that comes towards the
    // viewer is drawn taller than the one that goes away.
    const QSizeF box(200, 200);
    const QMatrix4x4 m = scatter3DCardTransform(box, 0, 0.4, 1);
    const auto heightAt = [&](double x) { return (m.map(QPointF(x, 200)) - m.map(QPointF(x, 0))).y(); };
    const double left = heightAt(0), right = heightAt(200);
    EXPECT_GT(right, left);
    // At rest the transform leaves the card as it is.
    EXPECT_EQ(scatter3DCardTransform(box, 0, 0, 1).map(QPointF(30, 40)), QPointF(30, 40));
    // A lift of 1.12 grows it about its centre.
    const QPointF centre = scatter3DCardTransform(box, 0, 0, 1.12).map(QPointF(100, 100));
    EXPECT_NEAR(centre.x(), 100, 1e-4);
    EXPECT_NEAR(centre.y(), 100, 1e-4);
    EXPECT_NEAR(scatter3DCardTransform(box, 0, 0, 1.12).map(QPointF(200, 100)).x(), 212, 1e-4);
}

TEST(GridSettings3DSceneFields, SlidersPickTheirFieldByEnglishTitle)
{
    EXPECT_EQ(gallery3DSceneFields().size(), 14);
    Gallery3DSettings s;
    s = gallery3DWithValue(s, QStringLiteral("Depth Spacing"), 240);
    s = gallery3DWithValue(s, QStringLiteral("Rotation Drift"), 0.9);
    s = gallery3DWithValue(s, QStringLiteral("Focal X"), -0.5);
    EXPECT_EQ(s.depthSpacing, 240);
    EXPECT_EQ(s.spiral.rotationDrift, 0.9);
    EXPECT_EQ(s.focalPointX, -0.5);
    // An unknown title changes nothing.
    EXPECT_EQ(gallery3DWithValue(s, QStringLiteral("Profondeur"), 1), s);
    // A stored value outside the range shows clamped; the stored one is left.
    Gallery3DSettings stored;
    stored.fadeDistance = 6000;
    stored.depthSpacing = 0;
    EXPECT_EQ(gallery3DSliderValue(stored, QStringLiteral("Fade Distance")), 4200);
    EXPECT_EQ(gallery3DSliderValue(stored, QStringLiteral("Depth Spacing")), 90);
    EXPECT_EQ(stored.fadeDistance, 6000);
}
