// bench_batch_panel [assets]: on a library of 100,000 assets (or QUONTA_BENCH_LIBRARY), with the
// grid's pages all loaded, no frames timed, one run each:
// 1. every loaded id selected: a recomputation of the selection's state (`BatchSelectionState`)
//    from the grid's records, beside a bare loop building the same tag presence, tags and
//    rating from the same lists (best of five each); targets within 2× and under 16 ms;
// 2. 10,000 ids selected until the panel's heart and reaction bar are ready, beside the bare
//    getAssetSocialMetadata calls for the same ids, all asked at once as the panel asks them;
//    target within 1.3×;
// 3. 1,000 assets made favourites by the panel's actions (one after the other, each view told),
//    beside bare setAssetFavorite calls in turn on 1,000 others; target within 1.2×.
#include "support/bench_library.h"
#include "support/open_grid.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "bridge/engine_lib.h"
#include "core/grid/grid_selection.h"
#include "features/asset_details/asset_details_panel_state.h"
#include "features/asset_details/batch_panel_state.h"
#include "features/asset_details/logic/assignment_logic.h"
#include "features/batch_editing/batch_social_actions.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using benchsupport::waitUntil;

namespace {

template<class Fn> double bestOf(int runs, Fn fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        fn();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// What `BatchSelectionState` holds, built by hand.
struct BareBatch {
    QStringList order;
    QHash<QString, int> holders;
    QHash<QString, Tag> tags;
    std::optional<quint8> rating;
    bool mixed = false;
};

BareBatch bareBatch(const QList<Asset> &assets)
{
    BareBatch b;
    for (const Asset &a : assets) {
        QSet<QString> seen;
        for (const auto &[group, tags] : a.groupedTags)
            for (const Tag &t : tags)
                if (!seen.contains(t.id)) {
                    seen.insert(t.id);
                    int &n = b.holders[t.id];
                    if (n++ == 0) {
                        b.order << t.id;
                        b.tags.insert(t.id, t);
                    }
                }
    }
    if (!assets.isEmpty())
        b.rating = assets.constFirst().rating;
    for (qsizetype i = 1; i < assets.size() && !b.mixed; ++i)
        b.mixed = assets[i].rating != b.rating;
    return b;
}

void report(const char *what, double panel, double bare, const char *target)
{
    std::printf("%-46s panel %9.2f ms   bare %9.2f ms   ratio %.2f (%s)\n", what, panel, bare, bare > 0 ? panel / bare : 0.0, target);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    if (benchsupport::openBenchLibrary(work, argc, argv).isEmpty())
        return 1;
    AppScope scope({}, benchsupport::engineGrid());
    AssetGridDataNotifier *grid = benchsupport::openWholeGrid(scope);
    if (!grid)
        return 1;
    const qsizetype total = grid->state().totalCount.value_or(0);
    const QList<Asset> loaded = *grid->state().assets;
    QStringList ids;
    for (const Asset &a : loaded)
        ids << a.id;
    std::printf("library: %lld assets, %lld loaded in the grid\n", qlonglong(total), qlonglong(loaded.size()));
    if (loaded.size() < 12000) {
        std::fprintf(stderr, "too few assets loaded\n");
        return 1;
    }

    // 1. every loaded id selected: the records the pane's selection state is made of, then that
    // state made again from them
    AssetDetailsPanelState details;
    details.setScope(&scope);
    GridSelectionNotifier *selection = GridScope::of(scope).gridSelectionProvider();
    selection->selectMultiple(ids);
    if (!waitUntil([&] { return details.batch() && details.batch()->count() == int(ids.size()); }, 120000)) {
        std::fprintf(stderr, "the selection of every id never reached the pane\n");
        return 1;
    }
    const QList<Asset> records = details.batch()->selectedAssets;
    qsizetype presence = 0, bareTags = 0;
    const double state = bestOf(5, [&] { presence = assignment::BatchSelectionState::fromAssets(ids, records).tagPresence.size(); });
    const double bare = bestOf(5, [&] { bareTags = bareBatch(records).order.size(); });
    if (presence != bareTags) {
        std::fprintf(stderr, "the two sides disagree: %lld tags against %lld\n", qlonglong(presence), qlonglong(bareTags));
        return 1;
    }
    std::printf("%lld ids, %lld records, %lld tags among them\n", qlonglong(ids.size()), qlonglong(records.size()), qlonglong(presence));
    report("selection state of every id", state, bare, "target within 2 and under 16 ms");
    selection->selectMultiple(QStringList());

    // 2. 10,000 ids to a ready heart and reaction bar
    BatchPanelState panel;
    panel.setDetails(&details);
    const QStringList tenThousand = ids.mid(0, 10000);
    QElapsedTimer clock;
    clock.start();
    selection->selectMultiple(tenThousand);
    if (!waitUntil([&] { return panel.count() == int(tenThousand.size()) && panel.socialReady(); }, 120000)) {
        std::fprintf(stderr, "the heart and the reactions never got ready\n");
        return 1;
    }
    const double ready = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    // Tasks run from their call to their first wait: every read is asked before any is awaited.
    std::vector<QCoro::Task<AssetSocialMetadata>> reads;
    for (const QString &id : tenThousand)
        reads.push_back(api::getAssetSocialMetadata(id));
    for (auto &read : reads)
        quonta::waitFor(std::move(read));
    report("10,000 ids to a ready heart and reactions", ready, double(clock.nsecsElapsed()) / 1e6, "target within 1.3");

    // 3. 1,000 favourites
    const QStringList mine = ids.mid(10000, 1000), theirs = ids.mid(11000, 1000);
    clock.restart();
    quonta::waitFor(BatchSocialActions::of(scope).setFavoriteForAssets(mine, true));
    const double favourites = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    for (const QString &id : theirs)
        quonta::waitFor(api::setAssetFavorite({.assetId = id, .isFavorite = true}));
    report("1,000 assets made favourites", favourites, double(clock.nsecsElapsed()) / 1e6, "target within 1.2");
    int favourite = 0;
    for (const QString &id : mine)
        favourite += quonta::waitFor(api::getAssetSocialMetadata(id)).isFavorite;
    if (favourite != int(mine.size())) {
        std::fprintf(stderr, "only %d of the panel's favourites were stored\n", favourite);
        return 1;
    }
    return 0;
}
