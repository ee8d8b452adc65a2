// The grid's card views in a real offscreen window: the hover frame, the cards and the states,
// each photographed under /tmp/widget-shots.
#include "widgets/offscreen_stage.h"
#include "core/providers/app_scope.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)

class CardViewsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    std::unique_ptr<AppScope> m_scope;

    QQuickItem *place(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.AssetGrid\n" + qml);
        if (item && item->property("scope").isValid())
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }

private slots:
    void initTestCase()
    {
        m_scope = std::make_unique<AppScope>();
        QVERIFY(m_stage.open(QSize(720, 420)));
    }
    void cleanup() { m_stage.clear(); }
    void cleanupTestCase() { m_scope.reset(); }

    void hoverLiftsAndOutlinesOneCard()
    {
        QQuickItem *row = place(
            "Row { x: 40; y: 60; spacing: 40\n"
            "  property alias scope: a.scope\n"
            "  HoverableAssetCard { id: a; objectName: \"a\"; width: 180; height: 220; assetId: \"a\"\n"
            "    Rectangle { anchors.fill: parent; color: \"#3b6ea5\" } }\n"
            "  HoverableAssetCard { id: b; objectName: \"b\"; width: 180; height: 220; assetId: \"b\"; scope: a.scope; isSelected: true\n"
            "    Rectangle { anchors.fill: parent; color: \"#a5763b\" } }\n"
            "  HoverableAssetCard { id: c; objectName: \"c\"; width: 180; height: 220; assetId: \"c\"; scope: a.scope\n"
            "    showColorShadow: true; dominantColor: \"#e0457b\"\n"
            "    Rectangle { anchors.fill: parent; color: \"#5a3ba5\" } } }");
        QVERIFY(row);
        QQuickItem *a = childNamed(row, QStringLiteral("a"));
        QQuickItem *c = childNamed(row, QStringLiteral("c"));
        QTest::mouseMove(m_stage.window(), centreOf(a));
        QTRY_COMPARE_WITH_TIMEOUT(a->property("elevation").toReal(), 8.0, 2000);
        QQuickItem *glow = childNamed(a, QStringLiteral("hoverableCardGlow"));
        QVERIFY(glow && glow->isVisible());
        m_stage.shoot(QStringLiteral("hover-card-a"));
        // Moving to another card hands the lift over.
        QTest::mouseMove(m_stage.window(), centreOf(c));
        QTRY_COMPARE_WITH_TIMEOUT(c->property("elevation").toReal(), 8.0, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(a->property("elevation").toReal(), 0.0, 2000);
        QVERIFY(!glow->isVisible());
        m_stage.shoot(QStringLiteral("hover-card-colored"));
    }
};

QTEST_MAIN(CardViewsTest)
#include "card_views_test.moc"
