// The Tags page on a library of 20,000 tags in 200 tag groups (100 tags each):
// - from showing the page (its tag lists made stale, the page made) to the first frame with
//   its tiles and every group's count in the sidebar, beside the bare getAllTags,
//   getAllTagGroups, getUncategorizedTags, getStarredTags and 200 getTagsInGroup calls through
//   the bridge, one after the other;
// - a search keystroke (filter, sections, the tiles in view and the frame), beside the bare
//   searchTags call for the same text;
// and the number of tile delegates alive (tiles in view only). Medians of seven runs.
//
//   bench_tags_page [asset count]        (default: 2000)
// QUONTA_BENCH_LIBRARY=<library folder> uses an existing library (built by bench_grid_library).
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "features/icons/icon_resolver.h"
#include "tag_content_state.h"
#include "tag_sidebar_state.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include "../support/bench_library.h"
#include "../support/event_loop_waits.h"

// Times a QML window page and its search against the bare engine calls that fetch the same data.
// main opens a library, adds groups and tags if it holds too few groups, then in each run times
// the bare calls followed by showPage, which builds a fresh window over one long-lived AppScope.
// The keystroke runs reuse the last window, so they must follow the showing runs. A counter raised
// on frameSwapped links the two parts: each timed step notes it and turns the event loop until it
// has grown.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagsPagePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

using benchsupport::median;
using benchsupport::waitUntil;

constexpr int kGroups = 200;
constexpr int kTagsPerGroup = 100;
// Odd, so the sorted run times have a true middle value, the fourth of seven.
constexpr int kRuns = 7;

// Scope and dialogs start null and are set from C++ once the window exists. The aliases let
// property("page") and property("overlay") reach the inner items, and z: 100 keeps the overlay
// above the page.
constexpr auto kWindow = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.TagsPage
Window {
    id: win
    width: 1400; height: 900; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias page: page
    property alias overlay: overlay
    TagsView { id: page; anchors.fill: parent; scope: win.scope; dialogs: win.dialogs }
    Item { id: overlay; anchors.fill: parent; z: 100 }
    // Changed before each timed frame, so a keystroke that leaves the tiles in view as they were
    // still ends in a frame.
    property int tick: 0
    Rectangle { width: 1; height: 1; color: win.tick % 2 ? "#010101" : "#020202" }
}
)";

double ms(qint64 ns) { return double(ns) / 1e6; }

// Names that spread over the letter sections, with some under "#" and some accented.
QString tagName(int i)
{
    // The 28 stems repeat and the index keeps the names distinct: 0 gives "amber 0", 27 gives
    // "2024 27" and 28 gives "amber 28".
    static const QStringList stems{"amber", "birch", "cobalt", "dune", "ember", "fjord", "granite", "harbor", "iris", "juniper",
                                   "kelp", "lumen", "marsh", "nectar", "onyx", "pine", "quartz", "reef", "sienna", "tundra",
                                   "umber", "vale", "willow", "xenon", "yarrow", "zephyr", "écrin", "2024"};
    return QStringLiteral("%1 %2").arg(stems.at(i % stems.size())).arg(i);
}

// Every tag goes into exactly one group, and the index runs on across groups: tag 5 of group 3 is
// number 305, "zephyr 305". Each call is waited for in turn, since the tags need the id of the
// group just made.
void makeTags()
{
    for (int g = 0; g < kGroups; ++g) {
        const TagGroup group = quonta::waitFor(
            api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Group %1").arg(g)}));
        for (int t = 0; t < kTagsPerGroup; ++t) {
            Tag tag;
            tag.name = tagName(g * kTagsPerGroup + t);
            quonta::waitFor(api::createTagWithRelationships({.groupIds = {group.id}, .parentIds = {}, .tag = tag}));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    registerThemeFonts();
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    // The assets matter little here: a small library unless told otherwise.
    QByteArray count = argc > 1 ? QByteArray(argv[1]) : QByteArrayLiteral("2000");
    // A two-entry argument list that always carries a count, given or default. It points into the
    // bytes of `count`, which must therefore outlive it.
    char *args[] = {argv[0], count.data()};
    const QString library = benchsupport::openBenchLibrary(work, 2, args);
    if (library.isEmpty())
        return 1;

    // A library with 200 groups or more is timed as it stands, so a second bench on the same
    // folder does not add the tags again.
    if (quonta::waitFor(api::getAllTagGroups()).size() < kGroups) {
        QElapsedTimer made;
        made.start();
        makeTags();
        std::printf("made %d tags in %d groups in %.1f s\n", kGroups * kTagsPerGroup, kGroups, double(made.elapsed()) / 1000);
    }
    // Read back from the engine instead of taken from the constants, since an existing library may
    // hold other numbers. showPage waits for exactly these totals.
    const int tagCount = int(quonta::waitFor(api::getAllTags()).size());
    const QList<TagGroup> groups = quonta::waitFor(api::getAllTagGroups());
    std::printf("%s: %d tags, %lld groups\n", qPrintable(library), tagCount, qlonglong(groups.size()));

    // Outlives every window made below, so what its providers have loaded carries over from run to
    // run unless showPage invalidates it.
    AppScope scope;
    WindowUi ui{WindowUi::Dependencies{}};
    IconResolver icons{nullptr};
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ui.provideTo(engine);
    quonta::provideToQml(engine, &icons);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/Window.qml")));

    // Declared after the engine, so it is destroyed before it, as QML objects must be.
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<DialogHost> dialogs;
    int frames = 0;
    // Looked up afresh on each call, because a pointer kept from an earlier run would dangle once
    // showPage replaces the window. Nothing in the chain is checked for null, so a window must
    // exist.
    auto content = [&] {
        return window->property("page").value<QQuickItem *>()->property("content").value<QQuickItem *>()->property("state").value<TagContentState *>();
    };
    auto sidebar = [&] {
        return window->property("page").value<QQuickItem *>()->property("sidebar").value<QQuickItem *>()->property("state").value<TagSidebarState *>();
    };
    auto countedGroups = [&] {
        int n = 0;
        // A group with a count of 0 passes; a negative count means the wait goes on.
        for (const TagSidebarEntry &row : sidebar()->rows()->items())
            n += row.kind == QLatin1String("group") && row.count >= 0;
        return n;
    };
    auto visibleNamed = [&](const char *name) {
        int n = 0;
        // A std::function, so that the lambda can call itself by name. It visits the whole item
        // tree, and isVisible() does not test whether an item lies inside the viewport.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                n += child->objectName() == QLatin1String(name) && child->isVisible();
                walk(child);
            }
        };
        walk(window->contentItem());
        return n;
    };
    // Shows the page over lists made stale, as a library's first visit to it does; ends at the
    // first frame with tiles and every group counted.
    auto showPage = [&]() -> bool {
        // The old window goes first, so nothing in it can react to the lists turning stale. Its
        // teardown falls within the time main measures.
        window.reset();
        TagsScope &tags = TagsScope::of(scope);
        tags.allTagsProvider()->invalidate();
        tags.starredTagsProvider()->invalidate();
        tags.uncategorizedTagsProvider()->invalidate();
        tags.tagsInGroupProvider().invalidateAll();
        tags.tagGroupProvider()->invalidate();
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window || !window->property("page").value<QQuickItem *>())
            return false;
        QQuickItem *layer = window->property("overlay").value<QQuickItem *>();
        // Made anew for each window, as it hands out that window's overlay. It is set before the
        // scope, so the page already has its dialogs when the scope arrives.
        dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [layer] { return layer; }});
        window->setProperty("dialogs", QVariant::fromValue(dialogs.get()));
        window->setProperty("scope", QVariant::fromValue(&scope));
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        // First the data: every tag listed and every group counted, within two minutes.
        if (!waitUntil([&] { return content()->shownCount() == tagCount && countedGroups() == int(groups.size()); }, 120000, 1)) {
            std::fprintf(stderr, "shown %d of %d tags, %d of %lld groups counted\n", content()->shownCount(), tagCount, countedGroups(),
                         qlonglong(groups.size()));
            return false;
        }
        // Frames swapped while data was still arriving do not count; only one after this point
        // ends the wait, and at least one tile must exist by then.
        const int before = frames;
        window->requestUpdate();
        return waitUntil([&] { return frames > before && visibleNamed("tagTile") > 0; }, 120000, 1);
    };

    QElapsedTimer clock;
    std::vector<double> bare, client, bareSearch, clientSearch;
    for (int run = 0; run < kRuns; ++run) {
        // The calls never overlap, so this is the sum of their times: 204 calls for 200 groups.
        clock.start();
        quonta::waitFor(api::getAllTags());
        quonta::waitFor(api::getAllTagGroups());
        quonta::waitFor(api::getUncategorizedTags());
        quonta::waitFor(api::getStarredTags());
        for (const TagGroup &g : groups)
            quonta::waitFor(api::getTagsInGroup(g.id));
        bare.push_back(ms(clock.nsecsElapsed()));

        clock.start();
        if (!showPage()) {
            std::fprintf(stderr, "the page never showed: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        client.push_back(ms(clock.nsecsElapsed()));
        std::fprintf(stderr, "run %d: shown in %.1f ms\n", run + 1, client.back());
    }

    // Taken before the searches change which tiles exist.
    const int openedTiles = visibleNamed("tagTile");

    // Typing "marsh 1", one letter at a time, then clearing it: each keystroke timed.
    SearchQuery *search = NavigationScope::of(scope).searchQueryProvider();
    const QString typed = QStringLiteral("marsh 1");
    for (int run = 0; run < kRuns; ++run) {
        // Queries grow from "m" to "marsh 1", so seven runs of seven letters give 49 samples for
        // each median.
        for (int n = 1; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            clock.start();
            quonta::waitFor(api::searchTags(query));
            bareSearch.push_back(ms(clock.nsecsElapsed()));
            clock.start();
            search->setState(query);
            // Read after the query is set, so only a later frame can end this keystroke.
            const int before = frames;
            window->setProperty("tick", window->property("tick").toInt() + 1);
            window->requestUpdate();
            if (!waitUntil([&] { return frames > before; }, 10000, 1)) {
                std::fprintf(stderr, "no frame after typing \"%s\"\n", qPrintable(query));
                return 1;
            }
            clientSearch.push_back(ms(clock.nsecsElapsed()));
        }
        // Restores the full list untimed, so the next run's "m" starts from the same state, and
        // waits for a frame to keep this redraw out of its time.
        search->clear();
        const int before = frames;
        window->requestUpdate();
        waitUntil([&] { return frames > before; }, 10000, 1);
    }

    const double bareMs = median(bare), clientMs = median(client);
    // The share is relative to the bare time: 250 ms against 200 ms prints 25 %. It is negative if
    // the page is faster, and 0 if the bare time is 0.
    std::printf("Tags page shown to first frame: %.1f ms (bare calls %.1f ms, the client adds %.0f %%)\n", clientMs, bareMs,
                bareMs > 0 ? (clientMs - bareMs) / bareMs * 100 : 0);
    std::printf("search keystroke to frame: median %.2f ms, slowest %.2f ms (bare searchTags median %.2f ms)\n", median(clientSearch),
                *std::max_element(clientSearch.begin(), clientSearch.end()), median(bareSearch));
    // The last number is counted here, after the final search was cleared.
    std::printf("live tile delegates: %d of %d tags once shown, %d after the searches\n", openedTiles, tagCount, visibleNamed("tagTile"));
    return 0;
}
