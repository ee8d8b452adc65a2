// The engine's event feed on the client: a burst of imports refreshes the views once, with
// every asset id of the burst, and only the open library's imports count.
#include "core/library/engine_events.h"

#include <QSignalSpy>
#include <QTest>

namespace {
EngineEvent imported(const QString &assetId, const QString &libraryId)
{
    return EngineEvent::AssetImported(libraryId, assetId, "/p/" + assetId);
}
} // namespace

class EngineEventsTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstOfImportsRefreshesOnceWithEveryId()
    {
        QList<QStringList> bursts;
        QStringList each;
        EngineEventDispatcher::Handlers h;
        h.currentLibraryId = [] { return QStringLiteral("lib-1"); };
        h.assetImported = [&](const QString &id) { each << id; };
        h.assetsImported = [&](const QStringList &ids) { bursts << ids; };
        EngineEventDispatcher dispatcher(h);
        QSignalSpy spy(&dispatcher, &EngineEventDispatcher::assetsImported);

        QStringList expected;
        for (int i = 0; i < 100; ++i) {
            const QString id = QStringLiteral("a%1").arg(i);
            expected << id;
            dispatcher.dispatch(imported(id, i % 2 ? QStringLiteral(" LIB-1 ") : QStringLiteral("lib-1")));
            if (i == 50)
                dispatcher.dispatch(imported(QStringLiteral("elsewhere"), QStringLiteral("lib-2")));
        }
        QCOMPARE(each, expected); // each asset is seen at once
        QVERIFY(bursts.isEmpty());
        QTRY_COMPARE(bursts.size(), 1);
        QCOMPARE(bursts.first(), expected);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toStringList(), expected);

        // The next burst starts empty.
        dispatcher.dispatch(imported(QStringLiteral("b0"), QStringLiteral("lib-1")));
        QTRY_COMPARE(bursts.size(), 2);
        QCOMPARE(bursts.last(), QStringList{QStringLiteral("b0")});
        QCOMPARE(spy.size(), 2);
    }
};

QTEST_GUILESS_MAIN(EngineEventsTest)
#include "engine_events_test.moc"
