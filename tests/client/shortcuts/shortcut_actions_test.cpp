// The actions the window's keys reach, pressed through the key layer of a small shell: Ctrl+N
// makes a folder in the real engine (inside the folder the grid shows, else at the top),
// Right and Left step through the grid's loaded assets in the detail view without wrapping,
// Space and Shift+arrows drive the detail player, Ctrl+F focuses the search field, and Ctrl+V
// in the grid pastes into a focused field or starts the library's paste.
#include "api/folders.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/shortcuts/key_layer.h"
#include "core/shortcuts/library_paste_action.h"
#include "core/utils/qml_facade.h"
#include "support/temporary_libraries.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/toast_messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)

namespace {

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

Asset asset(const QString &id)
{
    Asset a;
    a.id = id;
    return a;
}

class RecordingPlayer : public DetailPlayerControl {
public:
    bool playing = false;
    qint64 position = 0;
    QList<qint64> seeks;
    bool isPlaying() const override { return playing; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    qint64 positionUs() const override { return position; }
    void seekUs(qint64 target) override { seeks << target; }
};

} // namespace

class ShortcutActionsTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    QQmlEngine m_engine;
    QuontaSnackBar m_snackBar{{}};
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<QQuickWindow> m_window;
    RecordingPlayer m_player;
    int m_libraryPastes = 0;

    QQuickItem *item(const char *name) const { return findItem(m_window->contentItem(), QLatin1String(name)); }
    FilterHistory *history() const { return NavigationScope::of(*m_scope).filterHistoryProvider(); }

    void pressOn(const char *place, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        item(place)->forceActiveFocus();
        QVERIFY(m_window->activeFocusItem() == item(place));
        QTest::keyClick(m_window.get(), Qt::Key(key), modifiers);
    }

    QString detailAsset() const
    {
        const NavigationState current = history()->currentState();
        const auto *detail = std::get_if<DetailViewState>(&current);
        return detail ? detail->assetId : QString();
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Keys"));
        m_scope = std::make_unique<AppScope>();
        ToastMessages::provide(m_engine, &m_snackBar);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(KEY_LAYER_HARNESS)));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_window->setProperty("history", QVariant::fromValue(history()));
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // Installed as the window installs them: search and new folder on the content, the
        // steps and the player in the detail area, the library's paste in the grid.
        auto *search = new GlobalSearchAction(item("content"));
        search->setTarget(item("field"));
        (new NewItemAction(item("content")))->setScope(m_scope.get());
        (new NextAssetAction(item("detail")))->setScope(m_scope.get());
        (new PreviousAssetAction(item("detail")))->setScope(m_scope.get());
        (new PlayPauseAction(item("detail")))->setPlayer(&m_player);
        (new SeekForwardAction(item("detail")))->setPlayer(&m_player);
        (new SeekBackwardAction(item("detail")))->setPlayer(&m_player);
        new LibraryPasteAction([this] { ++m_libraryPastes; }, item("grid"));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_scope.reset();
    }

    // Ctrl+N with the real engine: a folder at the top, then one inside the folder the grid
    // shows; each press makes one, and a toast says where it went.
    void newFolderFollowsTheFolderFilter()
    {
        auto *action = item("content")->findChild<NewItemAction *>();
        QSignalSpy created(action, &NewItemAction::folderCreated);
        QSignalSpy toasts(&m_snackBar, &QuontaSnackBar::shown);
        NavigationScope::of(*m_scope).filterProvider()->showAll();
        pressOn("plain", Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 10000); // the answer may come during the press
        const QString root = created.takeFirst().first().toString();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("\"New Folder\" was created at the top of the library's folders"));

        NavigationScope::of(*m_scope).filterProvider()->filterByFolder(root);
        pressOn("plain", Qt::Key_N, Qt::MetaModifier);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 10000); // the answer may come during the press
        const QString child = created.takeFirst().first().toString();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("\"New Folder\" was created inside \"New Folder\""));

        NavigationScope::of(*m_scope).filterProvider()->showFavorites();
        pressOn("plain", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl+N
        pressOn("plain", Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 10000); // the answer may come during the press
        const QString second = created.takeFirst().first().toString();

        const QList<Folder> tree = quonta::waitFor(api::getFolderTree());
        QHash<QString, Folder> byId;
        std::function<void(const QList<Folder> &)> walk = [&](const QList<Folder> &level) {
            for (const Folder &f : level) {
                byId.insert(f.id, f);
                walk(f.children);
            }
        };
        walk(tree);
        QCOMPARE(byId.size(), 3);
        QCOMPARE(byId.value(root).name, QStringLiteral("New Folder"));
        QVERIFY(!byId.value(root).parentId || byId.value(root).parentId->isEmpty());
        QCOMPARE(byId.value(child).parentId.value_or(QString()), root);
        QVERIFY(!byId.value(second).parentId || byId.value(second).parentId->isEmpty());
    }

    // Right and Left in the detail view, as (asset shown, key) → (asset shown, consumed).
    void stepsThroughTheLoadedAssets_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("right to the next") << true << "b" << int(Qt::Key_Right) << "c";
        QTest::newRow("left to the previous") << true << "b" << int(Qt::Key_Left) << "a";
        QTest::newRow("right on the last stays") << true << "c" << int(Qt::Key_Right) << "c";
        QTest::newRow("left on the first stays") << true << "a" << int(Qt::Key_Left) << "a";
        QTest::newRow("an asset no longer listed: right") << true << "gone" << int(Qt::Key_Right) << "gone";
        QTest::newRow("an asset no longer listed: left") << true << "gone" << int(Qt::Key_Left) << "gone";
        QTest::newRow("nothing loaded") << false << "b" << int(Qt::Key_Right) << "b";
    }
    void stepsThroughTheLoadedAssets()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, shown);
        QFETCH(int, key);
        QFETCH(QString, after);
        m_scope = std::make_unique<AppScope>();
        m_window->setProperty("history", QVariant::fromValue(history()));
        for (const char *place : {"content", "detail"})
            for (ShortcutAction *action : item(place)->findChildren<ShortcutAction *>(QString(), Qt::FindDirectChildrenOnly))
                action->setProperty("scope", QVariant::fromValue(m_scope.get()));
        if (loaded)
            GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets({asset("a"), asset("b"), asset("c")}, 3);
        history()->pushDetailView(shown);
        const int entries = history()->count();
        QSignalSpy keysSeen(m_window.get(), SIGNAL(reachedChanged()));
        pressOn("detailItem", key);
        QCOMPARE(detailAsset(), after);
        QCOMPARE(history()->count(), entries); // the entry is replaced, never added
        QCOMPARE(keysSeen.size(), 0);          // consumed even when nothing moved
        // Back leaves the detail view in one step.
        pressOn("detailItem", Qt::Key_Escape);
        QCOMPARE(detailAsset(), QString());
    }

    void drivesTheDetailPlayer()
    {
        m_player.playing = false;
        m_player.position = 1'000'000;
        m_player.seeks.clear();
        pressOn("detailItem", Qt::Key_Space);
        QVERIFY(m_player.playing);
        pressOn("detailItem", Qt::Key_Space);
        QVERIFY(!m_player.playing);
        pressOn("detailItem", Qt::Key_Right, Qt::ShiftModifier);
        pressOn("detailItem", Qt::Key_Left, Qt::ShiftModifier);
        // Handed to the player as computed, before the start included.
        QCOMPARE(m_player.seeks, (QList<qint64>{6'000'000, -4'000'000}));
        // Space in a field of the detail view types a space.
        item("detailField")->setProperty("text", QString());
        pressOn("detailField", Qt::Key_Space);
        QVERIFY(!m_player.playing);
    }

    void searchKeyFocusesTheField()
    {
        pressOn("plain", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_window->activeFocusItem(), item("plain"));
        pressOn("plain", Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m_window->activeFocusItem(), item("field"));
    }

    void pasteInTheGrid()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        m_libraryPastes = 0;
        pressOn("gridItem", Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_libraryPastes, 1);
        // A field in the grid keeps its paste: the key never reaches the library's.
        item("gridField")->setProperty("text", QStringLiteral("abc"));
        pressOn("gridField", Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_libraryPastes, 1);
        QCOMPARE(item("gridField")->property("text").toString(), QStringLiteral("abcxyz"));
        // Asked directly while a field has the focus (an override of the field's own paste),
        // the action pastes into the field.
        item("grid")->findChild<LibraryPasteAction *>()->invoke(PasteTextIntent{});
        QCOMPARE(item("gridField")->property("text").toString(), QStringLiteral("abcxyzxyz"));
        QCOMPARE(m_libraryPastes, 1);
    }
};

QTEST_MAIN(ShortcutActionsTest)
#include "shortcut_actions_test.moc"
