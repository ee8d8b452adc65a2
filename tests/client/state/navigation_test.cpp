// Navigation history, the current filter, center chips and filter labels: synchronous state,
// no engine needed.
#include "core/models/center_filter.h"
#include "core/folders/folder_with_count.h"
#include "core/providers/app_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/tag_view_state.h"
#include "core/utils/asset_filter_ext.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_scope.h"

#include <QTest>

namespace {

// Renders a filter in the short spelling the expected strings use. A folder filter becomes
// "folder:" plus its id, the same form filterNamed reads back. The others come from toString with
// the prefix and an empty argument list cut off, so "AssetFilter.all()" gives "all", while
// "byTagId(field0: t1)" keeps its arguments because "()" does not match there.
QString shortName(const AssetFilter &f)
{
    if (auto *folder = f.as<AssetFilter_ByFolderId>())
        return QStringLiteral("folder:") + folder->folderId;
    QString s = f.toString();
    s.remove(QStringLiteral("AssetFilter."));
    s.remove(QStringLiteral("()"));
    return s;
}

// Flattens a history into one comparable string, with entries in stored order, separated by
// spaces, and '*' in front of the current one. After one favorites push it gives "F:all
// *F:favorites", so a single comparison checks the entries, their order and the index together.
QString describe(const FilterHistory &h)
{
    QStringList parts;
    for (int i = 0; i < h.count(); ++i) {
        const auto &e = h.entries().at(i);
        QString text = std::visit(
            [](const auto &s) -> QString {
                using S = std::decay_t<decltype(s)>;
                // Each alternative has its own fields, so the choice has to happen at compile
                // time: a plain if would not compile. The last branch takes whatever remains and
                // reads its page field, so a new alternative without that field breaks the build
                // until it gets its own branch.
                if constexpr (std::is_same_v<S, FilterState>)
                    return QStringLiteral("F:") + shortName(s.filter);
                else if constexpr (std::is_same_v<S, TagGroupViewState>)
                    return QStringLiteral("T:") + s.groupId + QLatin1Char('/') + s.groupName;
                else if constexpr (std::is_same_v<S, DetailViewState>)
                    return QStringLiteral("D:") + s.assetId;
                else if constexpr (std::is_same_v<S, AssetGraphState>)
                    return QStringLiteral("G:") + s.assetId;
                else
                    return QStringLiteral("P:") + s.page;
            },
            e);
        parts.append(i == h.currentIndex() ? QLatin1Char('*') + text : text);
    }
    return parts.join(QLatin1Char(' '));
}

// Reverse of shortName for the few names the scripts need. The prefix "folder:" is seven
// characters long, hence mid(7).
AssetFilter filterNamed(const QString &name)
{
    if (name.startsWith(QLatin1String("folder:")))
        return AssetFilter::byFolderId(name.mid(7));
    if (name == QLatin1String("favorites"))
        return AssetFilter::favorites();
    if (name == QLatin1String("trash"))
        return AssetFilter::trash();
    // A name not listed above also ends up here, so a misspelt filter in a script silently becomes
    // "all" instead of failing.
    return AssetFilter::all();
}

// Runs one step of a script on the history; returns what a move returned ("-" for nothing).
QString step(FilterHistory &h, const QString &op)
{
    // Arguments are split at colons and read without a length check: T needs two of them
    // ("T:g:One"), while D, G and U need one.
    const QStringList p = op.split(QLatin1Char(':'));
    auto moved = [](const std::optional<NavigationState> &s) { return s ? QStringLiteral("moved") : QStringLiteral("-"); };
    // Takes the rest of the op rather than p[1], because a folder filter contains a colon itself:
    // "F:folder:x" must pass on "folder:x", not just "folder".
    if (p[0] == QLatin1String("F"))
        h.pushFilter(filterNamed(op.mid(2)));
    else if (p[0] == QLatin1String("T"))
        h.pushTagGroupView(p[1], p[2]);
    else if (p[0] == QLatin1String("D"))
        h.pushDetailView(p[1]);
    else if (p[0] == QLatin1String("G"))
        h.pushAssetGraph(p[1]);
    else if (p[0] == QLatin1String("P"))
        h.pushPage();
    else if (p[0] == QLatin1String("U"))
        h.updateDetailViewAsset(p[1]);
    else if (op == QLatin1String("back"))
        return moved(h.goBack());
    else if (op == QLatin1String("fwd"))
        return moved(h.goForward());
    else if (op == QLatin1String("grid"))
        return moved(h.returnToGrid());
    else if (op == QLatin1String("clear"))
        h.clear();
    // Pushes, updates, clear and unknown ops end here with an empty string, which keeps them apart
    // from a move that returned nothing ("-").
    return QString();
}

} // namespace

// Qt Test runs the private slots as test cases, and a slot named like another with "_data" added
// supplies that one's rows. The history tests drive a bare FilterHistory through small text
// scripts. The later ones build a fresh AppScope per run and check that filter, history, search,
// selections and chips stay in agreement. The remaining ones cover chip lists, criteria, labels
// and folder trees without a scope.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    // The last two columns hold the result of the final step alone and the number of listener
    // calls over the whole script.
    void historyScripts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("lastResult");
        QTest::addColumn<int>("notifications");

        QTest::newRow("fresh") << "" << "*F:all" << "" << 0;
        // Both moves fail, so the listener stays silent; a move that changes nothing must not
        // notify.
        QTest::newRow("back and forward at the ends return nothing") << "back fwd" << "*F:all" << "-" << 0;
        QTest::newRow("duplicate of the current entry is skipped") << "F:all" << "*F:all" << "" << 0;
        QTest::newRow("two pages in a row leave one") << "P P" << "F:all *P:settings" << "" << 1;
        // Three pushes put the index at 3 and two backs bring it to 1 (favorites). The new push
        // then cuts off trash and D:a before appending. Three pushes, two moves and one push make
        // six notifications.
        QTest::newRow("push after two backs drops the forward entries")
            << "F:favorites F:trash D:a back back F:folder:x" << "F:all F:favorites *F:folder:x" << "" << 6;
        // The history does change here, since trash is dropped, yet the last push adds no
        // notification: two pushes and one back account for all three.
        QTest::newRow("push equal to current drops forward entries silently")
            << "F:favorites F:trash back F:favorites" << "F:all *F:favorites" << "" << 3;
        // Entries are compared by group name as well as id, so the same id "g" under a new name is
        // not taken for a duplicate.
        QTest::newRow("renamed tag group is a new entry") << "T:g:One T:g:Two" << "F:all T:g/One *T:g/Two" << "" << 2;
        QTest::newRow("detail update replaces in place") << "D:a U:b" << "F:all *D:b" << "" << 2;
        QTest::newRow("detail update on a filter entry does nothing") << "F:favorites U:b" << "F:all *F:favorites" << "" << 1;
        // The search for a grid runs down from G:a at index 3, passes over D:a and stops at the
        // tag group at index 1, which counts as a grid view too. It is one move with one
        // notification, and the entries above stay available for Forward.
        QTest::newRow("back to grid from a detail over a tag group")
            << "T:g:G D:a G:a grid" << "F:all *T:g/G D:a G:a" << "moved" << 4;
        QTest::newRow("back to grid with nothing below returns nothing") << "grid" << "*F:all" << "-" << 0;
        // Favorites is a grid view itself, but the search starts one entry below the current one
        // and so lands on "all".
        QTest::newRow("back to grid never targets the current entry")
            << "F:favorites grid" << "*F:all F:favorites" << "moved" << 2;
        QTest::newRow("forward after back") << "F:favorites back fwd" << "F:all *F:favorites" << "moved" << 3;
        // Clearing restores the single starting entry and notifies once, however many entries go:
        // two pushes plus one clear.
        QTest::newRow("clear") << "F:favorites D:a clear" << "*F:all" << "" << 3;
    }

    void historyScripts()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(QString, lastResult);
        QFETCH(int, notifications);
        FilterHistory h;
        int told = 0;
        // Registered before the first step, so that no notification of the script is lost.
        h.addListener([&] { ++told; });
        QString result;
        // SkipEmptyParts makes the empty script run no step at all, and result then keeps its
        // initial empty string.
        for (const QString &op : script.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            result = step(h, op);
        QCOMPARE(describe(h), expected);
        QCOMPARE(result, lastResult);
        QCOMPARE(told, notifications);
        // The two flags must follow from index and count alone, so they are checked against that
        // rule for every row.
        QCOMPARE(h.canGoBack(), h.currentIndex() > 0);
        QCOMPARE(h.canGoForward(), h.currentIndex() < h.count() - 1);
    }

    void guardsBlockAndRetry_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("afterBlock");
        QTest::addColumn<QString>("afterRetry");

        QTest::newRow("detail push retried once") << "" << "D:a" << "*F:all" << "F:all *D:a";
        QTest::newRow("back retried") << "F:favorites" << "back" << "F:all *F:favorites" << "*F:all F:favorites";
        // The guard is asked before the history looks whether there is anywhere to go. The retry
        // then finds no earlier entry and leaves the state alone.
        QTest::newRow("back at the first entry still asks, retry changes nothing") << "" << "back" << "*F:all" << "*F:all";
        QTest::newRow("forward at the last entry still asks") << "F:favorites" << "fwd" << "F:all *F:favorites" << "F:all *F:favorites";
        QTest::newRow("detail update retried") << "D:a" << "U:b" << "F:all *D:a" << "F:all *D:b";
        // Clear takes effect at once, so both state columns hold the cleared history.
        QTest::newRow("clear is never guarded") << "F:favorites" << "clear" << "*F:all" << "*F:all";
    }

    // Runs one op against a guard that refuses it, checks that nothing moved, then calls the retry
    // the guard was given and checks that the op now goes through.
    void guardsBlockAndRetry()
    {
        QFETCH(QString, setup);
        QFETCH(QString, blocked);
        QFETCH(QString, afterBlock);
        QFETCH(QString, afterRetry);
        FilterHistory h;
        // The setup steps have to run before the guards are added, or they would be blocked as
        // well.
        for (const QString &op : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            step(h, op);
        FilterHistory::RetryCallback pending;
        int asked = 0, askedAfter = 0;
        // Returning false blocks the move. The retry is kept so that the test can call it later,
        // as a dialog would after the user agrees.
        h.addNavigationGuard([&](const FilterHistory::RetryCallback &retry) {
            ++asked;
            pending = retry;
            return false;
        });
        // A second guard is not asked once the first blocks.
        h.addNavigationGuard([&](const FilterHistory::RetryCallback &) { ++askedAfter; return true; });
        step(h, blocked);
        QCOMPARE(describe(h), afterBlock);
        QCOMPARE(askedAfter, 0);
        // An unguarded op hands out no retry, so the checks below do not apply to it.
        if (blocked == QLatin1String("clear")) {
            QCOMPARE(asked, 0);
            return;
        }
        QCOMPARE(asked, 1);
        // A failed QVERIFY leaves the function, so an unset callback is not called on the next
        // line.
        QVERIFY(pending);
        pending();
        QCOMPARE(describe(h), afterRetry);
        // The retry gets past the guards by raising this flag during the move; left up, it would
        // let later moves skip the guards too.
        QVERIFY(!h.bypassGuards());
        QCOMPARE(asked, 1); // the retry skipped every guard
    }

    // Covers handlers and guards registered as object plus member function, their removal, and the
    // state of the bypass flag after an exception.
    void registrationsAndBackHandlers()
    {
        // Both members share one counter, so the total checked below shows how often either was
        // called.
        struct Owner {
            int calls = 0;
            bool consume() { ++calls; return true; }
            bool allow(const FilterHistory::RetryCallback &) { ++calls; return true; }
        } owner;
        FilterHistory h;
        h.pushFilter(AssetFilter::favorites());

        h.addBackHandler(&owner, &Owner::consume);
        // A back handler that returns true uses up the Back: goBack returns nothing and the index
        // stays at 1.
        QVERIFY(!h.goBack());
        QCOMPARE(h.currentIndex(), 1);
        h.removeBackHandler(&owner, &Owner::consume);
        h.addNavigationGuard(&owner, &Owner::allow);
        h.addNavigationGuard(&owner, &Owner::allow);
        h.removeNavigationGuard(&owner, &Owner::allow); // removes one of the two
        QVERIFY(h.goBack());
        // One call from consume and one from the guard that is left. Were both guards still
        // registered it would be 3, and with both removed it would be 1.
        QCOMPARE(owner.calls, 2);

        // A retry whose move throws leaves the bypass flag reset.
        FilterHistory::RetryCallback retry;
        // Pushed before the refusing guard is added, since that guard would block this push as
        // well.
        h.pushFilter(AssetFilter::trash());
        h.addNavigationGuard([&](const FilterHistory::RetryCallback &r) {
            retry = r;
            return false;
        });
        QVERIFY(!h.goBack());
        // Throws only while the bypass flag is up, which means inside the retry. Back handlers
        // therefore still run when guards are skipped.
        h.addBackHandler([&]() -> bool {
            if (h.bypassGuards())
                throw std::runtime_error("handler failed");
            return false;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, retry());
        // The exception left the move half way, and the flag must be down all the same, or the
        // guards would stay off from then on.
        QVERIFY(!h.bypassGuards());
    }

    // The first column is a method name that is looked up at run time. An empty arg means the
    // method takes no parameter.
    void shorthandsSetFilterAndClearSearch_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("showAll") << "showAll" << "" << "all";
        QTest::newRow("showRecentlyUsed") << "showRecentlyUsed" << "" << "recentlyUsed";
        QTest::newRow("showHighlyRated") << "showHighlyRated" << "" << "highlyRated";
        QTest::newRow("showFavorites") << "showFavorites" << "" << "favorites";
        QTest::newRow("showTrash") << "showTrash" << "" << "trash";
        QTest::newRow("showRandom") << "showRandom" << "" << "random";
        QTest::newRow("showUntagged") << "showUntagged" << "" << "untagged";
        QTest::newRow("showUncategorized") << "showUncategorized" << "" << "uncategorized";
        QTest::newRow("showAllTags") << "showAllTags" << "" << "allTags";
        QTest::newRow("filterByFolder") << "filterByFolder" << "f1" << "folder:f1";
        QTest::newRow("filterByTag") << "filterByTag" << "t1" << "byTagId(field0: t1)";
        QTest::newRow("filterByFileType") << "filterByFileType" << "video" << "byFileType(field0: video)";
    }

    void shorthandsSetFilterAndClearSearch()
    {
        QFETCH(QString, method);
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        AppScope scope;
        auto *filter = NavigationScope::of(scope).filterProvider();
        // Search and selection are filled first; on a fresh scope they would be empty anyway and
        // the checks below would prove nothing.
        NavigationScope::of(scope).searchQueryProvider()->setState(QStringLiteral("cat"));
        GridScope::of(scope).gridSelectionProvider()->selectAll({QStringLiteral("a1")});
        // invokeMethod finds methods by name and parameter types through Qt's meta-object, so they
        // must be slots or Q_INVOKABLE. It returns false when none matches, for instance after a
        // rename.
        const bool ok = arg.isEmpty() ? QMetaObject::invokeMethod(filter, method.toLatin1().constData())
                                      : QMetaObject::invokeMethod(filter, method.toLatin1().constData(), Q_ARG(QString, arg));
        QVERIFY(ok);
        QCOMPARE(shortName(filter->state()), expected);
        QVERIFY(!NavigationScope::of(scope).searchQueryProvider()->isActive());
        QCOMPARE(GridScope::of(scope).gridSelectionProvider()->count(), 0);
        const auto current = NavigationScope::of(scope).filterHistoryProvider()->currentState();
        QCOMPARE(std::get<FilterState>(current).filter, filter->state());
        // A fresh history already holds "all", so showAll is skipped as a duplicate and one entry
        // remains. The other shorthands add a second.
        QCOMPARE(NavigationScope::of(scope).filterHistoryProvider()->count(), expected == QLatin1String("all") ? 1 : 2);
    }

    void searchAndTagGroup()
    {
        AppScope scope;
        auto *filter = NavigationScope::of(scope).filterProvider();
        filter->search(QStringLiteral("dog"));
        QCOMPARE(NavigationScope::of(scope).searchQueryProvider()->query(), std::optional<QString>(QStringLiteral("dog")));
        // An empty search text clears the query to no value rather than storing an empty string.
        filter->search(QString());
        QCOMPARE(NavigationScope::of(scope).searchQueryProvider()->query(), std::nullopt);

        // Already at all: the filter is not reassigned, the tag group entry is pushed.
        int filterChanges = 0;
        // Connected after the searches, so the counter sees just what showTagGroup does.
        connect(filter, &CurrentFilterNotifier::stateChanged, this, [&] { ++filterChanges; });
        filter->showTagGroup(QStringLiteral("g1"), QStringLiteral("People"));
        QCOMPARE(filterChanges, 0);
        QCOMPARE(describe(*NavigationScope::of(scope).filterHistoryProvider()), QStringLiteral("F:all *T:g1/People"));

        filter->showFavorites();
        filter->showTagGroup(QStringLiteral("g2"), QStringLiteral("Places"));
        // Starting from favorites, showing a tag group has to put the filter back to "all".
        QCOMPARE(filter->state(), AssetFilter::all());
    }

    // Back that lands on a non-folder filter clears the folder highlight without pushing an
    // entry: the filter shown and the history agree, and Forward still works.
    void backAfterFolderKeepsHistoryAndFilterInStep()
    {
        AppScope scope;
        auto *filter = NavigationScope::of(scope).filterProvider();
        auto *history = NavigationScope::of(scope).filterHistoryProvider();
        filter->filterByFolder(QStringLiteral("f1"));
        filter->showFavorites();
        filter->goBack();
        // Back landed on the folder entry, and the folder highlight followed it.
        QCOMPARE(NavigationScope::of(scope).folderSelectionProvider()->selectedFolderIdText(), QStringLiteral("f1"));
        filter->goBack();
        QCOMPARE(describe(*history), QStringLiteral("*F:all F:folder:f1 F:favorites"));
        QCOMPARE(filter->state(), AssetFilter::all());
        QVERIFY(NavigationScope::of(scope).folderSelectionProvider()->selectedFolderIdText().isEmpty());
        // The highlight already reads as empty here although the selection still reports pending
        // work, so readers need not wait for it to settle.
        QVERIFY(NavigationScope::of(scope).folderSelectionProvider()->isPending());
        // Lets the event loop run until the pending work is done, so Forward below starts from a
        // settled selection. It also shows that the late part does not disturb the history.
        QTRY_VERIFY(!NavigationScope::of(scope).folderSelectionProvider()->isPending());
        filter->goForward();
        QCOMPARE(filter->state(), AssetFilter::byFolderId(QStringLiteral("f1")));
        QVERIFY(NavigationScope::of(scope).tagViewStateProvider()->state().kind() == TagViewSelection::Kind::All);
    }

    // Whatever path moves the history, a filter entry it lands on is the filter shown.
    void filterFollowsEveryHistoryMove()
    {
        AppScope scope;
        auto *filter = NavigationScope::of(scope).filterProvider();
        auto *history = NavigationScope::of(scope).filterHistoryProvider();
        // Leaves the tag view on a group, so that the check for All further down has something to
        // detect.
        NavigationScope::of(scope).tagViewStateProvider()->selectGroup(QStringLiteral("x"));
        filter->showFavorites();
        filter->showTrash();

        FilterHistory::RetryCallback retry;
        // Refuses every guarded move and keeps the latest retry, so each retry() below repeats the
        // move blocked just before it. The returned number is needed to remove the guard again.
        const int guard = history->addNavigationGuard([&](const FilterHistory::RetryCallback &r) {
            retry = r;
            return false;
        });
        // The notifier must not run ahead of the history: with the move blocked, the filter stays
        // on trash.
        filter->goBack();
        QCOMPARE(filter->state(), AssetFilter::trash());
        retry();
        QCOMPARE(describe(*history), QStringLiteral("F:all *F:favorites F:trash"));
        QCOMPARE(filter->state(), AssetFilter::favorites());
        QVERIFY(NavigationScope::of(scope).tagViewStateProvider()->state().kind() == TagViewSelection::Kind::All);

        // A blocked setFilter changes nothing until its retry.
        NavigationScope::of(scope).searchQueryProvider()->setState(QStringLiteral("q"));
        filter->filterByFolder(QStringLiteral("f9"));
        QCOMPARE(filter->state(), AssetFilter::favorites());
        QVERIFY(NavigationScope::of(scope).searchQueryProvider()->isActive());
        retry();
        // The retry carries out the whole change, not just the history push: the filter switches,
        // the search is cleared, and the trash entry ahead of favorites is dropped.
        QCOMPARE(filter->state(), AssetFilter::byFolderId(QStringLiteral("f9")));
        QVERIFY(!NavigationScope::of(scope).searchQueryProvider()->isActive());
        QCOMPARE(describe(*history), QStringLiteral("F:all F:favorites *F:folder:f9"));
        history->removeNavigationGuard(guard);

        // Moves made on the history itself (keyboard Back, closing the detail view).
        history->pushDetailView(QStringLiteral("a1"));
        // Called on the history, not on the notifier, so the filter can be right only if it
        // listens to the history itself.
        history->goBack();
        QCOMPARE(filter->state(), AssetFilter::byFolderId(QStringLiteral("f9")));
        history->goBack();
        QCOMPARE(filter->state(), AssetFilter::favorites());
    }

    void libraryResetClearsLibraryBoundState()
    {
        AppScope scope;
        // On the heap because it is deleted half way through the test, to show what happens to its
        // hook.
        auto *owner = new QObject;
        int hookRuns = 0;
        scope.onLibrarySwitch(owner, [&] { ++hookRuns; });
        // Gives filter, history, search and chips values other than their defaults, so that the
        // reset has something to undo.
        NavigationScope::of(scope).filterProvider()->filterByFolder(QStringLiteral("f1"));
        NavigationScope::of(scope).filterProvider()->search(QStringLiteral("x"));
        NavigationScope::of(scope).centerFiltersProvider()->addFilter({QStringLiteral("c1"), QStringLiteral("tag"), QStringLiteral("Cats"), QStringLiteral("t1")});
        SelectionScope::of(scope).selectedAssetProvider();

        // The epoch must rise by exactly one per reset, so it is compared with its value just
        // before.
        const quint64 epoch = scope.libraryEpoch();
        scope.resetForLibrarySwitch();
        QCOMPARE(scope.libraryEpoch(), epoch + 1);
        QCOMPARE(describe(*NavigationScope::of(scope).filterHistoryProvider()), QStringLiteral("*F:all"));
        QCOMPARE(NavigationScope::of(scope).filterProvider()->state(), AssetFilter::all());
        QVERIFY(!NavigationScope::of(scope).searchQueryProvider()->isActive());
        QCOMPARE(NavigationScope::of(scope).centerFiltersProvider()->count(), 0);
        QCOMPARE(hookRuns, 1);

        delete owner;
        scope.resetForLibrarySwitch();
        // The hook is tied to the life of its owner: the second reset no longer runs it, and the
        // count stays at 1.
        QCOMPARE(hookRuns, 1);
    }

    void centerChips_data()
    {
        QTest::addColumn<QStringList>("adds"); // "id/type"
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QStringList>("expected");
        // Adding c/tag removes a/tag and appends the new chip at the end, so it does not take over
        // the old position.
        QTest::newRow("single-instance kind replaces and moves last")
            << QStringList{"a/tag", "b/color", "c/tag"} << "" << QStringList{"b/color", "c/tag"};
        QTest::newRow("same id of a free kind is not added twice")
            << QStringList{"a/other", "a/other"} << "" << QStringList{"a/other"};
        // The whole type string is the kind: custom_f1 and custom_f2 can stand side by side, but
        // two custom_f1 chips cannot.
        QTest::newRow("custom kinds are single-instance")
            << QStringList{"a/custom_f1", "b/custom_f1", "c/custom_f2"} << "" << QStringList{"b/custom_f1", "c/custom_f2"};
        QTest::newRow("remove every chip of an id") << QStringList{"a/x", "b/y"} << "a" << QStringList{"b/y"};
        QTest::newRow("remove an unknown id keeps the list") << QStringList{"a/x"} << "zz" << QStringList{"a/x"};
    }

    void centerChips()
    {
        QFETCH(QStringList, adds);
        QFETCH(QString, remove);
        QFETCH(QStringList, expected);
        CenterFiltersNotifier chips;
        int published = 0;
        connect(&chips, &CenterFiltersNotifier::stateChanged, this, [&] { ++published; });
        // The part before the first slash is the id and everything after it is the type:
        // "a/custom_f1" gives "a" and "custom_f1".
        for (const QString &add : adds)
            chips.addFilter({add.section(QLatin1Char('/'), 0, 0), add.section(QLatin1Char('/'), 1)});
        const int beforeRemove = published;
        if (!remove.isEmpty()) {
            chips.removeFilter(remove);
            // Removal publishes exactly once, even for the unknown id "zz", where the list stays
            // the same.
            QCOMPARE(published, beforeRemove + 1);
        }
        QStringList got;
        for (const auto &c : chips.state())
            got.append(c.id + QLatin1Char('/') + c.type);
        QCOMPARE(got, expected);
    }

    // Turns one chip of several kinds into criteria and checks the merged result, then checks
    // which single fields count as an active filter.
    void filterCriteria()
    {
        ActiveCenterFilter tag{QStringLiteral("1"), QStringLiteral("tag"), {}, {}};
        // The second id is left out of the name map passed below, to show that an id without a
        // name is passed through as it is.
        tag.anyTagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t-unknown")};
        tag.excludeTagIds = QStringList{QStringLiteral("t2")};
        ActiveCenterFilter folder{QStringLiteral("2"), QStringLiteral("folder"), {}, QStringLiteral("f1")};
        ActiveCenterFilter rating{QStringLiteral("3"), QStringLiteral("rating"), {}, QStringLiteral("unrated")};
        // Type and value are in mixed and upper case on purpose: both must be recognised whatever
        // their case.
        ActiveCenterFilter fav{QStringLiteral("4"), QStringLiteral("Favorite"), {}, QStringLiteral("TRUE")};
        ActiveCenterFilter desc1{QStringLiteral("5"), QStringLiteral("Description"), {}, {}};
        desc1.textQuery = QStringLiteral("first");
        // Two description chips compete for one field, and the first one wins.
        ActiveCenterFilter desc2 = desc1;
        desc2.textQuery = QStringLiteral("second");
        ActiveCenterFilter color{QStringLiteral("6"), QStringLiteral("color"), {}, QStringLiteral("#FF0000")};

        const auto c = FilterCriteria::fromChips({tag, folder, rating, fav, desc1, desc2, color},
                                                 {{QStringLiteral("t1"), QStringLiteral("Cats")}, {QStringLiteral("t2"), QStringLiteral("Dogs")}});
        QCOMPARE(c.anyTags, (QStringList{QStringLiteral("Cats"), QStringLiteral("t-unknown")}));
        QCOMPARE(c.excludeTags, QStringList{QStringLiteral("Dogs")});
        QCOMPARE(c.folderIds, QStringList{QStringLiteral("f1")});
        // One folder chip fills both folder lists, so code reading either of them finds f1.
        QCOMPARE(c.anyFolderIds, QStringList{QStringLiteral("f1")});
        // "unrated" is not a number, so no rating is set and the mode keeps the value "min".
        QCOMPARE(c.rating, std::nullopt);
        QCOMPARE(c.ratingMode, QStringLiteral("min"));
        QCOMPARE(c.favorite, std::optional<bool>(true));
        QCOMPARE(c.descriptionQuery, std::optional<QString>(QStringLiteral("first")));
        QCOMPARE(c.colors, QStringList{QStringLiteral("#FF0000")});
        QVERIFY(c.hasActiveFilters());

        // Mode and exactness only shape other criteria, so on their own they do not make a filter
        // active.
        FilterCriteria modeOnly;
        modeOnly.ratingMode = QStringLiteral("exact");
        modeOnly.descriptionExact = true;
        QVERIFY(!modeOnly.hasActiveFilters());
        FilterCriteria emptyQuery;
        // The optional holds a value here, but an empty text still does not count.
        emptyQuery.descriptionQuery = QString();
        QVERIFY(!emptyQuery.hasActiveFilters());
        FilterCriteria notFavorite;
        // False is a real condition, unlike no value, so it does count as active.
        notFavorite.favorite = false;
        QVERIFY(notFavorite.hasActiveFilters());
    }

    void labels_data()
    {
        QTest::addColumn<AssetFilter>("filter");
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("expected"); // "<none>" for no label

        QTest::newRow("all en") << AssetFilter::all() << false << true << "All Assets";
        // Qt Test converts plain literals to QString as UTF-8, so this source file must stay in
        // UTF-8 for the accented and emoji rows to match.
        QTest::newRow("all fr") << AssetFilter::all() << true << true << "Toutes les ressources";
        QTest::newRow("recently used fr") << AssetFilter::recentlyUsed() << true << true << "Récemment consultés";
        QTest::newRow("upper-case video key") << AssetFilter::byFileType(QStringLiteral("VIDEO")) << false << true << "Videos";
        QTest::newRow("model3d fr") << AssetFilter::byFileType(QStringLiteral("model3d")) << true << true << "Modèles 3D";
        // Known keys are matched regardless of case, but an unknown one is shown with its own
        // capitals.
        QTest::newRow("unknown type key as it is") << AssetFilter::byFileType(QStringLiteral("Sketch")) << false << true << "Sketch";
        QTest::newRow("empty search") << AssetFilter::search(QString(), {}) << false << true << "Search: \"\"";
        QTest::newRow("search fr") << AssetFilter::search(QStringLiteral("chat"), {}) << true << true << "Recherche : \"chat\"";
        QTest::newRow("reactions joined") << AssetFilter::byReactions({QStringLiteral("👍"), QStringLiteral("🔥")}) << false << true << "👍, 🔥";
        QTest::newRow("no reactions is empty, not none") << AssetFilter::byReactions({}) << false << true << "";
        QTest::newRow("known tag") << AssetFilter::byTagId(QStringLiteral("t1")) << false << true << "Cats";
        QTest::newRow("unknown tag") << AssetFilter::byTagId(QStringLiteral("t9")) << false << true << "Tagged";
        // The tag t1 has a name, but with the tag list not loaded the label falls back to the
        // general word.
        QTest::newRow("tags loading fr") << AssetFilter::byTagId(QStringLiteral("t1")) << true << false << "Étiqueté";
        QTest::newRow("folder three levels deep") << AssetFilter::byFolderId(QStringLiteral("c")) << false << true << "Deep";
        QTest::newRow("folder in no branch") << AssetFilter::byFolderId(QStringLiteral("zz")) << true << true << "Dossier";
        QTest::newRow("rating has no label") << AssetFilter::byRating(3, RatingMode::min) << false << true << "<none>";
        QTest::newRow("folders have no label") << AssetFilter::byFolders({}, {}, {}) << false << true << "<none>";
    }

    void labels()
    {
        QFETCH(AssetFilter, filter);
        QFETCH(bool, french);
        QFETCH(bool, loaded);
        QFETCH(QString, expected);
        const QList<FilterWithCount> tags{{AssetFilter::byTagId(QStringLiteral("t1")), QStringLiteral("Cats"), 2, QStringLiteral("local_offer")}};
        FolderWithCount c{QStringLiteral("c"), QStringLiteral("Deep")};
        FolderWithCount b{QStringLiteral("b"), QStringLiteral("Mid")};
        // Children are stored by value, so the tree is built from the deepest folder up; a child
        // changed after this assignment would not change inside its parent.
        b.children = {c};
        FolderWithCount a{QStringLiteral("a"), QStringLiteral("Top")};
        a.children = {b};
        // The first root holds no match, so the lookup of "c" has to go on to the second root and
        // then two levels down.
        const QList<FolderWithCount> folders{FolderWithCount{QStringLiteral("r0"), QStringLiteral("Other")}, a};
        // A null list means "still loading", which is not the same as a loaded list without the
        // id.
        const auto label = AssetFilterExt::label(filter, french, loaded ? &tags : nullptr, loaded ? &folders : nullptr);
        QCOMPARE(label.value_or(QStringLiteral("<none>")), expected);
    }

    void folderFilterTests()
    {
        QCOMPARE(AssetFilterExt::folderId(AssetFilter::byFolderId(QStringLiteral("f"))), std::optional<QString>(QStringLiteral("f")));
        QVERIFY(AssetFilterExt::isFolderFilter(AssetFilter::byFolders({QStringLiteral("f")}, {}, {})));
        // A filter by several folders counts as a folder filter but yields no single id, even when
        // its list holds just one.
        QCOMPARE(AssetFilterExt::folderId(AssetFilter::byFolders({QStringLiteral("f")}, {}, {})), std::nullopt);
        QVERIFY(!AssetFilterExt::isFolderFilter(AssetFilter::all()));
    }

    void folderTree()
    {
        auto folder = [](const char *id, std::optional<QString> parent, QList<Folder> children = {}) {
            Folder f;
            f.id = QString::fromLatin1(id);
            f.name = f.id.toUpper();
            f.parentId = parent;
            f.children = children;
            return f;
        };
        const Folder grandchild = folder("g", QStringLiteral("c2"));
        const QList<Folder> tree{
            folder("r1", std::nullopt, {folder("c1", QStringLiteral("r1")), folder("c2", QStringLiteral("r1"), {grandchild})}),
            folder("r2", std::nullopt, {folder("dup", QStringLiteral("r2"))}),
            folder("orphan", QStringLiteral("missing")),
        };
        // The second argument maps folder ids to asset counts and the third maps them to
        // thumbnails. Ids that appear in neither get 0 and no thumbnail.
        const auto roots = FolderWithCount::buildTree(tree, {{QStringLiteral("c1"), 4}}, {{QStringLiteral("g"), QStringLiteral("asset-7")}});
        QCOMPARE(roots.size(), 2); // a folder whose parent is elsewhere is no root
        // Counts folders at all levels, not assets: r1, c1, c2, g, r2 and dup make 6.
        QCOMPARE(FolderWithCount::countTotal(roots), 6);
        QCOMPARE(FolderWithCount::findInTree(roots, QStringLiteral("c1"))->assetCount, 4);
        // Counts are not added up towards the root: r1 stays at 0 although its child c1 has 4.
        QCOMPARE(FolderWithCount::findInTree(roots, QStringLiteral("r1"))->assetCount, 0);
        const auto *g = FolderWithCount::findInTree(roots, QStringLiteral("g"));
        QVERIFY(g);
        QCOMPARE(g->latestThumbnail, std::optional<QString>(QStringLiteral("asset-7")));
        QVERIFY(!FolderWithCount::findInTree(roots, QStringLiteral("c1"))->latestThumbnail);
        QVERIFY(!FolderWithCount::findInTree(roots, QStringLiteral("orphan")));
    }
};

// Supplies main with an application object, which the event loop wait above relies on. The include
// below it is needed because a Q_OBJECT class declared in a .cpp file has its generated code
// compiled in the same file.
QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
