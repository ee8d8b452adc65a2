// The 3D scatter gallery's scene: for one frame, where each card of the depth window stands on
// screen and how it looks (size, tilt, blur, contrast, opacity), from the scroll offset, the
// viewport, the pointer anchor, the selection and the user's 3D settings. Pure functions; the
// gallery item calls buildScatter3DScene on every frame and draws what it returns.
#pragma once

#include "core/settings/gallery_3d_settings.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// What the scene reads of an asset.
struct Scatter3DAsset {
    QString id;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

struct Scatter3DFocusProjection {
    QPointF vanishingPoint;
    QPointF cameraShift;
};

struct Scatter3DSelectionFocus {
    QPointF center;
    QRectF rect;
    double depth = 0;
};

struct Scatter3DSceneEntry {
    int index = -1; // into the assets given to the scene
    QString assetId;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double tiltX = 0;
    double tiltY = 0;
    double blurSigma = 0;
    double opacity = 1;
    double contrast = 1;
    double depth = 0;
    bool isInteractive = false;
};

struct Scatter3DSceneInput {
    const QList<Scatter3DAsset> *assets = nullptr;
    bool squareCards = false;
    QPointF pointerAnchor; // (0, 0): none
    std::optional<QString> selectedAssetId;
    Gallery3DSettings settings;
    QSizeF viewportSize;
    double scrollOffset = 0;
    double selectionProgress = 1;
    double zoomLevel = 0;
};

// Every field within its slider's range: a stored value outside it (hand-edited, older build)
// must not divide by zero or turn infinity into an index. The stored text is not rewritten.
Gallery3DSettings clampedScatter3DSettings(const Gallery3DSettings &settings);

// A fixed hash of the id (FNV-1a over its UTF-16 units), the same in every process.
std::uint64_t scatter3DIdHash(const QString &id);
// The first two draws, in [0, 1), of a fixed generator (splitmix64) seeded with `seed`.
std::pair<double, double> scatter3DJitter(std::uint64_t seed);

double scatter3DAspectRatio(const Scatter3DAsset &asset);
// The card's size before projection at the zoom level (base 220 to 480 px).
QSizeF scatter3DCardSize(const Scatter3DAsset &asset, bool squareCards, double zoomLevel);
double scatter3DDepth(int index, double depthSpacing, double scrollOffset);
// The perspective scale at depth `depth`.
double projectScatter3DPoint(double depth, const Gallery3DSettings &settings);
QPointF projectScatter3DPoint(QPointF worldOffset, double scale, const Scatter3DFocusProjection &camera);
double scatter3DBlurSigma(double depth, double focusRange);
double scatter3DContrast(double depth);
double scatter3DOpacity(double depth, double fadeDistance);

QPointF scatter3DWorldOffset(int index, std::uint64_t seed, const Gallery3DSettings &settings, QSizeF viewport,
                             double spreadScale);
QPointF _spiralWorldOffset(int index, std::uint64_t seed, const Spiral3DSettings &spiral, QSizeF viewport,
                           double spreadScale);

Scatter3DFocusProjection buildScatter3DFocusProjection(QPointF focalPoint, QPointF anchor, QSizeF viewport,
                                                       QSizeF innerSize, double parallax);

double fitSelectedScatter3DScale(QSizeF viewport, double cardHeight, double fallbackScale, double cardWidth);
double selectedFocusRetention(double depth);
QPointF safeSelectedFocusCenter(QPointF point, QSizeF focusedSize, QSizeF viewport);
double fadeForSelectedFocus(const QRectF &rect, const std::optional<Scatter3DSelectionFocus> &focus, double depth,
                            double strength, double baseOpacity);

struct Scatter3DWindow {
    int first = 0;
    int last = -1;
};
// The indexes whose depth lies in the drawn band (first > last: none).
Scatter3DWindow scatter3DDepthWindow(int count, const Gallery3DSettings &settings, double scrollOffset);

std::optional<Scatter3DSelectionFocus> buildScatter3DSelectionFocus(const Scatter3DSceneInput &input,
                                                                    const Gallery3DSettings &settings,
                                                                    Scatter3DWindow window, QPointF vanishingPoint);

// The drawn cards, farthest first.
QList<Scatter3DSceneEntry> buildScatter3DScene(const Scatter3DSceneInput &input);
