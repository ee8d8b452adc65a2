// Draws the five sample pictures of the welcome hero: a monochrome warrior, a tropical coast, a
// colourful landscape, a coffee farmer and an ink portrait. Everything is painted here from
// shapes, gradients and seeded noise, so the pictures are ours and come out the same each run.
//   onboarding_make_living_vault <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <array>
#include <cstdio>
#include <functional>

namespace {

// Scenes place most shapes as fractions of W and H, but many radii, pen widths and offsets are
// plain pixels, so a new size needs those adjusted too.
constexpr int W = 640;
constexpr int H = 800;

// Blends all four channels, alpha included. t is not clamped and should stay within 0..1; halfway
// between greens of 110 and 70 lies 90.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Stops are fractions of `bottom`, not of the canvas: with a bottom of 360, a stop at 0.28 sits at
// y = 100.8. Below `bottom` nothing is painted, so a scene must cover the rest itself.
void verticalSky(QPainter &p, std::initializer_list<std::pair<double, QColor>> stops, double bottom = H)
{
    QLinearGradient g(0, 0, 0, bottom);
    for (const auto &[at, c] : stops)
        g.setColorAt(at, c);
    p.fillRect(QRectF(0, 0, W, bottom), g);
}

// The colour reaches zero alpha exactly at `radius`, so the edge of the ellipse does not show. The
// painter is left without a pen and with the gradient as its brush, so a caller sets a new brush
// before drawing on.
void glow(QPainter &p, QPointF centre, double radius, QColor colour, double alpha)
{
    QRadialGradient g(centre, radius);
    QColor inner = colour;
    inner.setAlphaF(float(alpha));
    QColor outer = colour;
    outer.setAlphaF(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// A ridge line from summed waves, filled down to the bottom edge.
QPainterPath ridge(double base, std::initializer_list<std::array<double, 3>> waves, double bottom = H)
{
    // Each wave is height, radians per pixel and phase. A base of 496 with heights 28 and 12 keeps
    // the line between 456 and 536. Steps of 4 land exactly on W (160 steps), so the ridge reaches
    // the right edge.
    QPainterPath path(QPointF(0, bottom));
    for (int x = 0; x <= W; x += 4) {
        double y = base;
        for (const auto &w : waves)
            y += w[0] * std::sin(x * w[1] + w[2]);
        path.lineTo(x, y);
    }
    path.lineTo(W, bottom);
    path.closeSubpath();
    return path;
}

// Leaves the pen off and the brush set; several scenes rely on that for the shapes they draw next.
void fillPath(QPainter &p, const QPainterPath &path, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

// Works on 32-bit pixels, as the cast of the scan line requires. An amount of 3 draws 0..6 and
// shifts it to -3..3.
void grain(QImage &image, quint32 seed, int amount)
{
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset serves all three channels, so the noise changes brightness and not hue.
            const int n = int(rng.bounded(2 * amount + 1)) - amount;
            const QRgb c = line[x];
            line[x] = qRgba(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255), qAlpha(c));
        }
    }
}

// Laid over the finished scene. The radius is 600 and the first 55 percent stays clear, which is
// 330 pixels from the centre. The corners lie 512 away and get about two thirds of `strength`.
void vignette(QPainter &p, double strength)
{
    QRadialGradient g(QPointF(W / 2.0, H / 2.0), H * 0.75);
    g.setColorAt(0.55, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, int(255 * strength)));
    p.fillRect(QRect(0, 0, W, H), g);
}

// ---- a monochrome warrior under a pale moon, mist in front

void warrior(QPainter &p)
{
    verticalSky(p, {{0, QColor(28, 28, 30)}, {0.55, QColor(92, 92, 96)}, {1, QColor(40, 40, 42)}});
    // The halo goes down before the disc that shares its centre; the other way round it would tint
    // the moon.
    glow(p, QPointF(W * 0.64, H * 0.3), 260, QColor(235, 235, 235), 0.35);
    p.setBrush(QColor(226, 226, 222));
    p.drawEllipse(QPointF(W * 0.64, H * 0.3), 92, 92);
    // Far crags.
    fillPath(p, ridge(H * 0.62, {{{28, 0.021, 0.4}}, {{12, 0.063, 1.3}}}), QColor(70, 70, 72));
    // The nearer ridge is lower and darker than the one behind it, which gives the depth.
    fillPath(p, ridge(H * 0.72, {{{20, 0.017, 2.1}}, {{9, 0.05, 0.2}}}), QColor(48, 48, 50));

    // The warrior: helmet with a crest, cloak, spear; seen from behind, facing the moon.
    const QColor ink(14, 14, 15);
    p.setBrush(ink);
    // One closed outline, from the bottom edge up the left side, around the helmet and down the
    // right. The last point is on the bottom edge too, so closing it draws no visible line.
    QPainterPath body;
    body.moveTo(W * 0.30, H);
    body.cubicTo(W * 0.30, H * 0.80, W * 0.33, H * 0.64, W * 0.40, H * 0.57);   // left shoulder
    body.cubicTo(W * 0.43, H * 0.545, W * 0.45, H * 0.54, W * 0.47, H * 0.535);
    body.lineTo(W * 0.47, H * 0.50);                                             // neck
    body.cubicTo(W * 0.44, H * 0.49, W * 0.435, H * 0.44, W * 0.455, H * 0.415); // helmet
    body.cubicTo(W * 0.47, H * 0.385, W * 0.53, H * 0.385, W * 0.545, H * 0.415);
    body.cubicTo(W * 0.565, H * 0.44, W * 0.56, H * 0.49, W * 0.53, H * 0.50);
    body.lineTo(W * 0.53, H * 0.535);
    body.cubicTo(W * 0.56, H * 0.54, W * 0.60, H * 0.55, W * 0.63, H * 0.58);    // right shoulder
    body.cubicTo(W * 0.69, H * 0.66, W * 0.72, H * 0.82, W * 0.74, H);
    body.closeSubpath();
    p.drawPath(body);
    // Crest.
    QPainterPath crest;
    // The crest starts slightly below the top of the helmet, so the two shapes overlap without a
    // gap.
    crest.moveTo(W * 0.47, H * 0.40);
    crest.cubicTo(W * 0.45, H * 0.35, W * 0.50, H * 0.33, W * 0.56, H * 0.345);
    crest.cubicTo(W * 0.52, H * 0.355, W * 0.51, H * 0.37, W * 0.53, H * 0.40);
    crest.closeSubpath();
    p.drawPath(crest);
    // Spear.
    p.setPen(QPen(ink, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W * 0.70, H * 1.0), QPointF(W * 0.80, H * 0.22));
    // The pen goes off again, or the blade would get the shaft's 7 pixel outline.
    p.setPen(Qt::NoPen);
    QPainterPath head;
    // The tip is the upper end of the shaft; move both together. The middle point at 0.275 cuts
    // the notch in the back of the blade.
    head.moveTo(W * 0.80, H * 0.22);
    head.lineTo(W * 0.775, H * 0.29);
    head.lineTo(W * 0.805, H * 0.275);
    head.lineTo(W * 0.83, H * 0.285);
    head.closeSubpath();
    p.drawPath(head);
    // Rim light along the shoulder that faces the moon.
    p.setPen(QPen(QColor(200, 200, 200, 90), 2.2));
    // Without this the open curve below would be filled with the cloak's ink.
    p.setBrush(Qt::NoBrush);
    QPainterPath rim;
    // Repeats the right shoulder curve of the body, so a change there has to be made here as well.
    rim.moveTo(W * 0.53, H * 0.535);
    rim.cubicTo(W * 0.56, H * 0.54, W * 0.60, H * 0.55, W * 0.63, H * 0.58);
    p.drawPath(rim);
    p.setPen(Qt::NoPen);

    // Mist bands.
    for (int i = 0; i < 3; ++i) {
        // Each band lies 56 pixels below the last and is fainter, with a peak alpha of 60, 48 and
        // then 36. It fades out at both ends inside the filled rectangle, so no edge shows. Drawn
        // after the figure, which therefore stands in the mist.
        QLinearGradient mist(0, H * (0.78 + i * 0.07), 0, H * (0.9 + i * 0.05));
        mist.setColorAt(0, QColor(180, 180, 180, 0));
        mist.setColorAt(0.5, QColor(180, 180, 180, 60 - i * 12));
        mist.setColorAt(1, QColor(180, 180, 180, 0));
        p.fillRect(QRectF(0, H * (0.76 + i * 0.07), W, H * 0.2), mist);
    }
    vignette(p, 0.55);
}

// ---- a tropical coast: turquoise water, a curve of sand and two palms

void palm(QPainter &p, QPointF foot, double height, double lean, const QColor &colour)
{
    // A negative lean tips the palm to the left: a foot at (512, 720) with height 440 and lean -70
    // puts the top at (442, 280).
    const QPointF top(foot.x() + lean, foot.y() - height);
    QPainterPath trunk;
    // The trunk narrows from 18 pixels at the foot to 6 at the top.
    trunk.moveTo(foot + QPointF(-9, 0));
    trunk.cubicTo(foot + QPointF(-8 + lean * 0.2, -height * 0.5), top + QPointF(-lean * 0.3 - 4, height * 0.2), top + QPointF(-3, 0));
    trunk.lineTo(top + QPointF(3, 0));
    trunk.cubicTo(top + QPointF(-lean * 0.3 + 4, height * 0.2), foot + QPointF(8 + lean * 0.2, -height * 0.5), foot + QPointF(9, 0));
    trunk.closeSubpath();
    fillPath(p, trunk, colour);
    for (int i = 0; i < 7; ++i) {
        // Gives -160, -111, -80, -31, 0, 49 and 80 degrees; the extra 9 on odd leaves breaks the
        // even spacing. With y pointing down, negative angles rise.
        const double angle = -160 + i * 40 + (i % 2) * 9;
        const double rad = qDegreesToRadians(angle);
        const double len = height * (0.42 + 0.06 * (i % 3));
        // The height is squeezed and the tip pulled down by 0.35 of the length while the middle is
        // lifted, so a leaf arches and then droops.
        const QPointF tip = top + QPointF(std::cos(rad) * len, std::sin(rad) * len * 0.55 + len * 0.35);
        const QPointF mid = top + QPointF(std::cos(rad) * len * 0.55, std::sin(rad) * len * 0.45 - len * 0.12);
        QPainterPath leaf;
        leaf.moveTo(top);
        // Two curves between the same ends, bent apart by 24 pixels at their control points, make
        // a blade pointed at both ends.
        leaf.quadTo(mid + QPointF(0, -14), tip);
        leaf.quadTo(mid + QPointF(0, 10), top);
        fillPath(p, leaf, colour);
    }
}

void coast(QPainter &p)
{
    // The sky runs to 0.45 of the height and the sea starts at 0.4, so the overlap leaves no black
    // strip between them.
    verticalSky(p, {{0, QColor(255, 190, 140)}, {0.28, QColor(255, 214, 170)}, {0.42, QColor(180, 226, 236)}}, H * 0.45);
    glow(p, QPointF(W * 0.3, H * 0.3), 200, QColor(255, 240, 200), 0.8);
    p.setBrush(QColor(255, 246, 220));
    p.drawEllipse(QPointF(W * 0.3, H * 0.3), 44, 44);
    // Sea.
    QLinearGradient sea(0, H * 0.4, 0, H * 0.75);
    sea.setColorAt(0, QColor(40, 150, 190));
    sea.setColorAt(0.6, QColor(40, 200, 200));
    sea.setColorAt(1, QColor(120, 230, 215));
    p.fillRect(QRectF(0, H * 0.4, W, H * 0.6), sea);
    // Glints and wave lines.
    QRandomGenerator rng(7);
    for (int i = 0; i < 90; ++i) {
        const double y = H * 0.42 + rng.bounded(H * 0.3);
        const double x = rng.bounded(double(W));
        // Glints grow towards the viewer: the random part reaches about 17 pixels at the top of
        // the band and 29 at the bottom.
        const double len = 10 + rng.bounded(40.0) * (y / H);
        p.setPen(QPen(QColor(255, 255, 255, 60 + int(rng.bounded(90))), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
    p.setPen(Qt::NoPen);
    // Sand and the foam at its edge.
    QPainterPath sand;
    // The upper edge is the same curve as the foam below; change both or the foam leaves the
    // shore.
    sand.moveTo(0, H * 0.70);
    sand.cubicTo(W * 0.35, H * 0.66, W * 0.7, H * 0.76, W, H * 0.72);
    sand.lineTo(W, H);
    sand.lineTo(0, H);
    sand.closeSubpath();
    QLinearGradient sandFill(0, H * 0.66, 0, H);
    sandFill.setColorAt(0, QColor(246, 226, 184));
    sandFill.setColorAt(1, QColor(226, 190, 140));
    fillPath(p, sand, sandFill);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath foam;
    foam.moveTo(0, H * 0.70);
    foam.cubicTo(W * 0.35, H * 0.66, W * 0.7, H * 0.76, W, H * 0.72);
    p.drawPath(foam);
    p.setPen(Qt::NoPen);
    palm(p, QPointF(W * 0.80, H * 0.90), H * 0.55, -70, QColor(22, 60, 50));
    // The foot is lower and the colour darker, so this palm reads as the nearer one.
    palm(p, QPointF(W * 0.93, H * 0.95), H * 0.42, -40, QColor(16, 48, 40));
    vignette(p, 0.18);
}

// ---- a colourful landscape: layered hills under a big sun

void landscape(QPainter &p)
{
    // Ends at y = 480, below the lowest dip of the first hills (398), so no black shows between
    // sky and land.
    verticalSky(p, {{0, QColor(70, 60, 160)}, {0.35, QColor(240, 120, 140)}, {0.55, QColor(255, 190, 120)}}, H * 0.6);
    glow(p, QPointF(W * 0.5, H * 0.42), 230, QColor(255, 220, 150), 0.7);
    p.setBrush(QColor(255, 230, 170));
    p.drawEllipse(QPointF(W * 0.5, H * 0.42), 78, 78);
    // Ordered from far to near; the loop below counts to 6 and needs one colour for each pass.
    const QColor layers[] = {QColor(190, 90, 150), QColor(150, 70, 150), QColor(235, 130, 70),
                             QColor(60, 150, 110), QColor(30, 110, 100), QColor(20, 70, 80)};
    for (int i = 0; i < 6; ++i) {
        const double base = H * (0.46 + i * 0.08);
        // The wave height, frequency and phase shift with i, so neighbouring ridges do not run
        // parallel. The base drops 64 pixels per layer, from 368 to 688.
        fillPath(p, ridge(base, {{{22.0 - i, 0.011 + i * 0.002, i * 1.7}}, {{8, 0.04, i * 0.9}}}), layers[i]);
        // A soft haze above each layer sets it apart from the next.
        QLinearGradient haze(0, base - 40, 0, base + 30);
        haze.setColorAt(0, QColor(255, 220, 200, 0));
        haze.setColorAt(1, QColor(255, 220, 200, 26));
        p.fillRect(QRectF(0, base - 40, W, 70), haze);
    }
    // Little trees on the nearest hills.
    QRandomGenerator rng(11);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.bounded(double(W));
        // The feet fall between 640 and 768, whatever the ridge does there. One flat colour hides
        // the random drawing order where trees overlap.
        const double y = H * (0.80 + rng.bounded(0.16));
        const double h = 26 + rng.bounded(30.0);
        QPainterPath tree;
        tree.moveTo(x, y - h);
        tree.lineTo(x - h * 0.28, y);
        tree.lineTo(x + h * 0.28, y);
        tree.closeSubpath();
        fillPath(p, tree, QColor(12, 50, 58));
    }
    vignette(p, 0.2);
}

// ---- a coffee farmer with a basket of red cherries among the rows

void farmer(QPainter &p)
{
    // The sky ends at 336 and the first ridge dips no lower than 328, so they meet without a gap.
    verticalSky(p, {{0, QColor(250, 206, 150)}, {0.5, QColor(236, 170, 110)}}, H * 0.42);
    fillPath(p, ridge(H * 0.38, {{{18, 0.012, 0.3}}, {{6, 0.05, 1.0}}}), QColor(110, 130, 80));
    fillPath(p, ridge(H * 0.46, {{{14, 0.016, 2.0}}, {{5, 0.06, 0.4}}}), QColor(80, 110, 60));
    // Rows of coffee shrubs.
    QRandomGenerator rng(23);
    for (int row = 0; row < 7; ++row) {
        // Rows go from far to near: y runs from 0.50 to 0.95 of the height and size from 26 to 80,
        // and each row is painted over the one behind it.
        const double y = H * (0.50 + row * 0.075);
        const double size = 26 + row * 9;
        // Starts one shrub left of the picture so the edge is filled. With the jitter, neighbours
        // are at most 1.2 sizes apart and each is 1.24 wide, so a row stays closed.
        for (double x = -size; x < W + size; x += size * 0.9) {
            const QColor leaf = mix(QColor(50, 110, 50), QColor(24, 70, 36), rng.bounded(1.0));
            p.setBrush(leaf);
            p.drawEllipse(QPointF(x + rng.bounded(size * 0.3), y + rng.bounded(8.0)), size * 0.62, size * 0.42);
            // About one shrub in three gets a cherry, which grows with the row.
            if (rng.bounded(3) == 0) {
                p.setBrush(QColor(200, 40, 40));
                p.drawEllipse(QPointF(x + rng.bounded(size * 0.5), y + rng.bounded(size * 0.2)), 3 + row * 0.5, 3 + row * 0.5);
            }
        }
    }
    // The farmer: wide hat, shirt, arm holding the basket.
    const double cx = W * 0.46, top = H * 0.33;
    QPainterPath shirt;
    shirt.moveTo(cx - 95, H);
    shirt.cubicTo(cx - 100, H * 0.7, cx - 80, top + 150, cx - 30, top + 130);
    shirt.lineTo(cx + 30, top + 130);
    shirt.cubicTo(cx + 80, top + 150, cx + 100, H * 0.7, cx + 95, H);
    shirt.closeSubpath();
    fillPath(p, shirt, QColor(236, 228, 210));
    p.setBrush(QColor(150, 96, 66)); // neck and face
    // Reaches 10 pixels below the collar at top + 130, so no gap opens between neck and shirt.
    p.drawRoundedRect(QRectF(cx - 16, top + 100, 32, 40), 10, 10);
    p.drawEllipse(QPointF(cx, top + 80), 38, 46);
    // Hat.
    p.setBrush(QColor(214, 180, 110));
    // Painted after the face, so the brim hides the top of the head.
    p.drawEllipse(QPointF(cx, top + 48), 112, 22);
    QPainterPath crown;
    crown.moveTo(cx - 50, top + 48);
    crown.cubicTo(cx - 48, top - 6, cx + 48, top - 6, cx + 50, top + 48);
    crown.closeSubpath();
    fillPath(p, crown, QColor(200, 164, 96));
    p.setBrush(QColor(120, 70, 40));
    p.drawRect(QRectF(cx - 50, top + 34, 100, 10));
    // Shade under the brim.
    p.setBrush(QColor(60, 30, 20, 90));
    p.drawEllipse(QPointF(cx, top + 66), 36, 10);
    // Basket with cherries.
    QPainterPath basket;
    basket.moveTo(cx - 20, H * 0.80);
    basket.lineTo(cx + 120, H * 0.80);
    basket.lineTo(cx + 100, H * 0.93);
    basket.lineTo(cx, H * 0.93);
    basket.closeSubpath();
    fillPath(p, basket, QColor(150, 110, 60));
    p.setPen(QPen(QColor(110, 80, 40), 2));
    // Each line sits 0.026 of the height lower and 4 pixels further in on both sides. Five such
    // steps make the basket's 0.13 height and 20 pixel slant, so the lines end on its sides.
    for (int i = 1; i < 5; ++i)
        p.drawLine(QPointF(cx - 20 + i * 4, H * 0.80 + i * 0.026 * H), QPointF(cx + 120 - i * 4, H * 0.80 + i * 0.026 * H));
    p.setPen(Qt::NoPen);
    // The centres lie up to 16 pixels above the rim, so the cherries heap over the edge of the
    // basket painted before them.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(mix(QColor(220, 40, 40), QColor(150, 20, 30), rng.bounded(1.0)));
        p.drawEllipse(QPointF(cx - 10 + rng.bounded(125.0), H * 0.80 - rng.bounded(16.0)), 7, 7);
    }
    p.setBrush(QColor(150, 96, 66)); // the hand on the rim
    p.drawEllipse(QPointF(cx + 6, H * 0.80), 16, 11);
    // Warm light from the upper left that fades to nothing at the opposite corner.
    QLinearGradient light(0, 0, W, H);
    light.setColorAt(0, QColor(255, 200, 120, 60));
    light.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, W, H), light);
    vignette(p, 0.3);
}

// ---- an ink portrait: a profile in brush strokes on warm paper, with a red seal

void inkStroke(QPainter &p, const QPainterPath &path, double width, int alpha, QRandomGenerator &rng)
{
    // Several slightly shifted passes give a dry-brush edge.
    for (int i = 0; i < 5; ++i) {
        // Later passes are thinner and fainter: width 5 and alpha 230 go to 4.25 and 115, and end
        // at 2 and 46. Each is shifted by up to 2 pixels either way. The generator comes from the
        // caller, so one more stroke alters everything random after it.
        p.setPen(QPen(QColor(18, 18, 22, alpha / (i + 1)), width * (1.0 - i * 0.15), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path.translated(rng.bounded(4.0) - 2, rng.bounded(4.0) - 2));
    }
}

void portrait(QPainter &p)
{
    p.fillRect(QRect(0, 0, W, H), QColor(240, 232, 216));
    QRandomGenerator rng(31);
    // Paper fibres.
    for (int i = 0; i < 500; ++i) {
        p.setPen(QPen(QColor(200, 186, 160, 40), 1));
        const QPointF a(rng.bounded(double(W)), rng.bounded(double(H)));
        p.drawLine(a, a + QPointF(rng.bounded(16.0) - 8, rng.bounded(16.0) - 8));
    }
    // Ink wash behind the head.
    glow(p, QPointF(W * 0.58, H * 0.42), 260, QColor(60, 60, 70), 0.25);
    // Hair: a large wash.
    QPainterPath hair;
    // Ends where it began, which makes it a closed area to fill. The face and strands come later
    // and stay visible over it.
    hair.moveTo(W * 0.40, H * 0.30);
    hair.cubicTo(W * 0.42, H * 0.12, W * 0.78, H * 0.10, W * 0.80, H * 0.32);
    hair.cubicTo(W * 0.84, H * 0.52, W * 0.80, H * 0.70, W * 0.72, H * 0.82);
    hair.cubicTo(W * 0.68, H * 0.64, W * 0.64, H * 0.42, W * 0.40, H * 0.30);
    fillPath(p, hair, QColor(22, 22, 28, 235));
    // Face profile looking left.
    QPainterPath face;
    // An open line: inkStroke turns the brush off, so the face stays paper-coloured. Each curve
    // starts where the last one ended, so moving a point reshapes both neighbours.
    face.moveTo(W * 0.44, H * 0.26);
    face.cubicTo(W * 0.38, H * 0.30, W * 0.37, H * 0.36, W * 0.365, H * 0.40); // forehead
    face.cubicTo(W * 0.36, H * 0.42, W * 0.33, H * 0.45, W * 0.325, H * 0.47); // nose
    face.cubicTo(W * 0.34, H * 0.48, W * 0.355, H * 0.485, W * 0.36, H * 0.50);
    face.cubicTo(W * 0.35, H * 0.51, W * 0.355, H * 0.52, W * 0.365, H * 0.525); // lips
    face.cubicTo(W * 0.355, H * 0.535, W * 0.36, H * 0.55, W * 0.375, H * 0.56);
    face.cubicTo(W * 0.38, H * 0.59, W * 0.42, H * 0.61, W * 0.47, H * 0.60); // chin and jaw
    face.cubicTo(W * 0.52, H * 0.58, W * 0.56, H * 0.52, W * 0.60, H * 0.46);
    inkStroke(p, face, 5, 230, rng);
    // Neck and shoulder.
    QPainterPath neck;
    neck.moveTo(W * 0.45, H * 0.60);
    neck.cubicTo(W * 0.46, H * 0.68, W * 0.44, H * 0.74, W * 0.36, H * 0.80);
    neck.cubicTo(W * 0.28, H * 0.86, W * 0.18, H * 0.90, W * 0.10, H * 0.98);
    inkStroke(p, neck, 7, 200, rng);
    // Eye and brow.
    QPainterPath eye;
    eye.moveTo(W * 0.39, H * 0.405);
    eye.quadTo(W * 0.405, H * 0.395, W * 0.42, H * 0.41);
    inkStroke(p, eye, 3.5, 240, rng);
    QPainterPath brow;
    brow.moveTo(W * 0.375, H * 0.375);
    brow.quadTo(W * 0.40, H * 0.36, W * 0.44, H * 0.372);
    inkStroke(p, brow, 4, 220, rng);
    // Ear.
    QPainterPath ear;
    ear.moveTo(W * 0.55, H * 0.41);
    ear.cubicTo(W * 0.58, H * 0.40, W * 0.59, H * 0.46, W * 0.56, H * 0.48);
    inkStroke(p, ear, 3.5, 200, rng);
    // Loose strands.
    for (int i = 0; i < 14; ++i) {
        QPainterPath strand;
        // Roots start inside the hair and the ends fall between 0.82 and 0.92 of the height, below
        // the tip of the hair wash.
        const double sx = W * (0.62 + rng.bounded(0.16));
        strand.moveTo(sx, H * (0.30 + rng.bounded(0.2)));
        strand.cubicTo(sx + 20, H * 0.55, sx - 10, H * 0.7, sx + rng.bounded(40.0), H * (0.82 + rng.bounded(0.1)));
        inkStroke(p, strand, 1.5, 140, rng);
    }
    // Ink splatter.
    for (int i = 0; i < 30; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(18, 18, 22, 80 + int(rng.bounded(120))));
        const double r = 1 + rng.bounded(4.0);
        // Kept to the lower right, away from the face: x from 0.7 to 0.98 of the width and y from
        // 0.6 to 0.9 of the height.
        p.drawEllipse(QPointF(W * 0.7 + rng.bounded(W * 0.28), H * 0.6 + rng.bounded(H * 0.3)), r, r);
    }
    // The seal.
    p.setBrush(QColor(190, 40, 36, 220));
    p.drawRoundedRect(QRectF(W * 0.12, H * 0.12, 58, 58), 6, 6);
    // Nearly the colour of the paper, so the mark looks cut out of the seal.
    p.setPen(QPen(QColor(240, 232, 216, 230), 4, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(W * 0.12 + 14, H * 0.12 + 18), QPointF(W * 0.12 + 44, H * 0.12 + 18));
    p.drawLine(QPointF(W * 0.12 + 29, H * 0.12 + 18), QPointF(W * 0.12 + 29, H * 0.12 + 44));
    p.drawLine(QPointF(W * 0.12 + 16, H * 0.12 + 44), QPointF(W * 0.12 + 42, H * 0.12 + 44));
}

// `seed` matters only when `mono` is set, as only then is grain added; the colour scenes seed
// their own generators.
bool render(const QString &path, const std::function<void(QPainter &)> &draw, bool mono, quint32 seed)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The black fill also makes the canvas opaque, so
    // translucent paint has something to blend with.
    image.fill(Qt::black);
    {
        // The braces end the painter before grain writes to the pixels and the image is converted.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        draw(p);
    }
    if (mono)
        grain(image, seed, 3);
    // Both formats drop the alpha channel; the grey one also removes the slight tints in the
    // warrior's colours.
    QImage out = image.convertToFormat(mono ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // PNG is lossless, so the low quality value asks for a smaller file and costs no detail. The
    // result is false when the file cannot be written.
    return out.save(path, "PNG", 9);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Tested after the application object exists, because Qt takes its own options out of argc and
    // argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // The &= does not stop at a failure, so the remaining pictures are still drawn and the exit
    // code is 1. The folder is not created here and must exist.
    ok &= render(out.filePath(QStringLiteral("warrior_mono.png")), warrior, true, 1);
    ok &= render(out.filePath(QStringLiteral("tropical_coast.png")), coast, false, 2);
    ok &= render(out.filePath(QStringLiteral("landscape_color.png")), landscape, false, 3);
    ok &= render(out.filePath(QStringLiteral("coffee_farmer.png")), farmer, false, 4);
    ok &= render(out.filePath(QStringLiteral("portrait_ink.png")), portrait, false, 5);
    return ok ? 0 : 1;
}
