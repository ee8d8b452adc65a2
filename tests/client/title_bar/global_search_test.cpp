// The library search field's state and its scope menu over the real engine on a temporary
// library: one search per pause, the empty field sending none, the two-way sync where the
// user's typing wins, a new filter dropping an unsent edit, the focus target, and the 19 scopes
// with their stored switches, which the engine then searches in (all of them, or none).
#include "api/filters/queries.h"
#include "support/grid_services.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/search_focus_node.h"
#include "core/providers/app_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "global_search_bar_state.h"
#include "search_scope_menu_model.h"
#include "support/temporary_libraries.h"

#include <QCoroSignal>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWait = 3000;

QString queryOf(AppScope &scope) { return NavigationScope::of(scope).searchQueryProvider()->state(); }

} // namespace

class GlobalSearchTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<GlobalSearchBarState> m_bar;

    void makeBar()
    {
        m_bar = std::make_unique<GlobalSearchBarState>();
        m_bar->classBegin();
        m_bar->setScope(m_scope.get());
        m_bar->componentComplete();
    }

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    // A window whose scope is made with `services`, its bar on it.
    void openWindow(AppScope::Services services = {})
    {
        m_bar.reset();
        m_scope = std::make_unique<AppScope>(AppScope::Stores{}, std::move(services));
        // The library is open, as start-up reports it; the grid asks for nothing before that.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        makeBar();
    }

    void init()
    {
        m_libraries.openNext(QStringLiteral("Search"));
        openWindow();
    }

    void cleanup()
    {
        m_bar.reset();
        m_scope.reset();
    }

    void typingWithinThePauseSendsOneSearch()
    {
        QSignalSpy sent(NavigationScope::of(*m_scope).searchQueryProvider(), &SearchQuery::stateChanged);
        m_bar->edit(QStringLiteral("a"));
        m_bar->edit(QStringLiteral("ab"));
        m_bar->edit(QStringLiteral("abc"));
        QCOMPARE(queryOf(*m_scope), QString());
        QVERIFY(m_bar->searchPending());
        QTRY_COMPARE_WITH_TIMEOUT(queryOf(*m_scope), QStringLiteral("abc"), kWait);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!m_bar->searchPending());
    }

    void emptyingTheFieldSendsNoSearchText()
    {
        NavigationScope::of(*m_scope).filterProvider()->search(QStringLiteral("cat"));
        QCOMPARE(m_bar->text(), QStringLiteral("cat"));
        m_bar->edit(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!NavigationScope::of(*m_scope).searchQueryProvider()->isActive(), kWait);
        QVERIFY(!NavigationScope::of(*m_scope).searchQueryProvider()->query().has_value());
        // The clear button: the field empties at once, the search text after the pause.
        NavigationScope::of(*m_scope).filterProvider()->search(QStringLiteral("dog"));
        QSignalSpy replaced(m_bar.get(), &GlobalSearchBarState::textReplaced);
        m_bar->clear();
        QCOMPARE(m_bar->text(), QString());
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(queryOf(*m_scope), QStringLiteral("dog"));
        QTRY_COMPARE_WITH_TIMEOUT(queryOf(*m_scope), QString(), kWait);
    }

    // A search text set elsewhere: shown unless the field has the focus; a cleared one always
    // empties the field.
    void followsTheSearchTextUnlessTheUserIsTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("shown");
        QTest::newRow("set while not focused") << "" << false << "tree" << "tree";
        QTest::newRow("set while focused") << "tr" << true << "house" << "tr";
        QTest::newRow("set while focused over an empty field") << "" << true << "house" << "";
        QTest::newRow("cleared while focused") << "tr" << true << "" << "";
        QTest::newRow("cleared while not focused") << "tr" << false << "" << "";
    }
    void followsTheSearchTextUnlessTheUserIsTyping()
    {
        QFETCH(QString, typed);
        QFETCH(bool, focused);
        QFETCH(QString, outside);
        QFETCH(QString, shown);
        SearchQuery *query = NavigationScope::of(*m_scope).searchQueryProvider();
        if (!typed.isEmpty()) {
            // What the user typed is in force.
            m_bar->edit(typed);
            QTRY_COMPARE_WITH_TIMEOUT(query->state(), typed, kWait);
        }
        m_bar->setFocused(focused);
        QSignalSpy replaced(m_bar.get(), &GlobalSearchBarState::textReplaced);
        query->setState(outside);
        QCOMPARE(m_bar->text(), shown);
        QCOMPARE(replaced.size(), shown == typed ? 0 : 1);
    }

    // Choosing a folder clears a search text in force, and with it an edit not yet sent; without
    // a search text in force the clearing changes nothing and the edit still goes out.
    void aFolderChosenWithAnEditPending()
    {
        CurrentFilterNotifier *filter = NavigationScope::of(*m_scope).filterProvider();
        filter->search(QStringLiteral("old"));
        m_bar->edit(QStringLiteral("older"));
        QVERIFY(m_bar->searchPending());
        filter->filterByFolder(QStringLiteral("f1"));
        QCOMPARE(queryOf(*m_scope), QString());
        QCOMPARE(m_bar->text(), QString());
        QVERIFY(!m_bar->searchPending());

        m_bar->edit(QStringLiteral("new"));
        filter->filterByFolder(QStringLiteral("f2"));
        QCOMPARE(m_bar->text(), QStringLiteral("new"));
        QTRY_COMPARE_WITH_TIMEOUT(queryOf(*m_scope), QStringLiteral("new"), kWait);
    }

    // The field going away, or off screen, takes an unsent edit with it.
    void aFieldThatIsGoneSendsNothing()
    {
        m_bar->edit(QStringLiteral("lost"));
        m_bar.reset();
        makeBar();
        m_bar->setFieldShown(false);
        m_bar->edit(QStringLiteral("hidden"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->searchPending(), kWait);
        QCOMPARE(queryOf(*m_scope), QString());
    }

    // The engine sits on the search's reply: typing goes on, later searches still go out, and
    // once the reply comes the grid shows the latest search, published once.
    void aHeldSearchReplyHoldsUpNothing()
    {
        QObject gate;
        QStringList asked;
        AssetGridCalls calls = AssetGridCalls::engine();
        const auto enginePage = calls.gridPage;
        calls.gridPage = [&asked, &gate, enginePage](AssetFilter filter, std::optional<QString> query,
                                                     std::optional<QStringList> columns, quint32 limit,
                                                     quint32 offset) -> QCoro::Task<AssetGridPage> {
            if (!query) {
                auto page = enginePage(std::move(filter), query, std::move(columns), limit, offset);
                co_return co_await page;
            }
            asked.append(*query);
            if (gate.objectName().isEmpty())
                co_await qCoro(&gate, &QObject::objectNameChanged);
            co_return AssetGridPage{};
        };
        AssetGridDataNotifier *grid = nullptr;
        openWindow(testsupport::gridServices(grid, AssetGridDataNotifier::Dependencies{calls}));
        const auto settledOn = [grid](const QString &query) {
            const AssetGridState &s = grid->state();
            return !s.isLoading && s.assets && s.searchQuery == query;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!grid->state().isLoading && grid->state().assets, kWait);

        m_bar->edit(QStringLiteral("abc"));
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{QStringLiteral("abc")}, kWait);
        m_bar->edit(QStringLiteral("abcd"));
        QCOMPARE(m_bar->text(), QStringLiteral("abcd"));
        QTRY_COMPARE_WITH_TIMEOUT(asked, (QStringList{QStringLiteral("abc"), QStringLiteral("abcd")}), kWait);
        QVERIFY(grid->state().isLoading);

        int shown = 0;
        connect(grid, &AssetGridNotifier::stateChanged, this, [&] {
            if (!grid->state().isLoading && grid->state().assets)
                ++shown;
        });
        gate.setObjectName(QStringLiteral("released"));
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(QStringLiteral("abcd")), kWait);
        QCoreApplication::processEvents();
        QCOMPARE(shown, 1);
    }

    void theFieldIsTheSearchFocusTarget()
    {
        SearchFocusNode *node = m_bar->focusNode();
        QVERIFY(node);
        QCOMPARE(node->debugLabel(), QStringLiteral("GlobalSearchBar"));
        QVERIFY(!node->requestFocus());
        QSignalSpy asked(node, &SearchFocusNode::focusRequested);
        auto first = std::make_unique<QObject>();
        QObject second;
        node->attach(first.get());
        node->attach(&second);
        node->detach(first.get()); // not its hold any more
        QCOMPARE(node->target(), &second);
        QVERIFY(node->requestFocus());
        QCOMPARE(asked.size(), 1);
        node->detach(&second);
        QVERIFY(!node->requestFocus());
        node->attach(first.get());
        first.reset();
        QCOMPARE(node->target(), nullptr);
    }

    void theScopeMenuListsTheNineteenColumns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("someLabels"); // rows 1, 3, 14, 19
        QTest::newRow("English") << "en" << QStringList{"Title", "Links", "Tag names", "File type / MIME"};
        QTest::newRow("French") << "fr" << QStringList{"Titre", "Liens", "Noms des tags", "Type de fichier / MIME"};
    }
    void theScopeMenuListsTheNineteenColumns()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, someLabels);
        SearchScopeMenuModel menu;
        menu.classBegin();
        menu.setLanguage(language);
        menu.setScope(m_scope.get());
        menu.componentComplete();
        const QStringList columns = {"title", "description", "url", "prompts", "folder_descriptions", "groups", "reactions",
                                     "rating", "dimensions", "file_size", "dates", "duration", "filename", "tags",
                                     "aliases", "folders", "notes", "tag_descriptions", "metadata"};
        const QStringList icons = {"insert_drive_file_outlined", "label_outline_rounded", "compare_arrows_rounded",
                                   "folder_outlined", "notes_rounded", "description_outlined", "category_outlined"};
        QCOMPARE(menu.items().size(), 19);
        for (int i = 0; i < 19; ++i) {
            const SearchScopeRow &row = menu.items().at(i);
            QCOMPARE(row.column, columns.at(i));
            QCOMPARE(row.icon, i < 12 ? QStringLiteral("search_rounded") : icons.at(i - 12));
            QVERIFY(row.on);
        }
        QCOMPARE(menu.items().at(0).label, someLabels.at(0));
        QCOMPARE(menu.items().at(2).label, someLabels.at(1));
        QCOMPARE(menu.items().at(13).label, someLabels.at(2));
        QCOMPARE(menu.items().at(18).label, someLabels.at(3));
    }

    // Unselect all, then Select all, then one switch, through the library's store; the engine
    // then looks in every column, in none, or in the chosen ones.
    void switchesAreStoredAndTheEngineFollowsThem()
    {
        const QStringList ids = m_libraries.importPictures({{QStringLiteral("sunrise.png"), QImage(8, 8, QImage::Format_RGB32)}});
        QCOMPARE(ids.size(), 1);
        SearchScopes *scopes = SettingsScope::of(*m_scope).searchScopesProvider();
        SearchScopeMenuModel menu;
        menu.classBegin();
        menu.setScope(m_scope.get());
        menu.componentComplete();
        const auto search = [](const QStringList &columns) {
            return quonta_test::idsOf(quonta::waitFor(api::getFilteredAssets(
                {.filter = AssetFilter::all(), .searchColumns = columns, .searchQuery = QStringLiteral("sunr")})));
        };
        // Only "title" is stored (off): a new window reads it back, and every column without a
        // stored key shows on.
        quonta::waitFor(scopes->setScope(QStringLiteral("title"), false));
        {
            AppScope again;
            GlobalSearchBarState bar;
            bar.classBegin();
            bar.setScope(&again);
            bar.componentComplete(); // reads the stored switches
            SearchScopes *read = SettingsScope::of(again).searchScopesProvider();
            QTRY_VERIFY_WITH_TIMEOUT(!read->enabledColumns().isEmpty(), kWait);
            QCOMPARE(read->enabledColumns().size(), 18);
            QVERIFY(!read->enabledColumns().contains(QStringLiteral("title")));
        }
        quonta::waitFor(scopes->setScope(QStringLiteral("title"), true));
        QVERIFY(menu.allOn());
        QCOMPARE(scopes->enabledColumns(), QStringList());
        QCOMPARE(search(scopes->enabledColumns()), ids);

        menu.setAll(false);
        QTRY_COMPARE_WITH_TIMEOUT(scopes->enabledColumns(), QStringList{QStringLiteral("none")}, kWait);
        QVERIFY(!menu.allOn());
        QVERIFY(std::none_of(menu.items().begin(), menu.items().end(), [](const SearchScopeRow &r) { return r.on; }));
        QCOMPARE(search(scopes->enabledColumns()), QStringList());

        menu.setAll(true);
        QTRY_VERIFY_WITH_TIMEOUT(menu.allOn(), kWait);
        QCOMPARE(scopes->enabledColumns(), QStringList());

        menu.toggle(QStringLiteral("filename"));
        QTRY_VERIFY_WITH_TIMEOUT(!menu.items().at(12).on, kWait);
        QCOMPARE(search(scopes->enabledColumns()), QStringList());

    }
};

QTEST_MAIN(GlobalSearchTest)
#include "global_search_test.moc"
