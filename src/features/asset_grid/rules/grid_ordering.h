// The order the grid shows its assets in: the loaded order where it already is the chosen one,
// else a client-side sort, or a shuffle that the same seed always repeats.
#pragma once

#include "core/center_panel/center_control_state.h"
#include "engine_types_assets.h"
#include "engine_types_filters.h"

#include <QList>
#include <QtGlobal>

// The assets themselves when their order stands, else a sorted or shuffled copy.
QList<Asset> orderAssetsForGrid(const QList<Asset> &assets, const CenterControlState &control, const AssetFilter &filter,
                                bool pageBacked);

namespace GridOrdering {

bool canUseExistingOrder(const CenterControlState &control, const AssetFilter &filter, bool pageBacked);
QList<Asset> sortAssets(const QList<Asset> &assets, const CenterControlState &control);
// The positions 0..count-1 shuffled by the seed, the same on every machine and in every build.
QList<int> shuffledIndices(int count, int seed);

// A small deterministic generator with an unbiased bounded draw, so a seed means one order
// everywhere (the standard distributions may differ between library versions).
class SeededDraw {
public:
    explicit SeededDraw(quint64 seed) : m_state(seed) {}
    quint64 next();
    // Uniform in 0..bound, both ends included.
    quint64 upTo(quint64 bound);

private:
    quint64 m_state;
};

} // namespace GridOrdering
