// The desktop's pairing client against a stub server of the test's own (the wire, the
// reconnections of the change stream on a test clock), and the pure rules of pairing: the LAN
// address, the device records, the connection code and the invitation's lifetime.
#include "mobile_pairing_admin_client.h"
#include "pairing_rules.h"
#include "stub_http_server.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Checks the pairing client's requests and the pure pairing rules. The table tests feed bodies,
// stream pieces or address lists straight to a rule, or serve them through a StubHttpServer whose
// answer callback decides the reply, and then compare the result and the request line the stub
// recorded. Asynchronous calls go through waitTask and waitVoid, which turn the event loop until
// the coroutine ends and report a thrown exception as an empty or false result. TestClock stands
// in for real time, so the reconnect test can read the pauses the change stream asked for.
LibraryHeadersSource plainHeaders()
{
    return [](QString libraryId) -> QCoro::Task<LibraryHeaders> {
        co_return LibraryHeaders{{"x-quonta-library-id", libraryId.toUtf8()}};
    };
}

// A clock the test moves; each pause is recorded and then passes at once.
struct TestClock {
    // Moves when a pause is asked for or when a test adds to it, so a stream that no test ages has
    // lived zero time.
    std::chrono::steady_clock::time_point at{};
    QList<qint64> pauses;
    // The returned functions hold a pointer to this object, so it must outlive every watch started
    // with them.
    PairingClock clock()
    {
        return {[this] { return at; },
                [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
                    // Recorded in milliseconds before the time moves; a two second wait is kept as
                    // 2000.
                    pauses.append(wait.count());
                    at += wait;
                    // A real suspension of 1 ms gives control back to the event loop, so the stub
                    // and the test's own wait get their turn between two reconnections.
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                }};
    }
};

// Gives the task's value, or nullopt when it threw. For a task of bool this keeps an answer of
// false apart from a failure. The message lands in error if the caller passed one, and error is
// left untouched on success.
template<class T> std::optional<T> waitTask(QCoro::Task<T> task, std::optional<QString> *error = nullptr)
{
    std::optional<T> value;
    bool done = false;
    // The lambda captures nothing and takes all it needs as parameters, because parameters are
    // kept in the coroutine frame while the closure itself is gone at the end of this statement. A
    // QCoro task starts at once and runs on after its Task object is dropped.
    [](QCoro::Task<T> t, std::optional<T> &v, bool &d, std::optional<QString> *e) -> QCoro::Task<void> {
        try {
            v = co_await t;
        } catch (const std::exception &ex) {
            if (e)
                *e = QString::fromUtf8(ex.what());
        }
        d = true;
    }(std::move(task), value, done, error);
    // On a timeout the process ends instead of returning: the unfinished coroutine still refers to
    // value and done on this stack frame.
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qFatal("a pairing call never ended");
    return value;
}

// The counterpart of waitTask for calls without a value: true when the task ran to its end, false
// when it threw.
bool waitVoid(QCoro::Task<void> task)
{
    bool ok = false, done = false;
    [](QCoro::Task<void> t, bool &o, bool &d) -> QCoro::Task<void> {
        try {
            co_await t;
            o = true;
        } catch (const std::exception &) {
        }
        d = true;
    }(std::move(task), ok, done);
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qFatal("a pairing call never ended");
    return ok;
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, which Qt Test then runs
// once per row. Stubs and clients are locals of a test, so no server state passes from one row to
// the next.
class PairingClientTest : public QObject {
    Q_OBJECT

private slots:
    void lanAddressesAreRanked_data()
    {
        QTest::addColumn<QList<LanCandidate>>("candidates");
        QTest::addColumn<QStringList>("ranked");
        using L = QList<LanCandidate>;
        QTest::newRow("wireless over docker and wired") << L{{"172.17.0.1", "docker0"}, {"10.0.0.5", "eth0"}, {"192.168.1.20", "wlan0"}}
                                                        << QStringList{"192.168.1.20", "10.0.0.5"};
        QTest::newRow("192.168 before 10") << L{{"192.168.1.10", "eth0"}, {"10.0.0.5", "eth1"}} << QStringList{"192.168.1.10", "10.0.0.5"};
        // wlp2s0 is not recognised as wireless, so the range decides: 192.168 goes ahead of 10
        // although it was given second.
        QTest::newRow("a wireless name without the words goes by range")
            << L{{"10.0.0.5", "eth0"}, {"192.168.1.20", "wlp2s0"}} << QStringList{"192.168.1.20", "10.0.0.5"};
        QTest::newRow("tailscale only") << L{{"100.101.1.2", "tailscale0"}} << QStringList{};
        // The tie is broken by interface name and not by address: eth0 with .40 comes before eth1
        // with .30.
        QTest::newRow("one range, by interface name") << L{{"192.168.1.30", "eth1"}, {"192.168.1.40", "eth0"}}
                                                      << QStringList{"192.168.1.40", "192.168.1.30"};
        QTest::newRow("link-local and loopback") << L{{"169.254.3.4", "eth0"}, {"127.0.0.1", "lo"}, {"fe80::1", "eth0"}} << QStringList{};
        QTest::newRow("172.16/12 only") << L{{"172.15.0.1", "eth0"}, {"172.32.0.1", "eth1"}, {"172.31.9.9", "eth2"}}
                                        << QStringList{"172.31.9.9"};
        // All three addresses are in private ranges, so it is the interface names that rule them
        // out.
        QTest::newRow("vpn and virtual machines") << L{{"10.8.0.2", "tun0"}, {"192.168.56.1", "vboxnet0"}, {"10.1.1.1", "MyVPN"}}
                                                  << QStringList{};
    }
    void lanAddressesAreRanked()
    {
        QFETCH(QList<LanCandidate>, candidates);
        QFETCH(QStringList, ranked);
        QCOMPARE(rankUsableLanAddresses(candidates), ranked);
    }

    void devicesAreReadFromTheirJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");     // empty with `fails`
        QTest::addColumn<QStringList>("enabled"); // "yes"/"no" per listed device
        QTest::addColumn<bool>("fails");
        // A null list and a missing one both mean no devices, not a failure.
        QTest::newRow("null devices") << QByteArray("{\"devices\":null}") << QStringList{} << QStringList{} << false;
        QTest::newRow("no devices key") << QByteArray("{}") << QStringList{} << QStringList{} << false;
        // Either sign is enough: a has the revoked state, b is still called trusted but carries a
        // revocation date. Only c remains.
        QTest::newRow("revoked by state or date")
            << QByteArray("{\"devices\":[{\"device_id\":\"a\",\"display_name\":\"A\",\"trust_state\":\"revoked\"},"
"{\"device_id\":\"b\",\"display_name\":\"B\",\"trust_state\":\"trusted\",\"revoked_at\":\"2026-01-02T03:04:05Z\"},"
"{\"device_id\":\"c\",\"display_name\":\"C\",\"trust_state\":\"trusted\"}]}")
            << QStringList{"c"} << QStringList{"yes"} << false;
        // The unreadable updated_at does not fail the record; the device is listed all the same.
        QTest::newRow("paused is listed, not enabled")
            << QByteArray("{\"devices\":[{\"device_id\":\"p\",\"display_name\":\"P\",\"trust_state\":\"paused\",\"updated_at\":\"not a date\"}]}")
            << QStringList{"p"} << QStringList{"no"} << false;
        // A numeric id is taken as its text, 42 becoming "42".
        QTest::newRow("a number id") << QByteArray("{\"devices\":[{\"device_id\":42,\"display_name\":\"N\",\"trust_state\":\"trusted\"}]}")
                                     << QStringList{"42"} << QStringList{"yes"} << false;
        // The second record has no display_name. One bad record fails the whole body, so the good
        // device c is not returned either.
        QTest::newRow("a missing key fails the list")
            << QByteArray("{\"devices\":[{\"device_id\":\"c\",\"display_name\":\"C\",\"trust_state\":\"trusted\"},{\"device_id\":\"d\",\"trust_state\":\"trusted\"}]}")
            << QStringList{} << QStringList{} << true;
        QTest::newRow("a null key fails") << QByteArray("{\"devices\":[{\"device_id\":null,\"display_name\":\"C\",\"trust_state\":\"trusted\"}]}")
                                          << QStringList{} << QStringList{} << true;
        QTest::newRow("not an object") << QByteArray("[]") << QStringList{} << QStringList{} << true;
    }
    void devicesAreReadFromTheirJson()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, enabled);
        QFETCH(bool, fails);
        try {
            // Throws AppException for a body it cannot accept; any other exception type would
            // escape the catch below and fail the test.
            const QList<LinkedMobileDevice> devices = linkedDevicesFromBody(body);
            QVERIFY(!fails);
            QStringList gotIds, gotEnabled;
            for (const auto &d : devices) {
                gotIds << d.deviceId;
                gotEnabled << (d.enabled() ? "yes" : "no");
                // Revoked records must be gone from the list already, so callers need no filter of
                // their own.
                QVERIFY(!d.revoked());
            }
            QCOMPARE(gotIds, ids);
            QCOMPARE(gotEnabled, enabled);
        } catch (const AppException &) {
            QVERIFY(fails);
        }
    }

    void aDeviceKeepsItsDates()
    {
        const auto d = LinkedMobileDevice::fromJson(json::parse("{\"device_id\":\"a\",\"display_name\":\"A\",\"trust_state\":\"trusted\","
"\"updated_at\":\"2026-03-04T05:06:07.089Z\"}"));
        QVERIFY(d.updatedAt);
        // Compared in UTC so the machine's time zone has no say; the fraction .089 has to arrive
        // as 89 milliseconds.
        QCOMPARE(d.updatedAt->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC));
        QVERIFY(!d.revokedAt);
    }

    void mobilePortReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("port"); // 0: fails
        QTest::newRow("0") << 200 << QByteArray("{\"mobile_port\":0}") << 0;
        QTest::newRow("65535") << 200 << QByteArray("{\"mobile_port\":65535}") << 65535;
        // One above 65535, the largest port a 16-bit number can hold.
        QTest::newRow("65536") << 200 << QByteArray("{\"mobile_port\":65536}") << 0;
        // Text is not converted, and in the next row a fraction is not cut down to a whole port.
        QTest::newRow("as text") << 200 << QByteArray("{\"mobile_port\":\"8080\"}") << 0;
        QTest::newRow("a fraction") << 200 << QByteArray("{\"mobile_port\":8080.5}") << 0;
        // The body alone would be fine; the status is what makes this fail.
        QTest::newRow("status 500") << 500 << QByteArray("{\"mobile_port\":8080}") << 0;
        QTest::newRow("not an object") << 200 << QByteArray("[8080]") << 0;
    }
    void mobilePortReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, port);
        StubHttpServer stub;
        // The callback refers to the row's variables, which are declared before the stub and so
        // outlive it.
        stub.answer = [&](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::reply, status, body}; };
        const std::optional<int> got = waitTask(resolveMobilePairingPort(stub.port()));
        // A thrown failure gives nullopt, which value_or turns into the 0 that the rows use for
        // "fails".
        QCOMPARE(got.value_or(0), port);
        QCOMPARE(stub.requestLines().value(0), QByteArray("GET /api/runtime/mobile-port HTTP/1.1"));
    }

    // The two calls report silence differently: resolving the port throws, while the probe ends
    // normally with false.
    void aSilentServerFailsThePortAndTheProbeInTheirTime()
    {
        StubHttpServer stub;
        stub.answer = [](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::silent, 0, {}}; };
        QElapsedTimer clock;
        clock.start();
        std::optional<QString> error;
        QVERIFY(!waitTask(resolveMobilePairingPort(stub.port()), &error));
        QVERIFY(error);
        // Comparing with optional(false) rather than testing for falsehood matters here: nullopt
        // would mean the probe had thrown.
        QCOMPARE(waitTask(probeMobilePairingReadiness(stub.port())), std::optional<bool>(false));
        // Both gave up by their own limit, not the test's.
        QVERIFY(clock.elapsed() < 15000);
    }

    void theProbeReadsOnlyTheProtocolFlag_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ready");
        QTest::newRow("supported") << 200 << QByteArray("{\"pairing_v2\":{\"runtime_supported\":true}}") << true;
        // The answer still counts as ready with a 503, since the flag in the body decides.
        QTest::newRow("status not examined") << 503 << QByteArray("{\"pairing_v2\":{\"runtime_supported\":true}}") << true;
        QTest::newRow("false") << 200 << QByteArray("{\"pairing_v2\":{\"runtime_supported\":false}}") << false;
        // The flag must be a JSON boolean; the string "true" is not taken for one.
        QTest::newRow("a text true") << 200 << QByteArray("{\"pairing_v2\":{\"runtime_supported\":\"true\"}}") << false;
        QTest::newRow("not an object") << 200 << QByteArray("{\"pairing_v2\":true}") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
    }
    void theProbeReadsOnlyTheProtocolFlag()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ready);
        StubHttpServer stub;
        stub.answer = [&](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::reply, status, body}; };
        QCOMPARE(waitTask(probeMobilePairingReadiness(stub.port())), std::optional<bool>(ready));
    }

    void streamLinesSplitAnywhere_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("notices"); // -1: the stream fails
        using P = QList<QByteArray>;
        // A notice is counted per data line, even with an empty value and without the blank line
        // that ends an event.
        QTest::newRow("data alone") << P{"data:\n"} << 1;
        QTest::newRow("a comment") << P{": keep-alive\n\n"} << 0;
        QTest::newRow("an event name and a blank line") << P{"event: devices\n\ndata: x\n\n"} << 1;
        // The LF that opens the second piece belongs to the CR before it. The two data lines give
        // 2.
        QTest::newRow("CR and LF in two pieces") << P{"data: a\r", "\ndata: b\r\n"} << 2;
        QTest::newRow("CR alone ends a line") << P{"data: a\rdata: b\r"} << 2;
        QTest::newRow("a line across pieces") << P{"da", "ta", ": x\n"} << 1;
        // é is the two bytes C3 A9 in UTF-8. Cut between them, the first half must be held back
        // until the second arrives; decoding each piece alone would fail.
        QTest::newRow("a character across pieces") << P{"data: caf\xc3", "\xa9\n"} << 1;
        // The bytes FF and FE occur nowhere in valid UTF-8, so feed throws and the test records
        // -1.
        QTest::newRow("bad UTF-8") << P{"data: \xff\xfe\n"} << -1;
    }
    void streamLinesSplitAnywhere()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, notices);
        // One object takes all the pieces of a row, because it carries the unfinished line from
        // one feed to the next.
        PairingEventLines lines;
        int got = 0;
        try {
            for (const QByteArray &piece : pieces)
                got += lines.feed(piece);
        } catch (const AppException &) {
            got = -1;
        }
        QCOMPARE(got, notices);
    }

    void idsAreOnePathComponent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("encoded");
        // Left as it is, the slash would split the id into two path components and name another
        // resource.
        QTest::newRow("slash") << "a/b" << "a%2Fb";
        QTest::newRow("space") << "a b" << "a%20b";
        QTest::newRow("é") << QString::fromUtf8("é") << "%C3%A9";
        // These marks stay unescaped, as in JavaScript's encodeURIComponent.
        QTest::newRow("kept marks") << "A-z_0.!~*'()" << "A-z_0.!~*'()";
    }
    void idsAreOnePathComponent()
    {
        QFETCH(QString, id);
        QFETCH(QString, encoded);
        QCOMPARE(encodeUriComponent(id), encoded);
        StubHttpServer stub;
        stub.answer = [](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::reply, 200, "{}"}; };
        MobilePairingV2AdminClient client(stub.port(), QStringLiteral("lib"), plainHeaders());
        QVERIFY(waitVoid(client.revoke(id)));
        // The request line must hold the id encoded exactly once; a second pass would turn %2F
        // into %252F.
        QCOMPARE(stub.requestLines().value(0), ("DELETE /api/pairing-v2/devices/" + encoded + " HTTP/1.1").toUtf8());
    }

    void adminCallsFailOnAnyStatusButOk()
    {
        StubHttpServer stub;
        int status = 404;
        // status is captured by reference, so setting it to 200 further down changes the next
        // reply without a new callback.
        stub.answer = [&](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::reply, status, "{}"}; };
        MobilePairingV2AdminClient client(stub.port(), QStringLiteral("lib"), plainHeaders());
        QVERIFY(!waitVoid(client.setEnabled(QStringLiteral("d"), true)));
        status = 200;
        QVERIFY(waitVoid(client.setEnabled(QStringLiteral("d"), true)));
        // Index 1 is the second PATCH; the one answered with 404 was recorded as index 0.
        QCOMPARE(stub.requestLines().value(1), QByteArray("PATCH /api/pairing-v2/devices/d HTTP/1.1"));
        // An invitation that is not an object fails; an empty library id fails before sending.
        stub.answer = [](const QByteArray &) { return StubHttpServer::Answer{StubHttpServer::Mode::reply, 200, "[1]"}; };
        QVERIFY(!waitTask(client.createInvitation()));
        MobilePairingV2AdminClient noLibrary(stub.port(), QString(), plainHeaders());
        // The number of requests so far. It must stand still, which shows that the call failed
        // before anything was sent.
        const auto before = stub.requestLines().size();
        QVERIFY(!waitTask(noLibrary.listDevices()));
        QCOMPARE(stub.requestLines().size(), before);
    }

    void theConnectionCodeStartsWithTheSchemaAndTheAddress()
    {
        // ordered_json keeps keys in their written order, and the payload's exact text depends on
        // it; plain json would sort them by name.
        const ordered_json invitation = ordered_json::parse(
            "{\"invitation_id\":\"i1\",\"base_uri\":\"http://evil:1\",\"pairing_secret\":\"s\",\"schema_version\":9,\"expires_in_seconds\":180}");
        // schema_version stood fourth in the invitation and is moved to the front with its own
        // value 9. The remaining keys follow in the invitation's order.
        QCOMPARE(pairingPayload(QStringLiteral("192.168.1.20"), 42100, invitation),
                 QStringLiteral("{\"schema_version\":9,\"base_uri\":\"http://evil:1\",\"invitation_id\":\"i1\",\"pairing_secret\":\"s\",\"expires_in_seconds\":180}"));
        const ordered_json plain = ordered_json::parse("{\"pairing_secret\":\"s\",\"invitation_id\":\"i1\"}");
        QCOMPARE(pairingPayload(QStringLiteral("10.0.0.5"), 8, plain),
                 QStringLiteral("{\"schema_version\":1,\"base_uri\":\"http://10.0.0.5:8\",\"pairing_secret\":\"s\",\"invitation_id\":\"i1\"}"));
    }

    void anInvitationLivesItsWholeSeconds_data()
    {
        QTest::addColumn<QByteArray>("invitation");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none") << QByteArray("{\"invitation_id\":\"i\"}") << 180;
        // The fraction is cut, not rounded, so 60.9 gives 60.
        QTest::newRow("60.9") << QByteArray("{\"expires_in_seconds\":60.9}") << 60;
        // A value that is not a number counts as missing and gives the default of 180.
        QTest::newRow("as text") << QByteArray("{\"expires_in_seconds\":\"60\"}") << 180;
    }
    void anInvitationLivesItsWholeSeconds()
    {
        QFETCH(QByteArray, invitation);
        QFETCH(int, seconds);
        QCOMPARE(invitationLifetimeSeconds(ordered_json::parse(invitation.toStdString())), seconds);
    }

    void theStreamReconnectsByHowLongItLived()
    {
        StubHttpServer stub;
        StubHttpServer::Answer next{StubHttpServer::Mode::reply, 200, {}};
        // Reads next at each request, so assigning to it changes how the following connections are
        // treated.
        stub.answer = [&](const QByteArray &) { return next; };
        TestClock clock;
        // Declared after the stub and the clock, so it is destroyed before them; its watch uses
        // both.
        MobilePairingV2AdminClient client(stub.port(), QStringLiteral("lib"), plainHeaders());
        QSignalSpy opened(&client, &MobilePairingV2AdminClient::streamOpened);
        QSignalSpy notices(&client, &MobilePairingV2AdminClient::changeNotice);

        // A server that closes at once is asked again only after a pause each time.
        client.watchChanges(clock.clock());
        // Waited on together: a request counted here may be a late one of an earlier watch.
        QTRY_VERIFY_WITH_TIMEOUT(stub.requestLines().size() >= 3 && clock.pauses.size() >= 2, 10000);
        client.stopWatching();
        for (qint64 p : clock.pauses)
            QCOMPARE(p, 2000);

        // A failing status waits too.
        clock.pauses.clear();
        next = {StubHttpServer::Mode::reply, 500, "{}"};
        // Requests of the first watch are already recorded, so the second watch is measured from
        // here.
        const auto asked = stub.requestLines().size();
        client.watchChanges(clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(stub.requestLines().size() >= asked + 2 && !clock.pauses.isEmpty(), 10000);
        client.stopWatching();
        for (qint64 p : clock.pauses)
            QCOMPARE(p, 2000);

        // A stream that lived long is reopened at once, and its notices arrive.
        clock.pauses.clear();
        next = {StubHttpServer::Mode::openStream, 200, {}};
        // The earlier replies with status 200 may have been counted as openings. From here on one
        // is expected for the first stream and one for its reopening.
        opened.clear();
        client.watchChanges(clock.clock());
        QTRY_COMPARE(stub.openStreams(), 1);
        // The comment line and the blank lines give no notice, the data line gives one. The
        // notices spy was not cleared, so this also shows that the earlier watches gave none.
        stub.sendToStreams(": connected\n\ndata: devices\n\n");
        QTRY_COMPARE(notices.size(), 1);
        // Must come before the streams end: the client then finds a life of 3 seconds on the test
        // clock, where the first watch found none and paused for 2000 ms.
        clock.at += std::chrono::seconds(3);
        stub.endStreams();
        QTRY_COMPARE(stub.openStreams(), 1);
        QVERIFY(clock.pauses.isEmpty());
        QCOMPARE(opened.size(), 2);
        // Once stopped, nothing reconnects.
        client.stopWatching();
        const auto stoppedAt = stub.requestLines().size();
        // Waits until the stub has seen the connection close before the requests are counted
        // again.
        QTRY_COMPARE(stub.openStreams(), 0);
        QCOMPARE(stub.requestLines().size(), stoppedAt);
    }
};

// An event loop without a GUI is enough here, as no test opens a window.
QTEST_GUILESS_MAIN(PairingClientTest)
#include "pairing_client_test.moc"
