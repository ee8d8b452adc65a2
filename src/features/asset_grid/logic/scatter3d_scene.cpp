/*
 * Turns a scroll offset into a list of projected cards. buildScatter3DScene clamps the settings
 * first, because the helpers divide by some of them, then picks the index window by depth, builds
 * one camera and at most one selection focus, and takes the window's cards one by one through
 * depth, scale, offset, blur and opacity. A card's place follows from its index, its id's hash and
 * the inputs, so equal input gives an equal frame. The selected card is blended from its spiral
 * place towards a fitted place in the viewport, while cards overlapping that place fade.
 */
#include "scatter3d_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double lerp(double x, double y, double t) { return x + (y - x) * t; }
QPointF lerp(QPointF x, QPointF y, double t) { return x + (y - x) * t; }

// A non-finite stored value (NaN survives std::clamp) reads as the range's low end.
double clampField(double value, double low, double high)
{
    if (!std::isfinite(value))
        return low;
    return std::clamp(value, low, high);
}

double safeCenterCoordinate(double value, double margin, double extent)
{
    // When the margins meet, the range is inverted and std::clamp would be undefined, so the
    // coordinate is centred: margin 500 in an extent of 800 gives 400.
    if (margin > extent - margin)
        return extent / 2;
    return std::clamp(value, margin, extent - margin);
}

} // namespace

Gallery3DSettings clampedScatter3DSettings(const Gallery3DSettings &s)
{
    Gallery3DSettings c = s;
    c.focalPointX = clampField(s.focalPointX, -1, 1);
    c.focalPointY = clampField(s.focalPointY, -1, 1);
    c.spread = clampField(s.spread, 0.5, 1.8);
    c.depthSpacing = clampField(s.depthSpacing, 90, 320);
    c.perspectiveStrength = clampField(s.perspectiveStrength, 500, 1500);
    c.scaleFalloff = clampField(s.scaleFalloff, 1, 2.2);
    c.parallaxStrength = clampField(s.parallaxStrength, 0, 1);
    c.tiltStrength = clampField(s.tiltStrength, 0, 2);
    c.blurStrength = clampField(s.blurStrength, 0, 2);
    c.focusRange = clampField(s.focusRange, 100, 900);
    c.fadeDistance = clampField(s.fadeDistance, 1200, 4200);
    c.density = clampField(s.density, 0.6, 1.8);
    c.spiral.tightness = clampField(s.spiral.tightness, 0.7, 1.5);
    c.spiral.rotationDrift = clampField(s.spiral.rotationDrift, 0, 1.2);
    c.background.overlayOpacity = clampField(s.background.overlayOpacity, 0, 1);
    return c;
}

std::uint64_t scatter3DIdHash(const QString &id)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar ch : id) {
        h ^= ch.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

std::pair<double, double> scatter3DJitter(std::uint64_t seed)
{
    std::uint64_t state = seed;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) / double(1ull << 53); // 53 bits: uniform in [0, 1)
    };
    const double r1 = next();
    return {r1, next()};
}

double scatter3DAspectRatio(const Scatter3DAsset &asset)
{
    // Missing or zero dimensions count as square, which also keeps the division away from zero.
    if (asset.pixelWidth >= 1 && asset.pixelHeight >= 1)
        return double(asset.pixelWidth) / double(asset.pixelHeight);
    return 1.0;
}

QSizeF scatter3DCardSize(const Scatter3DAsset &asset, bool squareCards, double zoomLevel)
{
    // c is the longer edge, so the aspect ratio only shortens the other one. At zoom 0.5 it is
    // 350: a 1600 × 800 image gives 350 × 175, an 800 × 1600 one 175 × 350.
    const double c = 220 + 260 * clampField(zoomLevel, 0, 1);
    if (squareCards)
        return {c, c};
    const double a = scatter3DAspectRatio(asset);
    return a > 1 ? QSizeF(c, c / a) : QSizeF(a * c, c);
}

double scatter3DDepth(int index, double depthSpacing, double scrollOffset)
{
    // Card 0 stands at depth 500 when the scroll is 0, and scrolling by one depthSpacing moves
    // each card to where the one before it stood. With spacing 200 and scroll 400, index 3 is at
    // 600 - 400 + 500 = 700.
    return index * depthSpacing - scrollOffset + 500;
}

double projectScatter3DPoint(double depth, const Gallery3DSettings &s)
{
    // The floor of 140 keeps the divisor positive for cards at or behind the camera. With strength
    // 1000 and depth 1000 the ratio is 0.5, which a falloff of 2 turns into 0.25.
    const double ratio = s.perspectiveStrength / std::max(140.0, s.perspectiveStrength + depth);
    return std::clamp(std::pow(ratio, s.scaleFalloff), 0.24, 6.0);
}

QPointF projectScatter3DPoint(QPointF worldOffset, double scale, const Scatter3DFocusProjection &camera)
{
    // An offset equal to cameraShift lands on the vanishing point at any scale; other offsets
    // spread out from there as the scale grows.
    return (worldOffset - camera.cameraShift) * scale + camera.vanishingPoint;
}

double scatter3DBlurSigma(double depth, double focusRange)
{
    // Depth 520 is the focal plane, shared with selectedFocusRetention. Cards within focusRange of
    // it stay sharp, and the blur reaches its full 8 another 1500 away: with range 300, depth 800
    // gives 0 and depth 2320 gives 8.
    const double off = std::abs(depth - 520);
    if (off < focusRange)
        return 0;
    const double u = std::clamp((off - focusRange) / 1500, 0.0, 1.0);
    return 8 * std::pow(u, 1.2);
}

double scatter3DContrast(double depth)
{
    return std::clamp(1.02 - 0.34 * std::clamp(depth / 5600, 0.0, 1.0), 0.62, 1.05);
}

double scatter3DOpacity(double d, double q)
{
    if (d < -800)
        return 0;
    // Far cards lose at most 0.4, reached at depth 5600: with q = 1200, depth 3400 gives 0.8. q
    // has to stay below 5600, which the clamped fadeDistance (at most 4200) ensures.
    const double far = std::clamp((d - q) / (5600 - q), 0.0, 1.0);
    // Cards passing the camera fade out between -100 and -800, so -450 gives half; at both ends
    // the value meets the neighbouring branch without a jump.
    const double near = d < -100 ? std::clamp((d + 800) / 700, 0.0, 1.0) : 1.0;
    return std::clamp((1 - 0.4 * far) * near, 0.0, 1.0);
}

QPointF scatter3DWorldOffset(int index, std::uint64_t seed, const Gallery3DSettings &settings, QSizeF viewport,
                             double spreadScale)
{
    switch (settings.type) {
    case Gallery3DType::spiral:
        break;
    }
    return _spiralWorldOffset(index, seed, settings.spiral, viewport, spreadScale);
}

QPointF _spiralWorldOffset(int i, std::uint64_t seed, const Spiral3DSettings &spiral, QSizeF viewport,
                           double spreadScale)
{
    static constexpr double kLaneRadius[] = {0.52, 0.76, 0.98};
    constexpr double pi = std::numbers::pi;
    const auto [r1, r2] = scatter3DJitter(seed);
    // Eight cards share a lane and the three lanes repeat every 24 cards: index 17 is in the third
    // lane (0.98), one eighth of a turn along.
    const double lane = kLaneRadius[(i / 8) % 3];
    // The jitter moves a card by at most 0.275 of the step between neighbours, so it loosens the
    // ring without changing the order of cards around it.
    const double angle = (i % 8) * pi / 4 + i * 0.11 * spiral.rotationDrift + (r1 - 0.5) * pi / 4 * 0.55;
    const double radius = (0.48 + 0.42 * r2) * spreadScale * lane * spiral.tightness;
    return {std::cos(angle) * viewport.width() * 0.44 * radius, std::sin(angle) * viewport.height() * 0.38 * radius};
}

Scatter3DFocusProjection buildScatter3DFocusProjection(QPointF focalPoint, QPointF anchor, QSizeF viewport,
                                                       QSizeF innerSize, double parallax)
{
    // Both sides must be above 0, since they are divisors below; buildScatter3DScene returns early
    // otherwise.
    const double w = viewport.width(), h = viewport.height();
    const QPointF rest(w / 2 + focalPoint.x() * w * 0.22, h / 2 + focalPoint.y() * h * 0.22);
    const QPointF target = anchor.isNull() ? rest : QPointF(std::clamp(anchor.x(), 0.0, w), std::clamp(anchor.y(), 0.0, h));
    Scatter3DFocusProjection p;
    // Parallax 0 keeps the vanishing point at rest whatever the pointer does, and 1 puts it on the
    // pointer. With width 1000, a centred focal point, the pointer at 1000 and parallax 0.5 it
    // lands at 750.
    p.vanishingPoint = lerp(rest, target, std::clamp(parallax, 0.0, 1.0));
    const double nx = std::clamp(p.vanishingPoint.x() / w * 2 - 1, -1.0, 1.0);
    const double ny = std::clamp(p.vanishingPoint.y() / h * 2 - 1, -1.0, 1.0);
    // The floor of 0.25 keeps some camera shift for an off-centre vanishing point even when
    // parallax is 0.
    const double g = std::clamp(parallax, 0.25, 1.0);
    p.cameraShift = QPointF(nx * innerSize.width() * 0.18 * g, ny * innerSize.height() * 0.18 * g);
    return p;
}

double fitSelectedScatter3DScale(QSizeF viewport, double h, double k, double w)
{
    double scale = k;
    // The tighter of 74 % of the width and 68 % of the height wins. A 400 × 200 card in a 1600 ×
    // 1000 viewport could take 2.96 or 3.4, so it gets 2.96. Note the argument order: height,
    // fallback, width.
    if (w > 0 && h > 0)
        scale = std::min(std::clamp(0.74 * viewport.width() / w, 0.0, 1e9), std::clamp(0.68 * viewport.height() / h, 0.0, 1e9));
    return std::clamp(scale, 1.0, 4.8);
}

double selectedFocusRetention(double depth)
{
    // Holds the focus fully at depth 520 and lets go of it 560 away, so scrolling returns a
    // selected card to the spiral. At depth 800 it keeps 1 - 0.5 × 0.5 = 0.75.
    const double v = std::clamp(std::abs(depth - 520) / 560, 0.0, 1.0);
    return std::clamp(1 - v * v, 0.0, 1.0);
}

QPointF safeSelectedFocusCenter(QPointF point, QSizeF size, QSizeF viewport)
{
    // The margin is half the card plus 34 px, so a card that fits keeps 34 px free on all sides.
    return {safeCenterCoordinate(point.x(), size.width() / 2 + 34, viewport.width()),
            safeCenterCoordinate(point.y(), size.height() / 2 + 34, viewport.height())};
}

double fadeForSelectedFocus(const QRectF &rect, const std::optional<Scatter3DSelectionFocus> &focus, double d,
                            double f, double base)
{
    if (!focus || rect == focus->rect)
        return base;
    const QRectF grown = focus->rect.adjusted(-28, -28, 28, 28);
    const QRectF overlap = rect.intersected(grown);
    if (overlap.width() <= 0 || overlap.height() <= 0)
        return base;
    // Cards in front of the selection or less than 700 behind it fade most, those farther behind
    // less, and those 1200 or more away on either side least. A card 300 behind with base 0.8
    // drops to 0.048 at full strength and to 0.424 at half.
    double m = d >= focus->depth + 700 ? 0.22 : 0.06;
    if (std::abs(d - focus->depth) >= 1200)
        m = 0.4;
    return std::clamp(lerp(base, m * base, f), 0.0, 1.0);
}

Scatter3DWindow scatter3DDepthWindow(int count, const Gallery3DSettings &s, double scrollOffset)
{
    if (count <= 0 || !std::isfinite(scrollOffset))
        return {0, -1};
    // Bounded before the conversion: an index beyond int's range is undefined behaviour.
    const double first = std::floor((scrollOffset - 1300 * s.density) / s.depthSpacing);
    // At density 1 the band runs from depth -800 to 5600, rounded outwards to whole cards. With
    // spacing 200, scroll 0 and 1000 cards the raw values are -7 and 26, so the window is 0 to 26.
    const double last = std::ceil((5600 * s.density + scrollOffset - 500) / s.depthSpacing);
    Scatter3DWindow window;
    // The bounds reach one past each end on purpose: scrolled beyond the last card, first becomes
    // count and last count - 1, which reads as an empty window.
    window.first = int(std::clamp(first, 0.0, double(count)));
    window.last = int(std::clamp(last, -1.0, double(count - 1)));
    return window;
}

std::optional<Scatter3DSelectionFocus> buildScatter3DSelectionFocus(const Scatter3DSceneInput &input,
                                                                    const Gallery3DSettings &s,
                                                                    Scatter3DWindow window, QPointF vanishingPoint)
{
    if (!input.selectedAssetId || !input.assets)
        return std::nullopt;
    const QList<Scatter3DAsset> &assets = *input.assets;
    int e = -1;
    for (int i = 0; i < assets.size(); ++i) {
        if (assets[i].id == *input.selectedAssetId) {
            e = i;
            break;
        }
    }
    // A selected card outside the window is not drawn, so nothing may fade for it. With duplicate
    // ids the first one decides.
    if (e < 0 || e < window.first || e > window.last)
        return std::nullopt;
    const double depth = scatter3DDepth(e, s.depthSpacing, input.scrollOffset);
    const QSizeF size = scatter3DCardSize(assets[e], input.squareCards, input.zoomLevel);
    const double k = projectScatter3DPoint(depth, s);
    // Must use the same size, scale and viewport as buildScatter3DScene does for the selected
    // card, or the focus rect and the card at full strength would differ.
    const double fit = fitSelectedScatter3DScale(input.viewportSize, size.height(), k, size.width());
    const QSizeF focused = size * fit;
    Scatter3DSelectionFocus focus;
    focus.center = safeSelectedFocusCenter(vanishingPoint, focused, input.viewportSize);
    focus.rect = QRectF(focus.center - QPointF(focused.width() / 2, focused.height() / 2), focused);
    focus.depth = depth;
    return focus;
}

QList<Scatter3DSceneEntry> buildScatter3DScene(const Scatter3DSceneInput &input)
{
    QList<Scatter3DSceneEntry> entries;
    const QSizeF viewport = input.viewportSize;
    // Written as a negated comparison so that a NaN side is refused too.
    if (!input.assets || input.assets->isEmpty() || !(viewport.width() > 0) || !(viewport.height() > 0))
        return entries;
    const Gallery3DSettings s = clampedScatter3DSettings(input.settings);
    const QList<Scatter3DAsset> &assets = *input.assets;
    const Scatter3DWindow window = scatter3DDepthWindow(int(assets.size()), s, input.scrollOffset);
    if (window.first > window.last)
        return entries;

    const Scatter3DFocusProjection camera =
        buildScatter3DFocusProjection({s.focalPointX, s.focalPointY}, input.pointerAnchor, viewport,
                                      {0.76 * viewport.width(), 0.64 * viewport.height()}, s.parallaxStrength);
    const QPointF p = camera.vanishingPoint;
    const auto focus = buildScatter3DSelectionFocus(input, s, window, p);
    // One strength drives all changes of the selection, so position, size, blur and fading move
    // together; it is 0 without a focus.
    const double f = focus ? std::clamp(input.selectionProgress, 0.0, 1.0) * selectedFocusRetention(focus->depth) : 0.0;
    const double reach = 0.7 * std::max(viewport.width(), viewport.height());

    entries.reserve(window.last - window.first + 1);
    for (int i = window.first; i <= window.last; ++i) {
        const Scatter3DAsset &asset = assets[i];
        const double d = scatter3DDepth(i, s.depthSpacing, input.scrollOffset);
        const double k = projectScatter3DPoint(d, s);
        const QSizeF size = scatter3DCardSize(asset, input.squareCards, input.zoomLevel);

        // The spiral narrows with depth: t is 0 at -420 and 1 at 5600, taking the spread factor
        // from 1.18 to 0.62.
        const double t = std::clamp((d + 420) / 6020, 0.0, 1.0);
        const double spreadScale = lerp(1.18 * s.spread, 0.62 * s.spread, t);
        QPointF m = projectScatter3DPoint(scatter3DWorldOffset(i, scatter3DIdHash(asset.id), s, viewport, spreadScale), k, camera);

        const bool selected = input.selectedAssetId && asset.id == *input.selectedAssetId;
        const double fit = selected ? fitSelectedScatter3DScale(viewport, size.height(), k, size.width()) : k;
        const double strength = selected ? f : 0.0;

        Scatter3DSceneEntry e;
        e.index = i;
        e.assetId = asset.id;
        e.width = lerp(size.width() * k, size.width() * fit, strength);
        e.height = lerp(size.height() * k, size.height() * fit, strength);
        if (selected)
            m = lerp(m, focus ? focus->center : p, strength);

        double blur = scatter3DBlurSigma(d, s.focusRange);
        if (selected)
            blur *= 1 - strength;
        e.blurSigma = blur * s.blurStrength;

        const QRectF rect(m.x() - e.width / 2, m.y() - e.height / 2, e.width, e.height);
        const double base = scatter3DOpacity(d, s.fadeDistance);
        // The selected card rises towards full opacity, so base 0.5 at strength 0.5 gives 0.75.
        // Other cards are tested with their final rect, which is why this follows the position and
        // size.
        e.opacity = selected ? base * (1 - strength) + strength : fadeForSelectedFocus(rect, focus, d, f, base);
        // Nearly invisible cards are left out, so a place in the result is not an asset index; use
        // the entry's index for that.
        if (e.opacity <= 0.01)
            continue;

        const QPointF delta = m - p;
        // Only cards near the focal depth and within 70 % of the viewport's longer side from the
        // vanishing point are interactive.
        e.isInteractive = d > -150 && d < 1800 && std::hypot(delta.x(), delta.y()) < reach;
        e.tiltX = -(delta.y() / std::max(1.0, viewport.height())) * 0.28 * s.tiltStrength;
        e.tiltY = (delta.x() / std::max(1.0, viewport.width())) * 0.36 * s.tiltStrength;
        if (selected) {
            e.tiltX *= 1 - strength;
            e.tiltY *= 1 - strength;
        }
        e.contrast = scatter3DContrast(d);
        // From here depth is the drawing order, not the place in space. The pull towards -10000
        // sorts the selected card last, on top: depth 500 at strength 0.1 already gives -550.
        e.depth = selected ? lerp(d, -10000, strength) : d;
        e.left = rect.left();
        e.top = rect.top();
        entries.append(e);
    }
    std::sort(entries.begin(), entries.end(), [](const Scatter3DSceneEntry &a, const Scatter3DSceneEntry &b) {
        return a.depth > b.depth;
    });
    return entries;
}
