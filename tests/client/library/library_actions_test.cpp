// Opening, creating and forgetting libraries: the loopback resolve, the user's open behaviour
// and every failure path, against the real engine on temporary libraries.
#include "api/api_server.h"
#include "api/init.h"
#include "app/shell/library_actions.h"
#include "app/shell/library_dropdown.h"
#include "widgets/library_picker_service.h"
#include "core/utils/user_errors.h"
#include "core/library/engine_events.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/settings/general_settings.h"
#include "core/settings/settings_scope.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "support/test_window.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using quonta_test::TestWindow;

namespace {

// Answers each request with the next canned reply and remembers the request lines.
class CannedServer : public QTcpServer {
public:
    // Taken from the front, one for each complete request. A request beyond the last reply gets a
    // 500 with an empty body, so an unexpected extra attempt still receives an answer.
    QList<QPair<int, QByteArray>> replies;
    QStringList requests;

    CannedServer()
    {
        // With no port given the system picks a free one, so baseUrl() is meaningful only after
        // this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop until
            // none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto *buffer = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // A request can arrive in pieces. The bytes gather in the buffer until the
                    // blank line that ends the headers, and nothing is recorded or answered before
                    // that.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    requests.append(QString::fromLatin1(buffer->left(buffer->indexOf("\r\n"))));
                    const auto [status, body] = replies.isEmpty() ? qMakePair(500, QByteArray()) : replies.takeFirst();
                    // Closing after each reply makes a retry open a new connection, so the length
                    // of requests equals the number of attempts.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Qt sends what is still waiting to be written before it closes the socket, so
                    // the reply is not cut short.
                    socket->disconnectFromHost();
                    delete buffer;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

using Replies = QList<QPair<int, QByteArray>>;

// Puts a state on one line for the data table: status, id or "-" when there is none, then "
// elsewhere" if the flag is set. A resolved id abc open elsewhere reads
// "LibraryOpenStateStatus.resolved abc elsewhere".
QString text(const LibraryOpenState &s)
{
    return toString(s.status) + u' ' + s.libraryId.value_or(QStringLiteral("-")) + (s.isOpenElsewhere ? " elsewhere" : "");
}

} // namespace

// The alias is needed here and in QFETCH: written out, the type has a comma that the macro would
// take as the start of another argument.
Q_DECLARE_METATYPE(Replies)

class LibraryActionsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;
    // Paths of the three libraries, not their ids. The engine is shared by the whole run and keeps
    // its open library from one test to the next, so tests that depend on it load m_first at their
    // start.
    QString m_first, m_second, m_third;
    quint16 m_port = 0;
    // Dialogs answered by type name (see answer()); the window's router the flows navigate.
    DialogHost::Responder m_respond;
    // Looks up m_respond at the time a dialog is asked for, so answer() can change the replies
    // while the host and the flows that point to it stay the same.
    DialogHost m_dialogs{{.overlay = {}, .responder = [this](const QString &type, const QVariantMap &properties) {
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};
    AppRouter m_router{[]() -> QCoro::Task<DesktopReleaseFeatureVisibility> { co_return DesktopReleaseFeatureVisibility{}; }};
    // The window's toasts (no overlay: reported, not drawn); the flows speak English without a
    // window language.
    QuontaSnackBar m_toasts{{}};

    // Everything one window needs for the flows, with the window-process steps recorded.
    struct Harness {
        // The order of these members matters. The scope takes its preferences from the window, and
        // the controller is built on both. The actions hold pointers to the scope and controller,
        // so they come last and are destroyed first.
        TestWindow window;
        AppScope scope{{.preferences = window.preferences}};
        LibraryController controller;
        QStringList steps;
        // This and the flags below are read when a step runs, not when the harness is built, so a
        // test may set them at any time before the switch.
        DesktopLibraryRestoreOutcome restoreOutcome = DesktopLibraryRestoreOutcome::activated;
        bool launchOk = true, readyOk = true, handoffOk = true;
        std::unique_ptr<LibraryActions> actions;

        // Without openState the flows ask the loopback server on the given port for a library's
        // status; a test passes its own function to fix the status instead. The steps capture
        // this, so a harness must stay where it was built.
        Harness(LibraryActionsTest &test, quint16 port, std::function<QCoro::Task<LibraryOpenState>(QString)> openState = {})
            : controller(scope, deps(window))
        {
            RuntimeScope::of(scope).localServerStateProvider()->setPort(port);
            LibraryActions::Dependencies d;
            d.scope = &scope;
            d.controller = &controller;
            d.dialogs = &test.m_dialogs;
            d.router = &test.m_router;
            d.snackBar = &test.m_toasts;
            d.openState = std::move(openState);
            // Records the id along with the step, so the entry is "restore " followed by an id;
            // the other steps are single words.
            d.restoreLibraryWindow = [this](QString id) -> QCoro::Task<DesktopLibraryRestoreOutcome> {
                steps.append(QStringLiteral("restore ") + id);
                co_return restoreOutcome;
            };
            d.openNewWindow = [this](QString) -> QCoro::Task<bool> {
                steps.append(QStringLiteral("launch"));
                co_return launchOk;
            };
            d.waitForLibraryWindow = [this](QString) -> QCoro::Task<bool> {
                steps.append(QStringLiteral("wait"));
                co_return readyOk;
            };
            d.handoffLibraryOwner = [this](QString id) -> QCoro::Task<bool> {
                steps.append(QStringLiteral("handoff"));
                // A refusal stops before the engine is called, so its ownership does not change.
                // Otherwise this step does the real hand-over, unlike the restore, launch and wait
                // steps, which just return what the test has set.
                if (!handoffOk)
                    co_return false;
                co_return co_await api::handoffLibraryOwnerToUi(id);
            };
            actions = std::make_unique<LibraryActions>(d);
        }

        // Static because the constructor needs it before the harness is complete, and because a
        // test can use it without a harness. The result holds a plain pointer to the window's
        // service, so the window must outlive the controller.
        static LibraryController::Dependencies deps(TestWindow &w)
        {
            LibraryController::Dependencies d;
            WindowService *service = w.service.get();
            d.windowService = [service] { return service; };
            d.searchIndexDelayMs = 0;
            return d;
        }

        // Asks the engine rather than the controller, so a test sees which library is really
        // loaded.
        QString current() { return quonta::waitFor(api::getCurrentLibrary()); }
        // Waits for the whole flow, so steps, toasts and the current library can be checked right
        // after it. With prompt false the stored open behaviour is passed over.
        void switchTo(const QString &path, bool prompt = true) { quonta::waitFor(actions->switchLibrary(nullptr, path, prompt)); }
        void setBehavior(LibraryOpenBehavior b) { quonta::waitFor(AppSettingsScope::of(scope).globalSettingsRepositoryProvider().setLibraryOpenBehavior(b)); }
    };

    // Every toast shown while `fn` runs.
    QStringList toastsOf(const std::function<void()> &fn)
    {
        QStringList shown;
        auto c = connect(&m_toasts, &QuontaSnackBar::shown, this, [&](const QString &m) { shown.append(m); });
        fn();
        // The slot writes to a local list by reference, so it must be gone before this function
        // returns. That also means fn has to wait for its flow: a toast shown later is not in the
        // result.
        disconnect(c);
        return shown;
    }

    // Dialogs answered by type name; a type not in the map is answered as dismissed.
    void answer(QHash<QString, QVariant> answers, QStringList *asked = nullptr)
    {
        // The answers are copied, but asked is a plain pointer: the list must live until the
        // responder is replaced or cleanup() clears it.
        m_respond = [answers, asked](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (asked)
                asked->append(type);
            // A type that is missing gives an empty QVariant inside a filled optional, which is an
            // answer. The bare nullopt of m_dialogs, used when no responder is set, is not the
            // same thing.
            return answers.value(type);
        };
    }

private slots:
    // Runs once, before the tests. The engine must be up and have its data folder before libraries
    // are made, and the server's port must be known before a Harness is built with it.
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_first = quonta::waitFor(api::createLibrary({.name = QStringLiteral("First"), .parentDir = m_libraries.path()}));
        m_second = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Second"), .parentDir = m_libraries.path()}));
        m_third = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Third"), .parentDir = m_libraries.path()}));
        quonta::waitFor(api::loadLibrary(m_first));
        m_port = quonta::waitFor(api::startApiServer());
    }

    // Qt Test calls this after each test function and each data row. It drops a responder that may
    // still point to a list local to the test that just ended.
    void cleanup() { m_respond = {}; }

    // The expected column is in the form text() produces, and attempts is the number of requests
    // the canned server must have seen.
    void resolveReadsTheLoopbackAnswer_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("attempts");
        QTest::newRow("known, active") << Replies{{200, R"({"library_id":"abc","desktop_active":true})"}} << "LibraryOpenStateStatus.resolved abc elsewhere" << 1;
        // The string "true" is not the JSON value true, so the library does not count as open
        // elsewhere. The unknown key x is ignored.
        QTest::newRow("id trimmed, active not exactly true") << Replies{{200, R"({"library_id":"  abc ","desktop_active":"true","x":1})"}}
                                                            << "LibraryOpenStateStatus.resolved abc" << 1;
        // The server says the library is not active, but the test's own check recognises the id
        // "local", and that alone makes it open elsewhere.
        QTest::newRow("open in a window of this process") << Replies{{200, R"({"library_id":"local","desktop_active":false})"}}
                                                         << "LibraryOpenStateStatus.resolved local elsewhere" << 1;
        // A JSON null is a definite answer that there is no such library, so it differs from the
        // rows below, where the answer cannot be used.
        QTest::newRow("null body") << Replies{{200, "null"}} << "LibraryOpenStateStatus.missing -" << 1;
        QTest::newRow("no usable id") << Replies{{200, R"({"library_id":"  "})"}} << "LibraryOpenStateStatus.unavailable -" << 1;
        QTest::newRow("not an object") << Replies{{200, "[1]"}} << "LibraryOpenStateStatus.unavailable -" << 1;
        QTest::newRow("not JSON") << Replies{{200, "<html>"}} << "LibraryOpenStateStatus.unavailable -" << 1;
        // Status 423 is not enough by itself: the body must also name library_locked, as the next
        // two rows show.
        QTest::newRow("locked") << Replies{{423, R"({"error":"library_locked"})"}} << "LibraryOpenStateStatus.locked -" << 1;
        QTest::newRow("423, another error") << Replies{{423, R"({"error":"other"})"}} << "LibraryOpenStateStatus.unavailable -" << 1;
        QTest::newRow("423, not JSON") << Replies{{423, "locked"}} << "LibraryOpenStateStatus.unavailable -" << 1;
        // A 503 is tried again, and the second reply settles it.
        QTest::newRow("busy, then known") << Replies{{503, ""}, {200, R"({"library_id":"abc"})"}} << "LibraryOpenStateStatus.resolved abc" << 2;
        // Gives up after four tries. The fifth reply would succeed, so one try too many would
        // change both the state and the count.
        QTest::newRow("busy four times") << Replies{{503, ""}, {503, ""}, {503, ""}, {503, ""}, {200, R"({"library_id":"abc"})"}}
                                         << "LibraryOpenStateStatus.unavailable -" << 4;
        // The body holds a usable id, but the status rules it out, and unlike a 503 it is not
        // tried again.
        QTest::newRow("server error") << Replies{{500, R"({"library_id":"abc"})"}} << "LibraryOpenStateStatus.unavailable -" << 1;
    }
    void resolveReadsTheLoopbackAnswer()
    {
        QFETCH(Replies, replies);
        QFETCH(QString, expected);
        QFETCH(int, attempts);
        CannedServer server;
        server.replies = replies;
        const auto local = [](QString id) -> QCoro::Task<bool> { co_return id == QLatin1String("local"); };
        // The path has characters that would change the query if sent raw: "&" would start another
        // parameter, "+" can be read as a space, and "%" starts an escape. They must go out as
        // %26, %2B and %25.
        const LibraryOpenState state = quonta::waitFor(resolveLibraryOpenState(server.baseUrl(), QStringLiteral("/tmp/a+b&c d%.quonta"), local));
        QCOMPARE(text(state), expected);
        QCOMPARE(server.requests.size(), attempts);
        QCOMPARE(server.requests.first(), QStringLiteral("GET /api/libraries/resolve?path=%2Ftmp%2Fa%2Bb%26c%20d%25.quonta HTTP/1.1"));
    }

    void resolveWithoutAServerIsUnavailable()
    {
        quint16 closed;
        {
            // Listening finds a free port, and the end of the block closes it again, so the
            // request goes to a port where nothing answers.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closed = probe.serverPort();
        }
        const LibraryOpenState state = quonta::waitFor(resolveLibraryOpenState(QStringLiteral("http://127.0.0.1:%1").arg(closed), QStringLiteral("/x")));
        QCOMPARE(state, LibraryOpenState::unavailable());
    }

    void samePathAfterNormalising_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // The second path loses "../libs", the doubled slash and the final "/.", which leaves
        // /data/libs/Photos.quonta.
        QTest::newRow("dot-dot and doubled separator") << "/data/libs/Photos.quonta" << "/data/libs/../libs//Photos.quonta/." << true;
        QTest::newRow("relative to the working folder") << QDir::current().filePath("Photos.quonta") << "./Photos.quonta" << true;
        QTest::newRow("case matters") << "/data/Photos.quonta" << "/data/photos.quonta" << false;
        // The empty text stands for no path at all; the test turns it into nullopt before the
        // call.
        QTest::newRow("absent") << "" << "/data/Photos.quonta" << false;
    }
    void samePathAfterNormalising()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameLibraryPath(a.isEmpty() ? std::nullopt : std::optional<QString>(a), b), same);
    }

    void switchFollowsTheOpenBehaviour()
    {
        Harness h(*this, m_port);
        quonta::waitFor(api::loadLibrary(m_first));
        // Waits until the controller has read the open library, so the switch below starts with a
        // known path to compare with.
        quonta::waitFor(h.controller.currentLibraryProvider()->future());

        // The open library, spelled differently: nothing happens.
        const QString dir = QFileInfo(m_first).absolutePath();
        // For a folder /tmp/x this gives /tmp/x/../x// and the file name: another text for the
        // same place.
        h.switchTo(dir + "/../" + QFileInfo(dir).fileName() + "//" + QFileInfo(m_first).fileName());
        QVERIFY(h.steps.isEmpty());

        // Here: the engine hands ownership to this window, then it switches in place.
        h.setBehavior(LibraryOpenBehavior::currentWindow);
        h.switchTo(m_second);
        QCOMPARE(h.steps, QStringList{"handoff"});
        QCOMPARE(h.current(), m_second);
        // The window must be registered under the new library's id too, in the normalised form,
        // and not just show its content.
        QCOMPARE(h.window.library(), DesktopLifecycleContract::normalizeLibraryId(api::getCurrentLibraryId()));

        // Asking: cancelled changes nothing, a remembered choice is stored and not asked again.
        h.setBehavior(LibraryOpenBehavior::ask);
        h.steps.clear();
        QStringList asked;
        // With no answers the dialog counts as dismissed, while its name is still recorded in
        // asked.
        answer({}, &asked);
        h.switchTo(m_third);
        QCOMPARE(asked, QStringList{"LibraryOpenLocationDialog"});
        QVERIFY(h.steps.isEmpty());
        QCOMPARE(h.current(), m_second);

        answer({{"LibraryOpenLocationDialog", QVariantMap{{"behavior", "newWindow"}, {"remember", true}}}}, &asked);
        h.switchTo(m_third);
        // The choice ticked as remembered must now be the stored behaviour, which is why the next
        // switch needs no dialog.
        QVERIFY(quonta::waitFor(AppSettingsScope::of(h.scope).globalSettingsRepositoryProvider().getLibraryOpenBehavior()) == LibraryOpenBehavior::newWindow);
        QCOMPARE(h.steps.size(), 1);
        QVERIFY(h.steps.first().startsWith("restore "));
        h.switchTo(m_third);
        // Still two: one for the cancelled dialog and one for the answered one. The third switch
        // to m_third added none.
        QCOMPARE(asked.size(), 2);
        // The restore step reported the other window as activated, so this one keeps its library.
        QCOMPARE(h.current(), m_second);

        // A library made a moment ago opens here whatever is stored.
        h.steps.clear();
        h.switchTo(m_first, false);
        QCOMPARE(h.steps, QStringList{"handoff"});
        QCOMPARE(h.current(), m_first);
    }

    // The steps column lists the names in order without ids. The error column is the internal code
    // that must not appear in the toast; when it is empty, no toast is expected at all.
    void newWindowOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("launchOk");
        QTest::addColumn<bool>("readyOk");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("key"); // of the message shown for it
        QTest::newRow("brought forward") << int(DesktopLibraryRestoreOutcome::activated) << true << true << "restore" << "" << "";
        // A busy hand-off ends the flow at once: no process is launched and no window is waited
        // for.
        QTest::newRow("hand-off under way") << int(DesktopLibraryRestoreOutcome::busy) << true << true << "restore" << "owner_handoff_busy"
                                            << "heldElsewhere";
        QTest::newRow("launched and ready") << int(DesktopLibraryRestoreOutcome::launched) << true << true << "restore wait" << "" << "";
        QTest::newRow("never ready") << int(DesktopLibraryRestoreOutcome::launched) << true << false << "restore wait"
                                     << "LibraryWindowReadinessTimeout" << "windowTimeout";
        // A new process is started when restoring is unavailable, and its window is then waited
        // for just like a restored one that was launched.
        QTest::newRow("new process") << int(DesktopLibraryRestoreOutcome::unavailable) << true << true << "restore launch wait" << "" << "";
        QTest::newRow("new process refused") << int(DesktopLibraryRestoreOutcome::unavailable) << false << true << "restore launch"
                                             << "LibraryWindowLaunchFailed" << "windowLaunch";
    }
    void newWindowOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(bool, launchOk);
        QFETCH(bool, readyOk);
        QFETCH(QString, steps);
        QFETCH(QString, error);
        QFETCH(QString, key);
        Harness h(*this, m_port);
        quonta::waitFor(api::loadLibrary(m_first));
        h.restoreOutcome = DesktopLibraryRestoreOutcome(outcome);
        h.launchOk = launchOk;
        h.readyOk = readyOk;
        h.setBehavior(LibraryOpenBehavior::newWindow);
        const QStringList toasts = toastsOf([&] { h.switchTo(m_second); });
        QStringList names;
        // Cuts "restore " and the id down to "restore", since the table cannot know an id made
        // during the run.
        for (const QString &s : h.steps)
            names.append(s.section(u' ', 0, 0));
        QCOMPARE(names.join(u' '), steps);
        // Whatever the outcome, this window stays on its own library, also when the other window
        // failed to open.
        QCOMPARE(h.current(), m_first);
        if (error.isEmpty()) {
            QVERIFY(toasts.isEmpty());
        } else {
            QCOMPARE(toasts.size(), 1);
            // The reason in the user's words, never the flow's code.
            QCOMPARE(toasts.first(), "Could not open library. It may have been moved or deleted.\n"
                                         + Localization::textsFor(nullptr).select(QStringLiteral("userError"), key));
            QVERIFY(!toasts.first().contains(error));
        }
    }

    void failuresAreReported()
    {
        quonta::waitFor(api::loadLibrary(m_first));
        {
            // No loopback server: the status cannot be known.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            const quint16 closed = probe.serverPort();
            probe.close();
            Harness h(*this, closed);
            // The whole toast is compared: it has no "Could not open library" line, since an
            // unknown status says nothing about the library itself.
            QCOMPARE(toastsOf([&] { h.switchTo(m_second); }), QStringList{"Library status is temporarily unavailable. Please try again."});
        }
        {
            // The engine refuses the hand-over.
            Harness h(*this, m_port);
            h.setBehavior(LibraryOpenBehavior::currentWindow);
            h.handoffOk = false;
            const QStringList toasts = toastsOf([&] { h.switchTo(m_second); });
            // Skips the first line, the general message, and checks the reason below it. If no
            // toast was shown, value(0) gives an empty string and the comparison fails instead of
            // crashing.
            QCOMPARE(toasts.value(0).section(u'\n', 1), QStringLiteral("Another window holds this library and did not let it go. Please try again."));
            QCOMPARE(h.current(), m_first);
        }
        {
            // A folder that is no library has no identity; the toast offers to forget the path.
            Harness h(*this, m_port);
            const QString stray = m_libraries.filePath(QStringLiteral("Stray.quonta"));
            // The folder does exist, so this case differs from the missing one below: it just has
            // no library in it.
            QDir().mkpath(stray);
            const QStringList toasts = toastsOf([&] { h.switchTo(stray); });
            QCOMPARE(toasts.value(0).section(u'\n', 1), QStringLiteral("The library could not be identified. Please try again."));
            QVERIFY(m_toasts.lastAction());
        }
        {
            // A locked library loads here; a missing folder leads to the recovery page.
            const QString gone = m_libraries.filePath(QStringLiteral("Gone.quonta"));
            // The fixed state takes the place of the loopback answer, so the flow gets past the
            // status check with a path that does not exist.
            Harness h(*this, m_port, [](QString) -> QCoro::Task<LibraryOpenState> { co_return LibraryOpenState::locked(); });
            h.setBehavior(LibraryOpenBehavior::currentWindow);
            QVERIFY(toastsOf([&] { h.switchTo(gone); }).isEmpty());
            QCOMPARE(m_router.location(), AppRouter::kLibraryMissing);
            // The recovery page receives the path the user asked for, while the engine stays on
            // m_first.
            QCOMPARE(m_router.extra().toString(), gone);
            QCOMPARE(h.current(), m_first);
        }
    }

    void engineRequestsTakeTheUsersPath()
    {
        quonta::waitFor(api::loadLibrary(m_first));
        Harness h(*this, m_port);
        h.setBehavior(LibraryOpenBehavior::currentWindow);
        EngineEventDispatcher dispatcher({});
        LibraryActions *actions = h.actions.get();
        // The task is not waited for here, so dispatch() returns before the switch is done. The
        // check below therefore polls, with the event loop running.
        dispatcher.setSwitchLibraryHandler([actions](const QString &path) { actions->switchLibrary(nullptr, path); });
        dispatcher.dispatch(EngineEvent::SWITCH_LIBRARY(m_second));
        QTRY_COMPARE(h.current(), m_second);
        // The same hand-over step as a switch chosen by the user shows that the request took the
        // ordinary flow.
        QCOMPARE(h.steps, QStringList{"handoff"});
    }

    void createAppendsTheEndingOnce()
    {
        quonta::waitFor(api::loadLibrary(m_first));
        Harness h(*this, m_port);
        QObject view;
        QStringList asked;
        // The typed name already has the ending, so the folder must be Trips.quonta and not
        // Trips.quonta.quonta.
        answer({{"FolderPickerDialog", m_libraries.path()}, {"GlassInputDialog", "Trips.quonta"}}, &asked);
        quonta::waitFor(h.actions->createNewLibrary(&view));
        // The folder is asked for first, then the name.
        QCOMPARE(asked, (QStringList{"FolderPickerDialog", "GlassInputDialog"}));
        const QString trips = QDir(m_libraries.path()).filePath(QStringLiteral("Trips.quonta"));
        QVERIFY(QFileInfo::exists(trips + "/quonta_library.db"));
        QCOMPARE(h.current(), trips);

        answer({{"FolderPickerDialog", m_libraries.path()}, {"GlassInputDialog", "Walks"}});
        quonta::waitFor(h.actions->createNewLibrary(&view));
        QCOMPARE(h.current(), QDir(m_libraries.path()).filePath(QStringLiteral("Walks.quonta")));

        // Cancelled name: nothing is made.
        const int before = quonta::waitFor(api::getKnownLibraries()).size();
        // The input dialog has no entry, so it is dismissed after a folder was chosen.
        answer({{"FolderPickerDialog", m_libraries.path()}});
        quonta::waitFor(h.actions->createNewLibrary(&view));
        QCOMPARE(quonta::waitFor(api::getKnownLibraries()).size(), before);
    }

    void forgetOnlyClosedLibraries()
    {
        quonta::waitFor(api::loadLibrary(m_first));
        Harness h(*this, m_port);
        quonta::waitFor(h.controller.currentLibraryProvider()->future());
        QObject view;
        answer({{"GlassConfirmationDialog", true}});
        // The confirmation would be answered with yes, so it is the open library itself that
        // causes the refusal.
        QCOMPARE(toastsOf([&] { quonta::waitFor(h.actions->forgetLibrary(&view, m_first)); }),
                 QStringList{"Close this library's window before forgetting it."});
        QVERIFY(quonta::waitFor(api::getKnownLibraries()).contains(m_first));

        answer({{"GlassConfirmationDialog", false}});
        quonta::waitFor(h.actions->forgetLibrary(&view, m_third));
        QVERIFY(quonta::waitFor(api::getKnownLibraries()).contains(m_third));

        answer({{"GlassConfirmationDialog", true}});
        // From here on m_third is missing from the known libraries. Qt Test runs the tests in the
        // order they are declared, and the ones below do not use it.
        quonta::waitFor(h.actions->forgetLibrary(&view, m_third));
        QVERIFY(!quonta::waitFor(api::getKnownLibraries()).contains(m_third));
        // Forgetting removes the entry from the list and leaves the files on disk.
        QVERIFY(QFileInfo::exists(m_third + "/quonta_library.db"));
    }

    void pickerTakesTheFolderOfADatabaseFile()
    {
        answer({{"FolderPickerDialog", m_second + "/quonta_library.db"}});
        QCOMPARE(quonta::waitFor(QuontaLibraryPickerService::pickExistingLibraryPath(m_dialogs)), std::optional<QString>(m_second));
        // Any other path comes back as it was chosen; whether it is a library is not decided in
        // the picker.
        answer({{"FolderPickerDialog", "/somewhere/else"}});
        QCOMPARE(quonta::waitFor(QuontaLibraryPickerService::pickExistingLibraryPath(m_dialogs)), std::optional<QString>("/somewhere/else"));
        answer({});
        QCOMPARE(quonta::waitFor(QuontaLibraryPickerService::pickExistingLibraryPath(m_dialogs)), std::nullopt);
    }

    void menuSelectionsRoute_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        using K = LibraryMenuSelection::Kind;
        QTest::newRow("export") << "export_library_pack" << int(K::exportPack) << "";
        QTest::newRow("switch") << "switch:/l/A.quonta" << int(K::switchTo) << "/l/A.quonta";
        QTest::newRow("forget") << "forget:/l/B.quonta" << int(K::forget) << "/l/B.quonta";
        // A bare path means a switch, as in the last row, except when it is the library already
        // open.
        QTest::newRow("the current path") << "/l/Current.quonta" << int(K::nothing) << "";
        QTest::newRow("create") << "create_new" << int(K::createNew) << "";
        // The part after "create_" names the app. The row above has the same prefix, yet must not
        // be read as an app called "new".
        QTest::newRow("convert") << "create_eagle" << int(K::createFromApp) << "eagle";
        QTest::newRow("open") << "open_existing" << int(K::openExisting) << "";
        QTest::newRow("a bare path") << "/l/Other.quonta" << int(K::switchTo) << "/l/Other.quonta";
    }
    void menuSelectionsRoute()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, argument);
        const LibraryMenuSelection s = parseLibraryMenuSelection(id, QStringLiteral("/l/Current.quonta"));
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.argument, argument);
    }

    void dropdownMarksOpenLibrariesAndShowsTheIcon()
    {
        quonta::waitFor(api::loadLibrary(m_first));
        Harness h(*this, m_port, [this](QString path) -> QCoro::Task<LibraryOpenState> {
            // Reports m_second alone as open elsewhere; the fields are the id, that flag and the
            // status.
            co_return LibraryOpenState{QStringLiteral("id"), path == m_second, LibraryOpenStateStatus::resolved};
        });
        std::optional<LibraryDropdown::Menu> shown;
        LibraryDropdown dropdown({.scope = &h.scope,
                                  .controller = &h.controller,
                                  .actions = h.actions.get(),
                                  .dialogs = &m_dialogs,
                                  .showMenu = [&](LibraryDropdown::Menu menu) -> QCoro::Task<std::optional<QString>> {
                                      // Keeps a copy of what would be drawn, then answers that
                                      // nothing was chosen, so open() finishes without starting a
                                      // flow.
                                      shown = menu;
                                      co_return std::nullopt;
                                  }});
        // The name is loaded in the background, so the label is polled instead of read once.
        QTRY_COMPARE(dropdown.label(), QStringLiteral("First"));
        QCOMPARE(dropdown.iconId(), QString());

        QObject view;
        quonta::waitFor(dropdown.open(&view, QPointF(10, 20)));
        QVERIFY(shown.has_value());
        QCOMPARE(shown->currentPath, std::optional<QString>(m_first));
        QVERIFY(shown->knownPaths.contains(m_second));
        // m_first is in the set because it is open here, although the fake state says it is not
        // open elsewhere; m_second comes from that state.
        QCOMPARE(shown->openPaths, (QSet<QString>{m_first, m_second}));
        QCOMPARE(shown->position, QPointF(10, 20));

        Settings *settings = SettingsScope::of(h.scope).settingsProvider();
        // The colour is ARGB: alpha 0x80, about half, then full red. The check below compares the
        // four parts, so losing the alpha would show.
        quonta::waitFor(settings->setLibraryIcon(QStringLiteral("material:star"), QColor::fromRgba(0x80FF0000)));
        QCOMPARE(dropdown.iconId(), QStringLiteral("material:star"));
        QVERIFY(dropdown.hasIconColor());
        QCOMPARE(dropdown.iconColor().rgba(), QRgb(0x80FF0000));
        // Clears the icon again, since it was set on m_first, which other tests share.
        quonta::waitFor(settings->setLibraryIcon(std::nullopt, std::nullopt));
    }

    void appImportReturnsToSetUpOnEdit()
    {
        // Built without a Harness: the import flow gets its set-up and review as functions, so
        // dialogs and router are left unset.
        AppScope scope;
        TestWindow w;
        LibraryController controller(scope, Harness::deps(w));
        // One entry for each time the set-up opens: the source path of the plan it was given, or
        // nullopt when it starts fresh.
        QList<std::optional<QString>> setUps;
        int reviews = 0;
        LibraryActions::Dependencies d;
        d.scope = &scope;
        d.controller = &controller;
        d.snackBar = &m_toasts;
        d.openState = [](QString) -> QCoro::Task<LibraryOpenState> { co_return LibraryOpenState::unavailable(); };
        d.eagleSetup = [&](bool, std::optional<EagleImportPlan> last) -> QCoro::Task<std::optional<EagleImportPlan>> {
            setUps.append(last ? std::optional<QString>(last->sourcePath) : std::nullopt);
            // The second set-up is cancelled. Without this the review, which asks for an edit each
            // time, would send the flow round for ever.
            if (setUps.size() > 1)
                co_return std::nullopt;
            co_return EagleImportPlan{"/e/My.library", "/tmp/m.qimport", std::nullopt, std::nullopt};
        };
        d.qimportReview = [&](QimportReview) -> QCoro::Task<std::optional<QimportDialogResult>> {
            ++reviews;
            co_return QimportDialogResult::editSetup;
        };
        LibraryActions actions(d);
        QObject view;
        quonta::waitFor(actions.importFromApp(&view, QStringLiteral("eagle")));
        QCOMPARE(reviews, 1);
        // The second set-up received the first plan, so the user edits earlier choices instead of
        // starting over.
        QCOMPARE(setUps, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("/e/My.library")}));
        // An app name without an importer ends in a toast.
        QCOMPARE(toastsOf([&] { quonta::waitFor(actions.createFromApp(&view, QStringLiteral("other"))); }),
                 QStringList{"This app importer is not yet available."});
        QCOMPARE((EagleImportPlan{"", "", "/p", "Trips"}.destinationLibraryPath()), std::optional<QString>("/p/Trips.quonta"));
        QCOMPARE((EagleImportPlan{"", "", "/p", "T.quonta"}.destinationLibraryPath()), std::optional<QString>("/p/T.quonta"));
        // The ending is compared with its case, so "QUONTA" does not count and the proper one is
        // added.
        QCOMPARE((EagleImportPlan{"", "", "/p", "Photos.QUONTA"}.destinationLibraryPath()), std::optional<QString>("/p/Photos.QUONTA.quonta"));
        // Without a parent folder there is no destination, even though a name is given.
        QCOMPARE((EagleImportPlan{"", "", std::nullopt, "Trips"}.destinationLibraryPath()), std::nullopt);
    }
};

// These tests create windows, so they need a GUI application object, which this macro sets up.
QTEST_MAIN(LibraryActionsTest)
#include "library_actions_test.moc"
