// The rubber band's overlay with real mouse events over a scroll view: a drag over empty space
// draws the rectangle alone and reports the cards it touches, the pointer near the bottom edge
// scrolls the view, a press on a card draws nothing, and only a plain left click on empty space
// counts as a click beside the cards.
#include "features/asset_grid/layout/marquee_selection_area.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)

class MarqueeAreaTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    MarqueeSelectionArea *m_area = nullptr;
    QQuickItem *m_flick = nullptr;

    template<class T> T *get(const char *name) const { return m_window->property(name).value<T *>(); }

private slots:
    void init()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(MARQUEE_HARNESS)));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_area = get<MarqueeSelectionArea>("area");
        m_flick = get<QQuickItem>("flick");
        auto *registry = get<AssetItemRegistry>("registry");
        registry->registerItem(QStringLiteral("a"), get<QQuickItem>("first"));
        registry->registerItem(QStringLiteral("b"), get<QQuickItem>("second"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void dragSelectsAndScrollsNearTheEdge()
    {
        QSignalSpy selections(m_area, &MarqueeSelectionArea::selectionChanged);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(500, 50));
        QTest::mouseMove(m_window.get(), QPoint(250, 350));
        QVERIFY(m_area->active());
        QCOMPARE(m_area->selectionRect(), QRectF(QPointF(250, 50), QPointF(500, 350)));
        QCOMPARE(m_area->statusText(), QStringLiteral("Reg: 2 | Hit: 1 | 250x300"));
        QVERIFY(!selections.isEmpty());
        QCOMPARE(selections.last().at(0).toStringList(), QStringList{QStringLiteral("b")});

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/asset_grid_layout-pictures");
        QDir().mkpath(folder);
        const QImage picture = m_window->grabWindow();
        QVERIFY(picture.save(folder + QStringLiteral("/rubber_band.png")));
        // The tinted rectangle over empty space, and nothing written above it: the counts are
        // for the debug log, not for the user.
        const QColor inside = picture.pixelColor(260, 100);
        QVERIFY2(inside.blue() > inside.red() && inside != QColor(Qt::white), qPrintable(inside.name()));
        for (const QPoint above : {QPoint(252, 32), QPoint(270, 40), QPoint(300, 36)})
            QVERIFY2(picture.pixelColor(above).lightness() > 200, qPrintable(picture.pixelColor(above).name()));

        // Near the bottom edge the view scrolls and the rectangle keeps its start on the content.
        QTest::mouseMove(m_window.get(), QPoint(250, 590));
        QTRY_VERIFY_WITH_TIMEOUT(m_flick->property("contentY").toDouble() > 100, 3000);
        QVERIFY(m_area->selectionRect().top() < 50);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(250, 590));
        QVERIFY(!m_area->active());
    }

    void aPressOnACardDrawsNothing()
    {
        QSignalSpy selections(m_area, &MarqueeSelectionArea::selectionChanged);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(m_window.get(), QPoint(400, 400));
        QVERIFY(!m_area->active());
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(400, 400));
        QVERIFY(selections.isEmpty());
    }

    void clicksBesideTheCards_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("tapped");
        QTest::newRow("left click on empty space") << QPoint(600, 200) << QPoint(600, 200) << int(Qt::LeftButton) << true;
        QTest::newRow("a small slip is still a click") << QPoint(600, 200) << QPoint(602, 201) << int(Qt::LeftButton) << true;
        QTest::newRow("on a card") << QPoint(50, 50) << QPoint(50, 50) << int(Qt::LeftButton) << false;
        QTest::newRow("a drag draws instead") << QPoint(600, 200) << QPoint(500, 300) << int(Qt::LeftButton) << false;
        QTest::newRow("right click") << QPoint(600, 200) << QPoint(600, 200) << int(Qt::RightButton) << false;
        QTest::newRow("on the scroll bar's strip") << QPoint(790, 200) << QPoint(790, 200) << int(Qt::LeftButton) << false;
    }
    void clicksBesideTheCards()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, button);
        QFETCH(bool, tapped);
        QSignalSpy taps(m_area, &MarqueeSelectionArea::backgroundTapped);
        QTest::mousePress(m_window.get(), Qt::MouseButton(button), {}, press);
        QTest::mouseMove(m_window.get(), release);
        QTest::mouseRelease(m_window.get(), Qt::MouseButton(button), {}, release);
        QCOMPARE(taps.count(), tapped ? 1 : 0);
    }
};

QTEST_MAIN(MarqueeAreaTest)
#include "marquee_area_test.moc"
