// The graph screen over the real engine on a temporary library: a seeded neighbourhood walked
// through the loopback API (boxes at their slots, the inspector's rows), the inspector's attach,
// another role and detach (one walk each, boxes keeping their slots), a library switch while
// the screen is open, and the pictures of each state with QUONTA_SHOT_DIR.
#include "../asset_grid_frame/grid_window.h"
#include "api/api_server.h"
#include "api/init.h"
#include "localization/localization.h"
#include "features/asset_graph/asset_graph_view_state.h"
#include "features/asset_picker/asset_picker_controller.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QSignalSpy>

Q_IMPORT_QML_PLUGIN(Quonta_AssetGraphPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetRelationshipsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetPickerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)

namespace {
constexpr int kWait = 20000;
}

class GraphViewEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    QStringList m_ids; // root, a, b, c, d
    QString m_baseUrl;
    std::unique_ptr<DialogHost> m_dialogs;
    QString m_pick;      // the asset the picker picks; empty: dismissed
    QString m_role;      // the role the role dialog answers; empty: dismissed
    QStringList m_asked; // dialog types, in order
    QQuickItem *m_view = nullptr;

    std::unique_ptr<CanonicalRelationshipRepository> repository()
    {
        return std::make_unique<CanonicalRelationshipRepository>(m_baseUrl, api::getCurrentLibraryId());
    }
    AssetGraphViewState *state() const { return m_view ? m_view->property("state").value<AssetGraphViewState *>() : nullptr; }
    bool settled() const { return state() && state()->started() && !state()->busy(); }
    QPointF slotOf(const QString &id) const
    {
        for (const GraphBox &box : state()->boxes())
            if (box.assetId == id)
                return {box.x, box.y};
        return {-1, -1};
    }
    void showGraph(const QString &assetId)
    {
        m_window.stage.clear();
        m_view = m_window.stage.place("import Quonta.AssetGraph\nAssetGraphView { anchors.fill: parent }");
        QVERIFY(m_view);
        m_view->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        m_view->setProperty("scope", QVariant::fromValue(m_window.scope.get()));
        m_view->setProperty("assetId", assetId);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
    }
    void shoot(const QString &name)
    {
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            m_window.stage.shoot(QStringLiteral("graph-%1-%2").arg(name, QLatin1String(language)));
        }
        m_window.stage.ui().localization()->apply(QStringLiteral("en"));
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Graph"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QList<std::pair<QString, QImage>> pictures;
        for (const char *name : {"root", "alpha", "beta", "gamma", "delta"}) {
            image.fill(QColor::fromHsv(int(pictures.size()) * 60, 160, 200));
            pictures.append({QStringLiteral("graph/%1.png").arg(QLatin1String(name)), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 5);
        QVERIFY(m_window.open(QSize(1100, 760)));
        const quint16 port = quonta::waitFor(api::startApiServer());
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(port);
        m_baseUrl = RuntimeScope::of(*m_window.scope).localServerStateProvider()->baseUrlText();
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = [this]() -> QQuickItem * { return m_window.stage.stage(); },
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                m_asked.append(type);
                if (type == QLatin1String("GraphRoleDialog"))
                    return m_role.isEmpty() ? QVariant() : QVariant(m_role);
                if (type == QLatin1String("AssetPickerDialog")) {
                    auto *controller = properties.value(QStringLiteral("controller")).value<AssetPickerController *>();
                    if (!controller || m_pick.isEmpty())
                        return QVariant();
                    if (!QTest::qWaitFor([controller] { return controller->body() != AssetPickerController::Body::Loading; }, kWait))
                        return QVariant();
                    for (int i = 0; i < controller->count(); ++i)
                        if (controller->assetAt(i).id() == m_pick) {
                            controller->tap(i);
                            return QVariant(true);
                        }
                    return QVariant();
                }
                return QVariant();
            },
            .preferences = {}});
        // root → alpha (a version), alpha → beta (a clip), root — gamma (a reference).
        auto repo = repository();
        quonta::waitFor(repo->attach(m_ids[0], m_ids[1], QStringLiteral("child"), QStringLiteral("version")));
        quonta::waitFor(repo->attach(m_ids[1], m_ids[2], QStringLiteral("child"), QStringLiteral("clip")));
        quonta::waitFor(repo->attach(m_ids[0], m_ids[3], QStringLiteral("related"), QStringLiteral("reference")));
    }

    void cleanupTestCase()
    {
        m_window.stage.clear();
        m_window.close();
    }

    // The seeded graph: four boxes in id order at their slots, three lines, bounded (beta lies
    // two hops out), the root selected with its two relations listed parent first.
    void walksTheSeededGraph()
    {
        showGraph(m_ids[0]);
        QCOMPARE(state()->assetCount(), 4);
        QCOMPARE(state()->relationCount(), 3);
        QVERIFY(state()->truncated());
        QCOMPARE(state()->edges().size(), 3);
        QStringList sorted = m_ids.mid(0, 4);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < sorted.size(); ++i)
            QCOMPARE(slotOf(sorted[i]), GraphGeometry::slot(i));
        QCOMPARE(state()->selectedAssetId(), m_ids[0]);
        const QList<InspectorRelationRow> rows = state()->inspectorRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].text, QStringLiteral("Child · Version · alpha.png"));
        QCOMPARE(rows[1].text, QStringLiteral("Peer · Reference · gamma.png"));
        // Another box pressed: the inspector follows it.
        state()->select(m_ids[2]);
        QCOMPARE(state()->inspectorRows().size(), 1);
        QCOMPARE(state()->inspectorRows()[0].text, QStringLiteral("Parent · Clip · alpha.png"));
        state()->select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_view, QStringLiteral("graphBox_") + m_ids[0]), kWait);
        QVERIFY(childNamed(m_view, QStringLiteral("relationshipInspector"))->isVisible());
        shoot(QStringLiteral("counts-truncated"));
    }

    // Attach, another role and detach from the inspector: one walk each, the boxes already
    // there keep their slots, the new asset takes the next one.
    void editsFromTheInspector()
    {
        showGraph(m_ids[0]);
        const QPointF alphaSlot = slotOf(m_ids[1]);
        QSignalSpy walks(state(), &AssetGraphViewState::loadingChanged);
        m_pick = m_ids[4];
        m_role = QStringLiteral("output");
        state()->attach(QStringLiteral("child"));
        QTRY_COMPARE_WITH_TIMEOUT(state()->relationCount(), 4, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
        QCOMPARE(walks.count(), 2); // one walk: on, then off
        QCOMPARE(m_asked.mid(m_asked.size() - 2), (QStringList{"AssetPickerDialog", "GraphRoleDialog"}));
        QCOMPARE(slotOf(m_ids[1]), alphaSlot);
        QCOMPARE(slotOf(m_ids[4]), GraphGeometry::slot(4));
        auto repo = repository();
        const QList<AssetRelation> made = quonta::waitFor(repo->relationships(m_ids[4]));
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].sourceAssetId, m_ids[0]);
        QCOMPARE(made[0].role, std::optional<QString>(QStringLiteral("output")));

        // Another role: the type stays.
        walks.clear();
        m_role = QStringLiteral("clip");
        QString relationId;
        for (const InspectorRelationRow &row : state()->inspectorRows())
            if (row.text.endsWith(QStringLiteral("delta.png")))
                relationId = row.relationId;
        QVERIFY(!relationId.isEmpty());
        state()->editRole(relationId);
        QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(repo->relationships(m_ids[4]))[0].role == std::optional<QString>(QStringLiteral("clip")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
        QCOMPARE(walks.count(), 2);

        // Detach, without a question: the asset leaves the walk.
        walks.clear();
        state()->detach(relationId);
        QTRY_COMPARE_WITH_TIMEOUT(state()->relationCount(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
        QCOMPARE(walks.count(), 2);
        QVERIFY(quonta::waitFor(repo->relationships(m_ids[4])).isEmpty());
        QCOMPARE(slotOf(m_ids[1]), alphaSlot);
        // A dismissed role dialog sends nothing.
        m_role.clear();
        const int before = state()->relationCount();
        state()->attach(QStringLiteral("peer"));
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.last(), QStringLiteral("GraphRoleDialog"), kWait);
        QCOMPARE(state()->relationCount(), before);
        QVERIFY(!state()->busy());
    }

    // An asset without links: one box, no relations, the empty-relations line.
    void anAssetWithoutRelations()
    {
        showGraph(m_ids[4]);
        QCOMPARE(state()->assetCount(), 1);
        QCOMPARE(state()->relationCount(), 0);
        QVERIFY(state()->showNoRelations());
        QCOMPARE(slotOf(m_ids[4]), QPointF(90, 90));
        QCOMPARE(state()->selectedAssetId(), m_ids[4]);
        shoot(QStringLiteral("no-relations"));
    }

    // A library switch while the screen is open: the old repository is closed, a new
    // controller walks the same id through the new library's repository (where it is unknown).
    void aLibrarySwitchReplacesTheController()
    {
        showGraph(m_ids[0]);
        const auto before = state()->controller();
        m_libraries.openNext(QStringLiteral("Other"));
        m_window.scope->resetForLibrarySwitch();
        QTRY_VERIFY_WITH_TIMEOUT(state()->controller() != before, kWait);
        QVERIFY(before->disposed());
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
        QCOMPARE(state()->assetCount(), 0);
        QCOMPARE(state()->unavailableCount(), 1);
        QVERIFY(!state()->showNoRelations());
        shoot(QStringLiteral("read-failed"));
    }
};

QTEST_MAIN(GraphViewEngineTest)
#include "graph_view_engine_test.moc"
