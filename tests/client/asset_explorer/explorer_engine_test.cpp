// The explorer's repository against the real engine on a temporary library: an asset and both
// relationship lists read at once, an unknown asset missing but its lists failing with the
// status, a trashed asset missing, and a closed repository or another library refusing.
#include "api/api_server.h"
#include "api/assets/write.h"
#include "api/init.h"
#include "bridge/wait_for.h"
#include "features/asset_explorer/explorer_repository.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "support/temporary_libraries.h"

#include <QTest>

// Runs the explorer's repository over HTTP against an engine started in this process. The setup
// slot opens a library, imports four pictures, starts the API server and links the first picture
// to two others; the tests then read through m_ids and m_baseUrl, which it leaves behind. Each
// test builds its own repository, bound to a library id, because that binding and its closing are
// part of what is checked.
class ExplorerEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    QStringList m_ids;
    QString m_baseUrl;

    void expectFailure(QCoro::Task<QList<ExplorerRelationship>> task, const QString &message)
    {
        // The exception surfaces when the task is waited for, so waitFor has to stand inside the
        // try. Only LoopbackFailure is caught; another exception type leaves this helper.
        try {
            quonta::waitFor(std::move(task));
            QFAIL("the read answered");
        } catch (const LoopbackFailure &e) {
            QCOMPARE(e.message(), message);
        }
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Explorer"));
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QList<std::pair<QString, QImage>> pictures;
        for (const char *name : {"anchor", "child", "peer", "binned"}) {
            // The hue is 80 times the pictures already listed: 0, 80, 160 and 240, so the four
            // differ in colour.
            image.fill(QColor::fromHsv(int(pictures.size()) * 80, 150, 190));
            pictures.append({QStringLiteral("explorer/%1.png").arg(QLatin1String(name)), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 4);
        const quint16 port = quonta::waitFor(api::startApiServer());
        m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        CanonicalRelationshipRepository links(m_baseUrl, api::getCurrentLibraryId());
        // The anchor is the source of this link and the target of the next, which gives it one
        // outgoing and one incoming relationship.
        quonta::waitFor(links.attach(m_ids[0], m_ids[1], QStringLiteral("child"), QStringLiteral("version")));
        quonta::waitFor(links.attach(m_ids[2], m_ids[0], QStringLiteral("related"), QStringLiteral("reference")));
    }

    void readsTheAnchorAndBothLists()
    {
        CanonicalExplorerRepository repo(m_baseUrl, api::getCurrentLibraryId());
        QCOMPARE(quonta::waitFor(repo.asset(m_ids[0]))->id, m_ids[0]);
        const QList<ExplorerRelationship> all = quonta::waitFor(repo.relationships(m_ids[0]));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].sourceAssetId, m_ids[2]); // incoming first
        QCOMPARE(all[1].targetAssetId, m_ids[1]);
        // The family view keeps the child and leaves out the peer, whose link is of type
        // "related".
        QCOMPARE(idsOf(explorerNeighbors(m_ids[0], ExplorerView::family, all)), QStringList{m_ids[1]});
        // Unknown: the asset is missing, its lists fail with the status.
        QVERIFY(!quonta::waitFor(repo.asset(QStringLiteral("no-such-asset"))));
        expectFailure(repo.relationships(QStringLiteral("no-such-asset")), QStringLiteral("Explorer read failed (404)"));
        // In the Trash: missing.
        quonta::waitFor(api::moveAssetsToTrash(QList<QString>{m_ids[3]}));
        // No link touches this fourth picture, so trashing it cannot disturb the anchor's two
        // relationships.
        QVERIFY(!quonta::waitFor(repo.asset(m_ids[3])));
    }

    void refusesOnceClosedOrBoundElsewhere()
    {
        CanonicalExplorerRepository closed(m_baseUrl, api::getCurrentLibraryId());
        closed.close();
        expectFailure(closed.relationships(m_ids[0]), QStringLiteral("Explorer library binding expired"));
        // The repository is open this time, but its library id is not the current one; the refusal
        // reads the same.
        CanonicalExplorerRepository elsewhere(m_baseUrl, QStringLiteral("another-library"));
        expectFailure(elsewhere.relationships(m_ids[0]), QStringLiteral("Explorer library binding expired"));
    }

private:
    static QStringList idsOf(const QList<ExplorerNeighbor> &neighbors)
    {
        QStringList ids;
        for (const ExplorerNeighbor &n : neighbors)
            ids.append(n.assetId);
        return ids;
    }
};

QTEST_GUILESS_MAIN(ExplorerEngineTest)
#include "explorer_engine_test.moc"
