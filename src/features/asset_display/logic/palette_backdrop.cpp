/*
 * Computes the backdrop's colours and the place, size and opacity of each blob from fixed motion
 * constants; it keeps no state, so equal inputs give equal results.
 */
#include "palette_backdrop.h"

#include <QtGlobal>
#include <array>
#include <cmath>

namespace {

struct BlobMotion {
    double fx, fy, phase, amplitude, radius;
};
// Different speeds and phases per axis keep the three from ever moving in step.
constexpr std::array<BlobMotion, PaletteBackdrop::kBlobCount> kBlobs{{
    {1.0, 1.0, 0.0, 1.0, 1.7},
    {1.0, 2.0, 2.1, 0.9, 1.5},
    {2.0, 1.0, 4.2, 1.1, 1.8},
}};

} // namespace

QList<QColor> paletteBackdropColors(const QList<QColor> &palette)
{
    QList<QColor> four;
    if (palette.isEmpty())
        return four;
    // The remainder repeats short palettes: two colours A and B give A, B, A, B.
    for (qsizetype i = 0; i < 4; ++i)
        four.append(palette.at(i % palette.size()));
    return four;
}

PaletteBlob paletteBlobAt(int index, double t)
{
    // An index outside the table is clamped to the nearest blob.
    const BlobMotion &m = kBlobs.at(std::size_t(qBound(0, index, PaletteBackdrop::kBlobCount - 1)));
    const double x = (0.7 * std::cos(m.fx * t + m.phase) + 0.3 * std::sin(0.5 * m.fx * t + m.phase)) * m.amplitude;
    const double y = (0.7 * std::sin(1.5 * m.phase + m.fy * t) + 0.3 * std::cos(0.5 * m.fy * t + 0.5 * m.phase)) * m.amplitude;
    // The radius swings between 0.7 and 1.0 of the blob's own, the opacity between 0.4 and 0.7.
    return PaletteBlob{
        .center = QPointF(x, y),
        .radius = m.radius * (0.85 + 0.15 * std::sin(t + m.phase)),
        .opacity = qBound(0.4, 0.5 + 0.2 * std::cos(0.6 * t + m.phase), 0.85),
    };
}
