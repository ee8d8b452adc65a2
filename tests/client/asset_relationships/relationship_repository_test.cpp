// The relationship repository against a scripted loopback server: the read cap (exactly
// 4 MiB read, one byte more refused), writes that do not confirm success, refusals read from
// "message" or the whole reply, an answer that is no JSON, a list on the wrong side, and a
// library switch while a body arrives. The provider-free parts only: the engine's own id and
// headers are the test's.
#include "bridge/wait_for.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "support/loopback_stub.h"

#include <QTest>
#include <QTimer>

namespace {

using quonta_test::Scripted;
using quonta_test::StubServer;

QByteArray relationEntry(const QString &source, const QString &target)
{
    return QStringLiteral(R"({"relationship":{"id":"r-%1-%2","source_asset_id":"%1","target_asset_id":"%2","relationship_type":"child"}})")
        .arg(source, target)
        .toUtf8();
}

} // namespace

class RelationshipRepositoryTest : public QObject {
    Q_OBJECT
    StubServer m_server;
    QString m_current = QStringLiteral("L");

    std::unique_ptr<CanonicalRelationshipRepository> repository()
    {
        CanonicalRelationshipRepository::Engine engine;
        engine.currentLibraryId = [this] { return m_current; };
        engine.headers = [](QString id) -> QCoro::Task<LibraryHeaders> { co_return LibraryHeaders{{"x-quonta-library-id", id.toUtf8()}}; };
        engine.assetById = [](QString id) -> QCoro::Task<std::optional<Asset>> {
            Asset a;
            a.id = id;
            co_return a;
        };
        return std::make_unique<CanonicalRelationshipRepository>(m_server.base(), QStringLiteral("L"), std::move(engine));
    }

    // The failure's text of a call, empty when it went through.
    template<class Task> QString failureOf(Task task)
    {
        try {
            quonta::waitFor(std::move(task));
        } catch (const std::exception &e) {
            return errorText(e);
        }
        return {};
    }

private slots:
    void init()
    {
        m_server.answers.clear();
        m_server.heads.clear();
        m_current = QStringLiteral("L");
    }

    void readsUpToTheCapAndNoMore()
    {
        // A JSON list padded with blanks to exactly 4,194,304 bytes, then one byte more.
        QByteArray exact = "[" + relationEntry("a", "b") + "]";
        exact += QByteArray(CanonicalRelationshipRepository::kReadLimit - exact.size(), ' ');
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[]", {}};
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, exact, {}};
        auto repo = repository();
        QCOMPARE(quonta::waitFor(repo->relationships(QStringLiteral("a"))).size(), 1);
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, exact + " ", {}};
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship response exceeds read limit"));
    }

    void refusalsAndUnconfirmedWrites_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("delete not confirmed") << QByteArray("DELETE") << 200 << QByteArray(R"({"success":false})") << "Relationship command did not confirm success";
        QTest::newRow("delete empty object") << QByteArray("DELETE") << 200 << QByteArray("{}") << "Relationship command did not confirm success";
        QTest::newRow("delete confirmed") << QByteArray("DELETE") << 200 << QByteArray(R"({"success":true})") << "";
        QTest::newRow("404 with message") << QByteArray("DELETE") << 404 << QByteArray(R"({"error":"x","message":"not found"})") << "not found";
        QTest::newRow("500 not json") << QByteArray("DELETE") << 500 << QByteArray("boom") << "Invalid relationship response (500)";
        QTest::newRow("500 a list") << QByteArray("DELETE") << 500 << QByteArray("[1,2]") << "[1,2]";
        QTest::newRow("null message") << QByteArray("DELETE") << 500 << QByteArray(R"({"message":null})") << R"({"message":null})";
        QTest::newRow("empty body") << QByteArray("DELETE") << 200 << QByteArray() << "Invalid relationship response (200)";
    }
    void refusalsAndUnconfirmedWrites()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        m_server.answers[method + " /api/assets/a%2Fb/relationships/r%201"] = {status, body, {}};
        AssetRelation r;
        r.id = QStringLiteral("r 1");
        r.sourceAssetId = QStringLiteral("a/b"); // each id one encoded segment
        r.targetAssetId = QStringLiteral("c");
        r.relationshipType = QStringLiteral("child");
        auto repo = repository();
        QCOMPARE(failureOf(repo->detach(r)), failure);
    }

    void aListOnTheWrongSideFailsTheWholeRead()
    {
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[" + relationEntry("a", "c") + "]", {}};
        auto repo = repository();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Mismatched relationship direction"));
        // A GET takes any JSON that reads as a list.
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[" + relationEntry("a", "a") + "]", {}};
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, "[" + relationEntry("a", "a") + "]", {}};
        QCOMPARE(quonta::waitFor(repo->relationships(QStringLiteral("a"))).size(), 1); // a link to itself, once
        QVERIFY(m_server.heads.last().contains("x-quonta-library-id: L"));
    }

    void aLibrarySwitchWhileTheBodyArrivesFailsTheRead()
    {
        QByteArray list = "[" + relationEntry("a", "b") + "]";
        list += QByteArray(64 * 1024, ' ');
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[]", {}};
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, list, [this] { m_current = QStringLiteral("M"); }};
        auto repo = repository();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship library binding expired"));
        // And nothing is sent for the library that is no longer open.
        const qsizetype sent = m_server.heads.size();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship library binding expired"));
        QCOMPARE(m_server.heads.size(), sent);
    }

    void createLinkNeedsItsReceipt()
    {
        m_server.answers["POST /api/assets/a/relationships"] = {201, R"({"success":true})", {}};
        auto repo = repository();
        QCOMPARE(failureOf(repo->createLink("a", "b", "child", "version")), QStringLiteral("Missing relationship receipt"));
        m_server.answers["POST /api/assets/a/relationships"] = {201, R"({"success":true,"relationship_id":"n1"})", {}};
        const AssetRelation made = quonta::waitFor(repo->createLink("a", "b", "child", "version"));
        QCOMPARE(made.id, QStringLiteral("n1"));
        QVERIFY(made.showTargetInGrid);
        QVERIFY(!made.isPrimary);
        QCOMPARE(relationshipCreateBody("b", "child", "version"),
                 QByteArray(R"({"target_asset_id":"b","relationship_type":"child","role":"version","show_target_in_grid":true,"is_primary":false})"));
    }
};

QTEST_GUILESS_MAIN(RelationshipRepositoryTest)
#include "relationship_repository_test.moc"
