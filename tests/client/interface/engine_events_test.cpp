// The engine's event feed on the client: a burst of imports refreshes the views once, with
// every asset id of the burst, and only the open library's imports count; the open library's
// id is asked for once, not per event, and again only after the library changed.
#include "core/library/engine_events.h"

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

        // The next burst starts empty.
        dispatcher.dispatch(imported(QStringLiteral("b0"), QStringLiteral("lib-1")));
        QTRY_COMPARE(bursts.size(), 2);
        QCOMPARE(bursts.last(), QStringList{QStringLiteral("b0")});
    }

    void theOpenLibrarysIdIsAskedOnceAndAgainAfterAChange()
    {
        QStringList answers{QString(), QStringLiteral("lib-1"), QStringLiteral("lib-2")};
        int asks = 0;
        int seen = 0;
        EngineEventDispatcher::Handlers h;
        h.currentLibraryId = [&] { return answers.value(asks++); };
        h.assetImported = [&](const QString &) { ++seen; };
        EngineEventDispatcher dispatcher(h);

        // No library open yet: nothing is kept, so the next event asks again.
        dispatcher.dispatch(imported(QStringLiteral("a"), QStringLiteral("lib-1")));
        QCOMPARE(seen, 0);
        for (int i = 0; i < 1000; ++i)
            dispatcher.dispatch(imported(QStringLiteral("b%1").arg(i), QStringLiteral("lib-1")));
        QCOMPARE(seen, 1000);
        QCOMPARE(asks, 2);

        dispatcher.libraryChanged();
        dispatcher.dispatch(imported(QStringLiteral("c"), QStringLiteral("lib-1")));
        dispatcher.dispatch(imported(QStringLiteral("d"), QStringLiteral("lib-2")));
        QCOMPARE(seen, 1001);
        QCOMPARE(asks, 3);
    }

    // A rule's notification or navigation reaches the window of its library only.
    void uiSignalsOfAnotherLibraryAreIgnored()
    {
        QStringList heard;
        EngineEventDispatcher::Handlers h;
        h.currentLibraryId = [] { return QStringLiteral("lib-1"); };
        h.uiSignal = [&](const EngineEvent_Ui_signal &e) { heard << e.message; };
        EngineEventDispatcher dispatcher(h);
        dispatcher.dispatch(EngineEvent::ui_signal(QStringLiteral("lib-2"), QStringLiteral("showNotification"),
                                                   QStringLiteral("elsewhere"), {}, QStringLiteral("a"), {}));
        dispatcher.dispatch(EngineEvent::ui_signal(QStringLiteral("lib-1"), QStringLiteral("showNotification"),
                                                   QStringLiteral("tagged"), {}, QStringLiteral("a"), {}));
        QCOMPARE(heard, QStringList{QStringLiteral("tagged")});
    }
};

QTEST_GUILESS_MAIN(EngineEventsTest)
#include "engine_events_test.moc"
