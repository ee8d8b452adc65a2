// The region rules and the projection, by tables of the cases that decide them.
#include "features/semantic_media/spatial/spatial_media_projection.h"
#include "features/semantic_media/spatial/spatial_region_geometry.h"

#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Checks the region rules on plain values: which shapes are valid, which one a point hits, how
// shapes move and resize, and how they map to the view. Shapes are given in fractions of the
// image, 0 to 1 on each axis, and a source size in pixels turns the fractions into pixel limits.
// The helpers build shapes, flatten them to numbers so they can be compared with a tolerance, and
// turn a SpatialArgumentError into a text to compare. The tests share no state and can run in any
// order.
SpatialSelectionGeometry rect(double x, double y, double w, double h)
{
    return SpatialSelectionGeometry::rectangle(x, y, w, h);
}

// Keeps the points as listed, neither closing the ring nor dropping a repeat, so the repeated and
// crossing cases reach the rule as typed.
SpatialSelectionGeometry polygon(const QList<QPointF> &points)
{
    QList<SpatialPoint> v;
    for (const QPointF &p : points)
        v.append(SpatialPoint{p.x(), p.y()});
    return SpatialSelectionGeometry::polygon(v);
}

SpatialSelection selection(const QString &id, SpatialSelectionGeometry shape)
{
    SpatialSelection s;
    s.id = id;
    s.geometry = std::move(shape);
    return s;
}

// A regular polygon of `n` vertices around the centre, all distinct, no edge crossing another.
QList<QPointF> ring(int n)
{
    QList<QPointF> out;
    for (int i = 0; i < n; ++i) {
        // A radius of 0.4 around 0.5 keeps the coordinates between 0.1 and 0.9, so that the vertex
        // count alone decides at the limit. With 4096 vertices, neighbours are about 0.0006 apart,
        // less than a pixel on a 1000 × 1000 image, and the shape is still valid.
        const double a = 2 * M_PI * i / n;
        out.append(QPointF(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
    }
    return out;
}

// A point gives 2 numbers, a rectangle 4 and a polygon 2 for each vertex. A polygon of two
// vertices would look like a rectangle here, so compare the tags first.
QList<double> coordinates(const SpatialSelectionGeometry &shape)
{
    return shape.visit([](const SpatialSelectionGeometry_Point &p) { return QList<double>{p.x, p.y}; },
                       [](const SpatialSelectionGeometry_Rectangle &r) { return QList<double>{r.x, r.y, r.width, r.height}; },
                       [](const SpatialSelectionGeometry_Polygon &g) {
                           QList<double> out;
                           for (const auto &p : g.points)
                               out << p.x << p.y;
                           return out;
                       });
}

// Gives "name:message", or an empty text when nothing was thrown, which then fails the comparison.
// An exception of another type is not caught here.
QString thrownName(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SpatialArgumentError &e) {
        return e.name() + QLatin1Char(':') + e.message();
    }
    return QString();
}

} // namespace

class SpatialRulesTest : public QObject {
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<SpatialSelectionGeometry>("shape");
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<bool>("valid");
        const QSizeF big(1000, 1000);
        QTest::newRow("point never") << SpatialSelectionGeometry::point(0.5, 0.5) << big << false;
        // Together with the next row this places the tolerance on a rectangle's far border: 5e-10
        // past 1 is accepted, 2e-9 is refused.
        QTest::newRow("width 1.0000000005") << rect(0, 0, 1.0000000005, 0.5) << big << true;
        QTest::newRow("width 1.000000002") << rect(0, 0, 1.000000002, 0.5) << big << false;
        QTest::newRow("left below 0") << rect(-0.0000001, 0, 0.5, 0.5) << big << false;
        // 0.001 of 1000 and 0.002 of 500 are one pixel each, the smallest size accepted here. In
        // the next row the width is 0.9 pixel and the height still one, so the width alone refuses
        // it.
        QTest::newRow("one pixel of 1000x500") << rect(0.2, 0.2, 0.001, 0.002) << QSizeF(1000, 500) << true;
        QTest::newRow("0.9 pixel") << rect(0.2, 0.2, 0.0009, 0.002) << QSizeF(1000, 500) << false;
        // NaN makes every ordered comparison false, so a test such as x < 0 would let it through;
        // it has to be refused all the same.
        QTest::newRow("not a number") << rect(qQNaN(), 0, 0.5, 0.5) << big << false;
        // A right triangle with legs of 2 and 1 pixels on a 100 × 100 image has an area of 1.
        QTest::newRow("triangle of area 1") << polygon({{0.1, 0.1}, {0.12, 0.1}, {0.1, 0.11}}) << QSizeF(100, 100) << true;
        // The reversed order turns the sign of the computed area, so the limit must apply to its
        // absolute value.
        QTest::newRow("triangle listed the other way")
            << polygon({{0.1, 0.1}, {0.1, 0.11}, {0.12, 0.1}}) << QSizeF(100, 100) << true;
        // The legs are 2 and 0.999 pixels, so the area is 2 × 0.999 / 2 = 0.999, just under the
        // limit of 1.
        QTest::newRow("triangle of area 0.999")
            << polygon({{0.1, 0.1}, {0.12, 0.1}, {0.1, 0.1 + 0.00999}}) << QSizeF(100, 100) << false;
        // A polygon's vertices get no tolerance: the same 5e-10 that a rectangle's width may have
        // is refused here.
        QTest::newRow("vertex past 1") << polygon({{0.1, 0.1}, {1.0000000005, 0.1}, {0.5, 0.9}}) << big << false;
        QTest::newRow("4096 vertices") << polygon(ring(4096)) << big << true;
        QTest::newRow("4097 vertices") << polygon(ring(4097)) << big << false;
        QTest::newRow("2 vertices") << polygon({{0.1, 0.1}, {0.9, 0.9}}) << big << false;
        // The second and the fifth vertex are the same point. A repeat is refused even when the
        // two are not neighbours.
        QTest::newRow("repeated vertex") << polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.9, 0.1}}) << big << false;
        // The first edge and the third cross at (0.5, 0.5). The square below has the same four
        // corners in ring order, so the order alone makes the difference.
        QTest::newRow("bow-tie") << polygon({{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}}) << big << false;
        // The last vertex, (0.5, 0.1), lies in the middle of the first edge, which runs along y =
        // 0.1. Touching an edge counts as crossing it, although no vertex repeats.
        QTest::newRow("vertex on a far edge")
            << polygon({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.5}, {0.9, 0.9}, {0.1, 0.9}, {0.5, 0.1}}) << big << false;
        QTest::newRow("square") << polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}) << big << true;
    }
    void validity()
    {
        QFETCH(SpatialSelectionGeometry, shape);
        QFETCH(QSizeF, source);
        QFETCH(bool, valid);
        QCOMPARE(validRegionGeometry(shape, source), valid);
    }

    void hitTests()
    {
        // The list runs from bottom to top: at (0.4, 0.4) both rectangles are hit and the later
        // one, "over", comes first.
        const QList<SpatialSelection> list = {selection(QStringLiteral("under"), rect(0.1, 0.1, 0.5, 0.5)),
                                              selection(QStringLiteral("over"), rect(0.3, 0.3, 0.5, 0.5)),
                                              selection(QStringLiteral("dot"), SpatialSelectionGeometry::point(0, 0.9))};
        const auto ids = [&](QPointF p) {
            QStringList out;
            for (const auto &s : hitTestAllSpatialSelections(p, list))
                out << s.id;
            return out;
        };
        QCOMPARE(ids({0.4, 0.4}), (QStringList{"over", "under"}));
        QCOMPARE(ids({0.1, 0.35}), QStringList{"under"}); // the border belongs to it
        // A point has no area, so it is hit within a radius of 0.015, that distance included;
        // 0.0151 is already a miss.
        QCOMPARE(ids({0.015, 0.9}), QStringList{"dot"});
        QCOMPARE(ids({0.0151, 0.9}), QStringList());
        // The single test answers the topmost hit, the first one that the list version gives, and
        // nothing where no shape is hit.
        QCOMPARE(hitTestSpatialSelections({0.4, 0.4}, list)->id, QStringLiteral("over"));
        QVERIFY(!hitTestSpatialSelections({0.05, 0.05}, list));
    }

    void moves()
    {
        struct Case {
            const char *what;
            SpatialSelectionGeometry shape;
            QPointF delta;
            SpatialSelectionGeometry expected;
        };
        // The delta is cut down so that the shape stays in the image, keeping its size. The
        // polygon's smallest x is 0.1, so a delta of -0.5 becomes -0.1 for each vertex: 0.3 goes
        // to 0.2 and 0.2 to 0.1. The axes are limited apart from each other: the point moves its
        // full 0.1 in x, while y stops at 1 instead of 1.2.
        const QList<Case> cases = {
            {"stopped at the right border", rect(0.9, 0.2, 0.1, 0.1), {0.2, 0}, rect(0.9, 0.2, 0.1, 0.1)},
            {"moved left, width kept", rect(0.9, 0.2, 0.1, 0.1), {-0.05, 0}, rect(0.9 - 0.05, 0.2, 0.1, 0.1)},
            {"polygon stopped as a whole", polygon({{0.1, 0.1}, {0.3, 0.1}, {0.2, 0.3}}), {-0.5, 0},
             polygon({{0, 0.1}, {0.2, 0.1}, {0.1, 0.3}})},
            {"point", SpatialSelectionGeometry::point(0.5, 0.5), {0.1, 0.7}, SpatialSelectionGeometry::point(0.6, 1.0)},
            // Wider than the image by the saved tolerance: that axis stays, the other moves.
            {"wider than the image", rect(0, 0.2, 1.0000000005, 0.1), {0.3, 0.1}, rect(0, 0.3, 1, 0.1)},
        };
        for (const auto &c : cases) {
            const auto moved = moveRegionGeometry(c.shape, c.delta);
            QCOMPARE(moved.tag(), c.expected.tag());
            const QList<double> got = coordinates(moved);
            const QList<double> want = coordinates(c.expected);
            QCOMPARE(got.size(), want.size());
            // 1e-12 allows for rounding in sums such as 0.9 - 0.05, yet is finer than the 5e-10 of
            // the last case, whose width must therefore come back as 1.
            for (qsizetype i = 0; i < got.size(); ++i)
                QVERIFY2(std::abs(got[i] - want[i]) < 1e-12, c.what);
        }
    }

    void resizes()
    {
        const QSizeF source(100, 50);
        // The four numbers are left, top, right and bottom, not a width and a height.
        const PlainRect r{0.2, 0.2, 0.6, 0.6};
        // The left edge stops one source pixel short of the right one: 0.6 - 1/100 = 0.59. An edge
        // dragged too far neither passes the opposite one nor leaves an empty rectangle.
        QCOMPARE(resizeRegionRectangle(r, RectHitRegion::leftEdge, {5, 0}, source), (PlainRect{0.6 - 0.01, 0.2, 0.6, 0.6}));
        QCOMPARE(resizeRegionRectangle(r, RectHitRegion::rightEdge, {5, 0}, source), (PlainRect{0.2, 0.2, 1, 0.6}));
        QCOMPARE(resizeRegionRectangle(r, RectHitRegion::bottomRightCorner, {0.1, 0.1}, source),
                 (PlainRect{0.2, 0.2, 0.6 + 0.1, 0.6 + 0.1}));
        // The top edge follows only the y part: 0.2 - 0.5 is below 0 and stops there, and the 0.3
        // in x changes nothing.
        QCOMPARE(resizeRegionRectangle(r, RectHitRegion::topEdge, {0.3, -0.5}, source), (PlainRect{0.2, 0, 0.6, 0.6}));
        // The body is not an edge, so resizing by it gives the rectangle back unchanged.
        QCOMPARE(resizeRegionRectangle(r, RectHitRegion::body, {0.1, 0.1}, source), r);
    }

    void projection()
    {
        // The smaller scale wins: min(800/2000, 600/1000) = 0.4 gives a picture of 800 × 400. The
        // 200 left over in height are split into bands of 100 above and below, so the content runs
        // from y = 100 to 500.
        const auto p = SpatialMediaProjection::forView(QSizeF(2000, 1000), QSizeF(800, 600));
        QCOMPARE(p.contentRect(), (PlainRect{0, 100, 800, 500}));
        QCOMPARE(p.normalizedPointToDisplay({0.5, 0.5}), QPointF(400, 300));
        // y = 50 is in the band above the picture: the plain conversion answers nothing, the
        // clamped one the nearest border, y = 0. The picture's own corner, (800, 500), still
        // belongs to it.
        QVERIFY(!p.displayPointToNormalized({400, 50}));
        QCOMPARE(p.displayPointToNormalizedClamped({400, 50}), QPointF(0.5, 0));
        QCOMPARE(p.displayPointToNormalized({800, 500}), std::optional<QPointF>(QPointF(1, 1)));

        QCOMPARE(thrownName([&] { p.normalizedPointToDisplay({1.1, 0.5}); }), QStringLiteral("normalized:must be within [0, 1]"));
        QCOMPARE(thrownName([] { SpatialMediaProjection::forView(QSizeF(0, 10), QSizeF(10, 10)); }),
                 QStringLiteral("sourceSize:must have finite positive dimensions"));
        QCOMPARE(thrownName([] { hitTestPointProximity({0, 0}, {0, 0}, -1); }),
                 QStringLiteral("radius:must be finite and non-negative"));
        // A saved rectangle reaches 1 + 5e-10: drawn at the image's edge, not refused.
        QCOMPARE(p.normalizedRectToDisplay({0, 0, 1 + 5e-10, 1}), (PlainRect{0, 100, 800, 500}));
        // Drawing has the same kind of limit as saving: 2e-9 past the edge is an error, not
        // something to clamp.
        QCOMPARE(thrownName([&] { p.normalizedRectToDisplay({0, 0, 1 + 2e-9, 1}); }),
                 QStringLiteral("normalizedRect:must be within [0, 1]"));
        const auto stored = spatialGeometryClampedToImage(rect(0, 0, 1.0000000005, 0.5));
        QCOMPARE(stored, rect(0, 0, 1, 0.5));
    }

    void rectangleZones_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("zone");
        QTest::newRow("near the corner") << QPointF(3, 4) << int(RectHitRegion::topLeftCorner);
        QTest::newRow("right band") << QPointF(108, 50) << int(RectHitRegion::rightEdge);
        QTest::newRow("past the band") << QPointF(108.01, 50) << int(RectHitRegion::none);
        QTest::newRow("centre") << QPointF(50, 50) << int(RectHitRegion::body);
        QTest::newRow("top wins over left") << QPointF(6, 6) << int(RectHitRegion::topEdge);
    }
    void rectangleZones()
    {
        QFETCH(QPointF, point);
        QFETCH(int, zone);
        // The corner reaches 5.5 and the edge band 8, also outside the rectangle. (3, 4) is 5 from
        // the corner, so the corner wins. (6, 6) is about 8.49 away, too far for the corner but
        // inside both bands, and the top is taken before the left.
        QCOMPARE(int(hitTestRectRegion(point, PlainRect{0, 0, 100, 100}, 5.5, 8)), zone);
    }

    void polygonBody()
    {
        // A square of 10 whose side at y = 10 is dented up to (5, 5). At x = 5 the body ends at y
        // = 5, so (5, 7) is inside the bounding box but outside the shape.
        const QList<QPointF> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
        QVERIFY(hitTestPolygonBody({5, 0}, notch));  // on an edge
        QVERIFY(hitTestPolygonBody({10, 10}, notch)); // on a vertex
        QVERIFY(hitTestPolygonBody({2, 2}, notch));
        QVERIFY(!hitTestPolygonBody({5, 7}, notch)); // inside the notch
        // Two points enclose nothing, so even a point on the line between them is no hit.
        QVERIFY(!hitTestPolygonBody({1, 1}, {{0, 0}, {2, 2}}));
        // The radius itself is included, so 0 is a usable radius that hits exactly the one point.
        QVERIFY(hitTestPointProximity({1, 1}, {1, 1}, 0));
        QVERIFY(!hitTestPointProximity({1, 1.0001}, {1, 1}, 0));
    }
};

QTEST_GUILESS_MAIN(SpatialRulesTest)
#include "spatial_rules_test.moc"
