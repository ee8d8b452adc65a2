// The moving colour backdrop behind a sound: the asset's palette taken to four colours, the
// first filling the area and three soft blobs of the others circling over it. Positions are in
// alignment units (-1 to 1 across the area, 0 the centre); the radius is a fraction of the
// area's shorter side.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

struct PaletteBlob {
    QPointF center;
    double radius = 0;
    double opacity = 0;
    bool operator==(const PaletteBlob &) const = default;
};

namespace PaletteBackdrop {
// One turn of the blobs' motion.
inline constexpr int kPeriodMs = 15000;
inline constexpr int kBlobCount = 3;
} // namespace PaletteBackdrop

// Four colours from `palette`: a shorter one repeated in turn, a longer one cut; empty stays
// empty (the backdrop then draws nothing).
QList<QColor> paletteBackdropColors(const QList<QColor> &palette);

// Blob `index` (0 to 2, drawn in colour index + 1) at angle `t` (radians, one turn per period).
PaletteBlob paletteBlobAt(int index, double t);
