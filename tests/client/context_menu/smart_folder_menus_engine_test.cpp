// A smart folder's menu against the real engine on temporary libraries: its rows (the pin row
// by the pinned state), and what they do: pin and unpin, rename (an empty or
// unchanged name stores nothing), a colour kept with the icon, new folders and editing in the
// window's editor, and delete only on confirmation, the grid leaving a deleted folder it showed.
// The menu's and the dialogs' answers come from the window's dialogs.
#include "api/smart_folders.h"
#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "features/icon_picker/icon_picker_controller.h"
#include "smart_folder_hud.h"
#include "smart_folder_menus.h"
#include "smart_folders_store.h"
#include "scripted_menu_dialogs.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Drives a smart folder's menu with no window and checks what its picks leave behind. A case
// stores folders through the api, loads the list with listOf(), builds the menus with menusFor()
// and picks a row with run(), while the base class's responder plays the user: m_picks answers the
// menu, m_answer the dialogs behind it. Both must be set before the menu opens. Results are then
// read back from storage through stored() and from the providers of the same AppScope, polling for
// up to kWait milliseconds where they may settle late.
constexpr int kWait = 20000;

// Flattens the rows depth first, a parent before its children, so `export_submenu` is followed by
// `export_disk` and `export_pack`. A row without an id adds an empty string, which would show up
// in the comparison.
QStringList idsOf(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        ids.append(map.value(QStringLiteral("id")).toString());
        ids.append(idsOf(map.value(QStringLiteral("children")).toList()));
    }
    return ids;
}

// Looks at the top level alone: a row inside a submenu gives an empty string, the same as an id
// that is not there.
QString labelOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("id")).toString() == id)
            return row.toMap().value(QStringLiteral("label")).toString();
    return {};
}

SmartFolderRule rule(FieldType f, Operator o, const QString &v)
{
    return {Conjunction::and_, f, o, v};
}

} // namespace

// The cases share the base class's dialog host and snack bar, but have their own library, scope
// and menus. They declare `scope` before `menus`, so the menus, which are given a plain pointer to
// it, are destroyed first.
class SmartFolderMenusEngineTest : public ScriptedMenuTest {
    Q_OBJECT

    std::unique_ptr<SmartFolderMenus> menusFor(AppScope &scope)
    {
        auto menus = std::make_unique<SmartFolderMenus>();
        menus->setScope(&scope);
        menus->setDialogs(m_dialogs.get());
        menus->setToasts(m_toasts.get());
        return menus;
    }
    static QList<SmartFolder> listOf(AppScope &scope)
    {
        // Goes through the scope's provider instead of the api, so a case can tell that a change
        // reached the app's list as well as storage.
        SmartFolders *list = SmartFoldersStore::of(scope).smartFoldersProvider();
        list->read();
        return quonta::waitFor(list->future());
    }
    static std::optional<SmartFolder> stored(const QString &id)
    {
        // Asks the api anew at each call, past the scope's list. No match gives nullopt, which is
        // how the delete case sees that a folder is gone.
        for (const SmartFolder &f : quonta::waitFor(api::getAllSmartFolders()))
            if (f.id == id)
                return f;
        return std::nullopt;
    }
    // A picked row run to its end.
    void run(SmartFolderMenus &menus, const QString &id, const QString &row, bool pinned = false)
    {
        // Replaces whatever picks were left. The responder takes the row off the list as it
        // answers, so a second menu opened in the same run would find no pick and be dismissed.
        m_picks = {row};
        quonta::waitFor(menus.smartFolderMenu(id, QPointF(10, 10), pinned));
    }

private slots:
    void initTestCase()
    {
        startScripted();
    }

    void init()
    {
        // Runs before a case's body, so folders stored by an earlier case do not appear: the
        // delete case relies on this when it expects an empty list at its end.
        clearScript();
        m_libraries.openNext(QStringLiteral("SmartMenu"));
    }

    void theRowsFollowThePin()
    {
        AppScope scope;
        const SmartFolder folder{.id = QStringLiteral("s1"), .name = QStringLiteral("Best"),
                                 .query = {{rule(FieldType::rating, Operator::gte, QStringLiteral("3"))}}, .createdAt = 1};
        quonta::waitFor(api::createSmartFolder(folder));
        listOf(scope);
        auto menus = menusFor(scope);

        // No pick is scripted, so the menu is dismissed; the responder has kept its properties in
        // `m_menus` by then.
        quonta::waitFor(menus->smartFolderMenu(folder.id, QPointF(10, 10), false));
        QVariantList rows = m_menus.value(0).value(QStringLiteral("items")).toList();
        // The sort rows and the copy to disk wait for what they need.
        QCOMPARE(idsOf(rows), (QStringList{"new_smart_folder", "new_subfolder", "edit_smart_folder", "rename", "toggle_pin",
                                           "export_submenu", "export_disk", "export_pack", "change_icon", "change_color", "delete"}));
        QCOMPARE(labelOf(rows, QStringLiteral("toggle_pin")), QStringLiteral("Pin Smart Folder"));
        QCOMPARE(labelOf(rows, QStringLiteral("delete")), QStringLiteral("Remove Smart Folder"));

        PinnedSmartFoldersController *pins = SmartFoldersStore::of(scope).pinnedSmartFoldersProvider();
        run(*menus, folder.id, QStringLiteral("toggle_pin"));
        QTRY_COMPARE_WITH_TIMEOUT(pins->state(), QStringList{folder.id}, kWait);
        // Two menus are kept by now, the dismissed one and the one that pinned. Clearing them
        // makes index 0 the menu opened next.
        m_menus.clear();
        run(*menus, folder.id, QStringLiteral("toggle_pin"), true);
        rows = m_menus.value(0).value(QStringLiteral("items")).toList();
        QCOMPARE(labelOf(rows, QStringLiteral("toggle_pin")), QStringLiteral("Unpin Smart Folder"));
        QTRY_VERIFY_WITH_TIMEOUT(pins->state().isEmpty(), kWait);
    }

    void renameAndRestyleStoreAChangedCopy()
    {
        AppScope scope;
        // The icon and colour are set so that a rename which dropped them would be noticed. The
        // colour is ARGB: alpha FF, red 11, green 22, blue 33.
        const SmartFolder folder{.id = QStringLiteral("s2"), .name = QStringLiteral("Old"),
                                 .query = {{rule(FieldType::filename, Operator::contains, QStringLiteral("img"))}},
                                 .icon = QStringLiteral("material:star"), .color = qint64(0xFF112233), .createdAt = 7};
        quonta::waitFor(api::createSmartFolder(folder));
        listOf(scope);
        auto menus = menusFor(scope);

        // An empty text, the same name and a cancel store nothing.
        for (const QVariant &answer : {QVariant(QString()), QVariant(QStringLiteral("Old")), QVariant()}) {
            // `answer` is captured by value, as the lambda stays in `m_answer` beyond the loop
            // variable's turn. It is handed out just for an input dialog prefilled with the
            // current name; an invalid QVariant counts as a dismissal.
            m_answer = [answer](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type != QLatin1String("GlassInputDialog") || properties.value(QStringLiteral("initialValue")) != QStringLiteral("Old"))
                    return QVariant();
                return answer;
            };
            run(*menus, folder.id, QStringLiteral("rename"));
            QVERIFY(deepEquals(*stored(folder.id), folder));
        }
        m_answer = [](const QString &, const QVariantMap &) -> std::optional<QVariant> { return QVariant(QStringLiteral("New")); };
        run(*menus, folder.id, QStringLiteral("rename"));
        // The expected folder is the original with another name, so its rules, icon, colour and
        // creation time are compared along with it.
        SmartFolder renamed = folder;
        renamed.name = QStringLiteral("New");
        QVERIFY(deepEquals(*stored(folder.id), renamed));
        QCOMPARE(listOf(scope).value(0).name, QStringLiteral("New"));
        QCOMPARE(m_asked.last(), QStringLiteral("GlassInputDialog"));

        // A cancelled picker changes nothing; a colour alone keeps the icon.
        m_answer = [](const QString &, const QVariantMap &) -> std::optional<QVariant> { return QVariant(); };
        run(*menus, folder.id, QStringLiteral("change_color"));
        QVERIFY(deepEquals(*stored(folder.id), renamed));
        // The picked colour travels through the controller passed in the properties, not through
        // the answer: `true` merely confirms. No icon is set on it, so the stored one has to
        // survive.
        m_answer = [](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type != QLatin1String("IconPickerDialog"))
                return QVariant();
            properties.value(QStringLiteral("controller")).value<IconPickerController *>()->setColor(QColor(0xFF, 0, 0));
            return QVariant(true);
        };
        run(*menus, folder.id, QStringLiteral("change_color"));
        const SmartFolder restyled = *stored(folder.id);
        // QColor(0xFF, 0, 0) is opaque by default, so its ARGB value is 0xFFFF0000. As a qint64
        // that is the positive 4294901760, where a 32-bit int would turn negative.
        QCOMPARE(restyled.color, std::optional<qint64>(qint64(0xFFFF0000)));
        QCOMPARE(restyled.icon, folder.icon);
        QCOMPARE(restyled.createdAt, folder.createdAt);
        QVERIFY(deepEquals(restyled.query, folder.query));
    }

    void newAndEditOpenTheEditor()
    {
        AppScope scope;
        const SmartFolder folder{.id = QStringLiteral("s3"), .name = QStringLiteral("Trips"),
                                 .query = {{rule(FieldType::tag, Operator::listAny, QStringLiteral(R"(["Summer"])"))}}, .createdAt = 3};
        quonta::waitFor(api::createSmartFolder(folder));
        listOf(scope);
        auto menus = menusFor(scope);
        // One editor serves the three rows tried here, so it is closed after each; left open,
        // `isOpen()` would hold before the next row had done anything.
        SmartFolderHud *hud = SmartFoldersStore::of(scope).smartFolderHudProvider();

        run(*menus, folder.id, QStringLiteral("new_subfolder"));
        QTRY_VERIFY_WITH_TIMEOUT(hud->isOpen(), kWait);
        QCOMPARE(hud->state().parentFolder->id, folder.id);
        QCOMPARE(hud->title(), QStringLiteral("Trips Subfolder"));
        hud->close();
        run(*menus, folder.id, QStringLiteral("new_smart_folder"));
        QTRY_VERIFY_WITH_TIMEOUT(hud->isOpen(), kWait);
        // Opened from the same folder's menu, yet the new folder gets no parent: that sets this
        // row apart from `new_subfolder`.
        QVERIFY(!hud->state().parentFolder);
        hud->close();
        run(*menus, folder.id, QStringLiteral("edit_smart_folder"));
        QVERIFY(hud->isEditing());
        QCOMPARE(hud->state().rules, folder.query.rules);
        hud->close();
    }

    void deleteOnlyOnConfirmationAndTheGridLeavesIt()
    {
        AppScope scope;
        const SmartFolder shown{.id = QStringLiteral("a"), .name = QStringLiteral("Shown"),
                                .query = {{rule(FieldType::rating, Operator::gte, QStringLiteral("1"))}}, .createdAt = 1};
        const SmartFolder other{.id = QStringLiteral("b"), .name = QStringLiteral("Other"),
                                .query = {{rule(FieldType::rating, Operator::gte, QStringLiteral("2"))}}, .createdAt = 2};
        quonta::waitFor(api::createSmartFolder(shown));
        quonta::waitFor(api::createSmartFolder(other));
        listOf(scope);
        auto menus = menusFor(scope);
        ActiveSmartFolder *active = SmartFoldersScope::of(scope).activeSmartFolderProvider();
        NavigationScope &navigation = NavigationScope::of(scope);
        navigation.filterProvider()->showFavorites();
        active->setState(shown);

        QVariantMap asked;
        // Keeps the properties of the last dialog for the checks below. The lambda refers to the
        // local `asked`, so it must not be called after the case ends; the next assignment to
        // `m_answer` replaces it.
        m_answer = [&asked](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            asked = properties;
            return type == QLatin1String("GlassConfirmationDialog") ? QVariant(false) : QVariant();
        };
        run(*menus, shown.id, QStringLiteral("delete"));
        QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Remove Smart Folder"));
        QCOMPARE(asked.value(QStringLiteral("message")).toString(), QStringLiteral("Shown"));
        QVERIFY(stored(shown.id));

        m_answer = [](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            return type == QLatin1String("GlassConfirmationDialog") ? QVariant(true) : QVariant();
        };
        // Not the one shown: the grid and the history stay.
        const int entries = navigation.filterHistoryProvider()->count();
        run(*menus, other.id, QStringLiteral("delete"));
        QVERIFY(!stored(other.id));
        QCOMPARE(active->state()->id, shown.id);
        QCOMPARE(navigation.filterHistoryProvider()->count(), entries);
        // The one shown: the grid steps back from it.
        const int at = navigation.filterHistoryProvider()->currentIndex();
        run(*menus, shown.id, QStringLiteral("delete"));
        QVERIFY(!stored(shown.id));
        QVERIFY(!active->state());
        // From index 1 the step back leads to 0; from index 0 there is nowhere to go and the index
        // stays.
        QCOMPARE(navigation.filterHistoryProvider()->currentIndex(), at > 0 ? at - 1 : at);
        QCOMPARE(listOf(scope).size(), 0);
    }

    // Exporting a smart folder that matches nothing says so, instead of doing nothing: the user
    // never believes an export was written.
    void aSmartFolderExportThatWritesNothingSaysWhy()
    {
        AppScope scope;
        const SmartFolder empty{.id = QStringLiteral("e"), .name = QStringLiteral("Nothing"),
                                .query = {{rule(FieldType::rating, Operator::gte, QStringLiteral("5"))}}, .createdAt = 1};
        quonta::waitFor(api::createSmartFolder(empty));
        listOf(scope);
        auto menus = menusFor(scope);
        // The snack bar is shared by the cases, but the spy counts from here on, so toasts of
        // earlier cases stay out of the count.
        QSignalSpy shown(m_toasts.get(), &QuontaSnackBar::shown);
        bool askedForFile = false;
        m_answer = [&askedForFile](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            // Latches: once a save dialog was asked for, a later dialog of another type cannot
            // reset it.
            askedForFile = askedForFile || type == QLatin1String("SaveFileDialog");
            return QVariant();
        };
        run(*menus, empty.id, QStringLiteral("export_pack"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kWait);
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("No asset matches this smart folder, so there is nothing to export."));
        QVERIFY(!askedForFile);
    }
};

QTEST_MAIN(SmartFolderMenusEngineTest)
#include "smart_folder_menus_engine_test.moc"
