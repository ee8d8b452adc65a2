// A tag's menu against the real engine on a temporary library: the rows it holds (the Super Tag
// submenu marking the groups that hold the tag), finding the tag's assets, starring with Undo,
// joining and leaving a tag group, and a deletion that happens only after an explicit
// confirmation. The menu's and the confirmation's answers come from the window's dialogs.
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "support/temporary_libraries.h"
#include "tag_menus.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QSignalSpy>
#include <QTest>

namespace {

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

std::optional<Tag> tagOf(const QString &id) { return quonta::waitFor(api::getTagDetails(id)); }

} // namespace

class TagMenusEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    QStringList m_picks;
    QList<QVariantMap> m_menus;
    QVariant m_confirm;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<TagMenus> m_tagMenus;
    QString m_tag;
    TagGroup m_people;
    TagGroup m_places;

    QStringList pick(const QString &id)
    {
        m_picks = {id};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagMenu(m_tag, QPointF(20, 20)));
        return idsOf(m_menus.value(0).value(QStringLiteral("items")).toList());
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Tags"));
        m_people = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")}));
        m_places = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Places")}));
        Tag tag;
        tag.name = QStringLiteral("Alice");
        m_tag = quonta::waitFor(api::createTagWithRelationships({.groupIds = {m_people.id}, .parentIds = {}, .tag = tag}));
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type == QLatin1String("QuontaContextMenu")) {
                    m_menus.append(properties);
                    return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
                }
                if (type == QLatin1String("GlassConfirmationDialog"))
                    return m_confirm;
                return QVariant();
            },
            .preferences = {}});
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
        m_scope = std::make_unique<AppScope>();
        m_tagMenus = std::make_unique<TagMenus>();
        m_tagMenus->setScope(m_scope.get());
        m_tagMenus->setDialogs(m_dialogs.get());
        m_tagMenus->setToasts(m_toasts.get());
    }

    void theMenuMarksTheGroupsHoldingTheTag()
    {
        const QStringList ids = pick(QString());
        QCOMPARE(ids, (QStringList{"filter_tag", "edit_tag", "toggle_star", "super_tag_toggle_submenu", "remove_from_tag_group:" + m_people.id,
                                   "add_to_tag_group:" + m_places.id, "delete_tag"}));
        pick(QStringLiteral("filter_tag"));
        QCOMPARE(NavigationScope::of(*m_scope).filterProvider()->state(), AssetFilter::byTagId(m_tag));
    }

    void starringTellsAndUndoes()
    {
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        pick(QStringLiteral("toggle_star"));
        QVERIFY(tagOf(m_tag)->isStarred);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tag starred"));
        // The toast's Undo takes the star off again.
        QVERIFY(m_toasts->lastAction());
        m_toasts->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(!tagOf(m_tag)->isStarred, 10000);
    }

    void joiningAndLeavingAGroup()
    {
        pick(QStringLiteral("add_to_tag_group:") + m_places.id);
        QVERIFY(tagOf(m_tag)->groupIds.contains(m_places.id));
        pick(QStringLiteral("remove_from_tag_group:") + m_people.id);
        QCOMPARE(tagOf(m_tag)->groupIds, QStringList{m_places.id});
        // The next menu reads the groups again.
        QTRY_VERIFY_WITH_TIMEOUT(pick(QString()).contains(QStringLiteral("add_to_tag_group:") + m_people.id), 10000);
    }

    void deletionOnlyOnAnExplicitConfirmation()
    {
        m_confirm = QVariant(); // dismissed
        pick(QStringLiteral("delete_tag"));
        QVERIFY(tagOf(m_tag));
        m_confirm = false;
        pick(QStringLiteral("delete_tag"));
        QVERIFY(tagOf(m_tag));
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_confirm = true;
        pick(QStringLiteral("delete_tag"));
        QVERIFY(!tagOf(m_tag));
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tag \"Alice\" deleted"));
    }
};

QTEST_MAIN(TagMenusEngineTest)
#include "tag_menus_engine_test.moc"
