// The relationship repository against a scripted loopback server: the read cap (exactly
// 4 MiB read, one byte more refused), writes that do not confirm success, refusals read from
// "message" or the whole reply, an answer that is no JSON, a list on the wrong side, and a
// library switch while a body arrives. The provider-free parts only: the engine's own id and
// headers are the test's.
#include "bridge/wait_for.h"
#include "features/asset_relationships/data/relationship_import.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "support/loopback_stub.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using quonta_test::Scripted;
using quonta_test::StubServer;

// One list entry as the server sends it, with an id made from both ends: "a" and "b" give "r-a-b".
// The type is always "child", as the reading tests turn only on source, target and size.
QByteArray relationEntry(const QString &source, const QString &target)
{
    return QStringLiteral(R"({"relationship":{"id":"r-%1-%2","source_asset_id":"%1","target_asset_id":"%2","relationship_type":"child"}})")
        .arg(source, target)
        .toUtf8();
}

} // namespace

// Each slot scripts replies in the stub server under a key of method and path, builds a fresh
// repository on the stub's address and runs one call to its end. Reads script the incoming and the
// outgoing list, since the repository asks for both and merges them. What went out is checked
// through the stub's recorded requests, and failures are compared by their exact text.
class RelationshipRepositoryTest : public QObject {
    Q_OBJECT
    StubServer m_server;
    // The library that the scripted engine reports as open. Repositories here are bound to "L", so
    // any other value makes their binding expire.
    QString m_current = QStringLiteral("L");

    std::unique_ptr<CanonicalRelationshipRepository> repository()
    {
        CanonicalRelationshipRepository::Engine engine;
        // Reads the member on every call, so a change made while a request is running is seen by
        // that request.
        engine.currentLibraryId = [this] { return m_current; };
        // Takes its id by value and captures nothing: a coroutine's frame keeps its parameters but
        // not the captures of the lambda that started it. The id comes back as a header that a
        // test can look for in the request.
        engine.headers = [](QString id) -> QCoro::Task<LibraryHeaders> { co_return LibraryHeaders{{"x-quonta-library-id", id.toUtf8()}}; };
        // Makes up an asset for any id, so no call fails here for want of one.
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
        // waitFor rethrows what the task threw. Only a std::exception becomes text; an empty
        // result therefore stands for success, and the tables use an empty expectation for it.
        try {
            quonta::waitFor(std::move(task));
        } catch (const std::exception &e) {
            return errorText(e);
        }
        return {};
    }

private slots:
    // Runs before each slot and each data row. The stub lives as long as the class, so answers and
    // recorded requests would otherwise carry over, as would a switched library.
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
        // The list is 105 bytes, so 4,194,199 blanks bring it to the limit. JSON allows white
        // space after the value, so the padding alters the size and nothing else.
        exact += QByteArray(CanonicalRelationshipRepository::kReadLimit - exact.size(), ' ');
        // Empty, so the one relation counted below can only come from the padded outgoing list.
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[]", {}};
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, exact, {}};
        auto repo = repository();
        QCOMPARE(quonta::waitFor(repo->relationships(QStringLiteral("a"))).size(), 1);
        // Still valid JSON with the extra blank, so only its length can make the read fail.
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, exact + " ", {}};
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship response exceeds read limit"));
    }

    // Each row is one reply to detach and the failure it must give, with an empty text where the
    // call goes through.
    void refusalsAndUnconfirmedWrites_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // A 200 alone is not enough: the body must say that success is true, and the next row
        // shows that leaving it out counts the same as false.
        QTest::newRow("delete not confirmed") << QByteArray("DELETE") << 200 << QByteArray(R"({"success":false})") << "Relationship command did not confirm success";
        QTest::newRow("delete empty object") << QByteArray("DELETE") << 200 << QByteArray("{}") << "Relationship command did not confirm success";
        QTest::newRow("delete confirmed") << QByteArray("DELETE") << 200 << QByteArray(R"({"success":true})") << "";
        // With both keys present, "message" is the one reported and "error" is ignored.
        QTest::newRow("404 with message") << QByteArray("DELETE") << 404 << QByteArray(R"({"error":"x","message":"not found"})") << "not found";
        // A body that cannot be parsed has no text worth showing, so the failure names the status
        // instead.
        QTest::newRow("500 not json") << QByteArray("DELETE") << 500 << QByteArray("boom") << "Invalid relationship response (500)";
        // Parsed but not an object, so there is no "message" to take and the whole reply becomes
        // the text.
        QTest::newRow("500 a list") << QByteArray("DELETE") << 500 << QByteArray("[1,2]") << "[1,2]";
        // A null message counts as none, so this also falls back to the whole reply.
        QTest::newRow("null message") << QByteArray("DELETE") << 500 << QByteArray(R"({"message":null})") << R"({"message":null})";
        // Nothing is not JSON either, so an empty 200 fails the same way as an unreadable 500.
        QTest::newRow("empty body") << QByteArray("DELETE") << 200 << QByteArray() << "Invalid relationship response (200)";
    }
    void refusalsAndUnconfirmedWrites()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // "a/b" must arrive as a%2Fb and "r 1" as r%201. A bare slash would split the id into two
        // path segments, and the scripted key would not match.
        m_server.answers[method + " /api/assets/a%2Fb/relationships/r%201"] = {status, body, {}};
        AssetRelation r;
        r.id = QStringLiteral("r 1");
        r.sourceAssetId = QStringLiteral("a/b"); // each id one encoded segment
        r.targetAssetId = QStringLiteral("c");
        r.relationshipType = QStringLiteral("child");
        auto repo = repository();
        // The path is built from the source id and the relation's id; the target "c" has no part
        // in it.
        QCOMPARE(failureOf(repo->detach(r)), failure);
    }

    void aListOnTheWrongSideFailsTheWholeRead()
    {
        // A link from "a" to "c" leaves "a", so it does not belong among the incoming ones, whose
        // target must be "a". One such entry fails the read as a whole instead of being skipped.
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[" + relationEntry("a", "c") + "]", {}};
        auto repo = repository();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Mismatched relationship direction"));
        // A GET takes any JSON that reads as a list.
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[" + relationEntry("a", "a") + "]", {}};
        // With "a" at both ends the entry is valid on either side, and both lists carry it under
        // the same id, r-a-a.
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, "[" + relationEntry("a", "a") + "]", {}};
        QCOMPARE(quonta::waitFor(repo->relationships(QStringLiteral("a"))).size(), 1); // a link to itself, once
        // The id the repository is bound to travels with the request, as the scripted headers
        // supplied it.
        QVERIFY(m_server.heads.last().contains("x-quonta-library-id: L"));
    }

    void aLibrarySwitchWhileTheBodyArrivesFailsTheRead()
    {
        QByteArray list = "[" + relationEntry("a", "b") + "]";
        // Blanks make the body long but keep it valid JSON, so the list would read well if the
        // library had not changed.
        list += QByteArray(64 * 1024, ' ');
        m_server.answers["GET /api/assets/a/relationships/incoming"] = {200, "[]", {}};
        // The stub runs the third field while it serves this reply, so "M" is open by the time the
        // body is done, though "L" was when the request left.
        m_server.answers["GET /api/assets/a/relationships/outgoing"] = {200, list, [this] { m_current = QStringLiteral("M"); }};
        auto repo = repository();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship library binding expired"));
        // And nothing is sent for the library that is no longer open.
        const qsizetype sent = m_server.heads.size();
        QCOMPARE(failureOf(repo->relationships(QStringLiteral("a"))), QStringLiteral("Relationship library binding expired"));
        // The count of recorded requests has not moved: the second read compared the libraries
        // before sending anything.
        QCOMPARE(m_server.heads.size(), sent);
    }

    void createLinkNeedsItsReceipt()
    {
        // Neither the 201 nor the success flag is enough, because without relationship_id the
        // caller would have no id for the new link.
        m_server.answers["POST /api/assets/a/relationships"] = {201, R"({"success":true})", {}};
        auto repo = repository();
        QCOMPARE(failureOf(repo->createLink("a", "b", "child", "version")), QStringLiteral("Missing relationship receipt"));
        m_server.answers["POST /api/assets/a/relationships"] = {201, R"({"success":true,"relationship_id":"n1"})", {}};
        // The reply holds only the flag and the id, so the other fields of the result do not come
        // from the server. Its grid and primary flags match those in the body compared below.
        const AssetRelation made = quonta::waitFor(repo->createLink("a", "b", "child", "version"));
        QCOMPARE(made.id, QStringLiteral("n1"));
        QVERIFY(made.showTargetInGrid);
        QVERIFY(!made.isPrimary);
        // Compared byte for byte, so the order of the keys counts as well as their values.
        QCOMPARE(relationshipCreateBody("b", "child", "version"),
                 QByteArray(R"({"target_asset_id":"b","relationship_type":"child","role":"version","show_target_in_grid":true,"is_primary":false})"));
    }

    // A refused upload or import reads as its JSON "message", else its text, else its status.
    void requestErrorMessages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << 413 << QStringLiteral("HTTP 413");
        // The reply is trimmed before it is tested for being empty, so white space alone also
        // gives the status.
        QTest::newRow("blank") << QByteArray(" \n") << 502 << QStringLiteral("HTTP 502");
        QTest::newRow("message, trimmed") << QByteArray(R"({"message": "  disk full  "})") << 500 << QStringLiteral("disk full");
        // A value that is not a string is turned into text, 7 into "7", and not treated as
        // missing.
        QTest::newRow("a number as message") << QByteArray(R"({"message": 7})") << 500 << QStringLiteral("7");
        // Null does count as missing. The text is then the whole object, not its "error" value.
        QTest::newRow("null message") << QByteArray(R"({"message": null, "error": "x"})") << 500
                                      << QStringLiteral(R"({"message": null, "error": "x"})");
        QTest::newRow("not JSON") << QByteArray("  boom ") << 500 << QStringLiteral("boom");
        QTest::newRow("an array") << QByteArray("[1,2]") << 500 << QStringLiteral("[1,2]");
    }
    void requestErrorMessages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QCOMPARE(relationshipRequestErrorMessage(reply, status), message);
    }

    // A file's upload, then its import stream: the asset id of "done" or "duplicate" whatever
    // ends its lines, the failure of an "error" or of a stream that ends with none, and the
    // refusals of either request.
    void importsAnUploadedFile_data()
    {
        QTest::addColumn<Scripted>("upload");
        QTest::addColumn<Scripted>("import");
        QTest::addColumn<QString>("result"); // the asset id, or "!" and the failure
        // The usable upload reply that the import rows share. The import depends on its temp_path,
        // as the last row shows by leaving it out.
        const Scripted uploaded{200, R"({"temp_path": "t-1", "filename": "a.png"})", {}, false};
        // A lone CR ends a line here, so the text splits into a progress event, an empty line and
        // the final event. A reader that splits on LF alone would see one line.
        QTest::newRow("done, CR only") << uploaded << Scripted{200, "data: {\"state\":\"importing\"}\r\rdata: {\"state\":\"done\",\"asset_id\":\"a1\"}\r", {}, false}
                                       << QStringLiteral("a1");
        // A line that starts with a colon is a comment in an event stream and is passed over. For
        // a duplicate, the id is that of the asset already held.
        QTest::newRow("duplicate, CR LF") << uploaded << Scripted{200, ": working\r\n\r\ndata: {\"state\":\"duplicate\",\"asset_id\":\"old\"}\r\n", {}, false}
                                          << QStringLiteral("old");
        // The stream stops without a line end, so what is left in the buffer must be read as a
        // last line.
        QTest::newRow("done in the last line, unended") << uploaded << Scripted{200, "data: {\"state\":\"done\",\"asset_id\":\"z\"}", {}, false}
                                                        << QStringLiteral("z");
        // A "done" without an asset_id does not finish the import; the stream runs out and the
        // failure says so.
        QTest::newRow("progress only") << uploaded << Scripted{200, "data: {\"state\":\"importing\"}\n\ndata: {\"state\":\"done\"}\n", {}, false}
                                       << QStringLiteral("!Import ended before returning an asset id");
        // The fixed text stands in when the event gives no message of its own; the next row has
        // one and it is used.
        QTest::newRow("error without message") << uploaded << Scripted{200, "data: {\"state\":\"error\"}\n", {}, false}
                                               << QStringLiteral("!Import failed");
        QTest::newRow("error with message") << uploaded << Scripted{200, "data: {\"state\":\"error\",\"message\":\"no room\"}\n", {}, false}
                                            << QStringLiteral("!no room");
        // A refused import answers with plain JSON and not a stream, so its text is found in the
        // same way as for a refused upload.
        QTest::newRow("import refused") << uploaded << Scripted{404, R"({"error":"upload_not_found","message":"Not known."})", {}, false}
                                        << QStringLiteral("!Not known.");
        // The import's answer stays blank in the upload failures, since the failure already comes
        // from the first request.
        QTest::newRow("upload refused, empty") << Scripted{413, "", {}, false} << Scripted{} << QStringLiteral("!HTTP 413");
        QTest::newRow("upload refused, message") << Scripted{500, R"({"message": "  disk full  "})", {}, false} << Scripted{}
                                                 << QStringLiteral("!disk full");
        // A 200 that lacks temp_path leaves nothing to import, so it is a failure in spite of its
        // status.
        QTest::newRow("upload without a token") << Scripted{200, R"({"filename": "a.png"})", {}, false} << Scripted{}
                                                << QStringLiteral("!Invalid upload response");
    }
    void importsAnUploadedFile()
    {
        QFETCH(Scripted, upload);
        QFETCH(Scripted, import);
        QFETCH(QString, result);
        QTemporaryDir dir;
        // The space in the name is there to show how the query encodes it.
        const QString path = dir.filePath(QStringLiteral("a b.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tiny");
        // Closing writes the buffered bytes out, so the upload reads a complete file.
        file.close();
        // The key has no query although the request carries ?filename=, so the stub matches on the
        // path alone.
        m_server.answers["POST /api/import/upload"] = upload;
        m_server.answers["POST /api/import"] = import;
        HttpAssetRelationshipRepository::Engine engine;
        engine.currentLibraryId = [this] { return m_current; };
        engine.headers = [](QString id) -> QCoro::Task<LibraryHeaders> { co_return LibraryHeaders{{"x-quonta-library-id", id.toUtf8()}}; };
        HttpAssetRelationshipRepository repo(m_server.base(), QStringLiteral("L"), engine);
        QString answered;
        // Caught here and not through failureOf because the id is needed too. The "!" keeps a
        // failure from passing for an asset id.
        try {
            answered = quonta::waitFor(repo.importFileAsLinkedAsset({path, QStringLiteral("a b.png")}));
        } catch (const std::exception &e) {
            answered = QLatin1Char('!') + errorText(e);
        }
        QCOMPARE(answered, result);
        // The file's name goes in the query, encoded once.
        QCOMPARE(m_server.asked().value(0), QStringLiteral("POST /api/import/upload?filename=a%20b.png"));
    }
};

// The sockets and coroutines need an event loop but no window, so this runs on a QCoreApplication.
QTEST_GUILESS_MAIN(RelationshipRepositoryTest)
#include "relationship_repository_test.moc"
