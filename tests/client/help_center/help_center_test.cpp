// The help center: what the feedback form posts and copies (in both languages), when it may be
// sent, how each answer of the feedback service (a local stand-in) ends, what a dialog closed
// during a send still does, and the dialog itself on an offscreen window: its sections, the
// texts the two forms share and the barrier. Pictures go to $QUONTA_SHOT_DIR when it is set.
#include "app/shell/shell.h"
#include "support/screenshots.h"
#include "bridge/wait_for.h"
#include "features/help_center/help_center_dialog.h"
#include "features/help_center/help_center_feedback.h"
#include "features/help_center/help_center_state.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// The QML modules are linked in statically, so each needs its plugin imported here before an
// `import Quonta...` in the test's QML can resolve.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HelpCenterPlugin)

using namespace std::chrono_literals;

namespace {

// The feedback service on a loopback port: records each post and answers with `status`; while
// `hold` is set, it answers only once released (or never, for the client's time limit).
class FeedbackStub {
public:
    struct Post {
        std::string path;
        std::string contentType;
        std::string body;
    };

    FeedbackStub()
    {
        // Runs on a thread of the server, not on the test's. The post is recorded before any
        // waiting, so a test can see through posts() that a request arrived while its answer is
        // still held back.
        m_server.Post("/api/feedback", [this](const httplib::Request &request, httplib::Response &response) {
            std::unique_lock lock(m_mutex);
            m_posts.push_back({request.path, request.get_header_value("Content-Type"), request.body});
            // Waiting gives the mutex up, so posts(), answer() and release() still work from the
            // test's thread meanwhile. The limit of 20 seconds keeps a handler that nobody
            // releases from blocking for good.
            if (m_hold)
                m_released.wait_for(lock, 20s, [this] { return !m_hold; });
            // Read after the wait, so a held request gets the status that is set at the moment it
            // is let go.
            response.status = m_status;
        });
        // One request per connection, so stopping never waits on an idle kept-alive one.
        m_server.set_keep_alive_max_count(1);
        // The port is bound here, before the thread starts, so endpoint() is right as soon as the
        // constructor is done.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only ends a server that runs: wait (bounded) until it does.
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~FeedbackStub()
    {
        // The order matters: a held handler is let go first so that the server can finish its
        // work, then the server is stopped, which ends the listening call, and only then can
        // join() return. Destroying a thread that was not joined would end the program.
        release();
        m_server.stop();
        m_thread.join();
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1/api/feedback").arg(m_port); }
    // Sets how later posts are answered. It does not wake a handler that already waits; release()
    // does that.
    void answer(int status, bool hold)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_hold = hold;
    }
    void release()
    {
        {
            // The inner block ends the lock before the notification, so the woken handler can take
            // the mutex right away.
            std::lock_guard lock(m_mutex);
            m_hold = false;
        }
        m_released.notify_all();
    }
    // Returns a copy made under the lock, since a server thread may add to the list while the test
    // looks at its result.
    std::vector<Post> posts()
    {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<Post> m_posts;
    int m_status = 204;
    bool m_hold = false;
};

std::shared_ptr<const AppLocalizations> language(const QString &code)
{
    // Any code other than "fr" gives the English texts.
    if (code == QLatin1String("fr"))
        return std::make_shared<AppLocalizationsFr>();
    return std::make_shared<AppLocalizationsEn>();
}

// An address where nothing listens: a port just taken and given back.
QString refusingEndpoint()
{
    // The system picks a free port for the probe. Once it is closed, a connection to that port on
    // the loopback address is refused at once, which gives a network error without waiting for the
    // time limit.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/feedback").arg(port);
}

// The keys go to the window, which hands them to the item with the focus, so the caller has to
// focus a field first. Each char is one key press, which suits plain ASCII text only.
void typeText(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// Searches depth first through the visual children and returns the first match, or null. The root
// counts too and must not be null. Both forms use the same names for their fields, so a test first
// finds the section and then searches inside it.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The alias lets the test reach the view from C++ with property("dialog"). The view is a plain
// child here, with no dialog host around it.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.HelpCenter
Window {
    width: 1100; height: 820; visible: true; color: '#202226'
    property alias dialog: view
    HelpCenterView { id: view }
})";

// The overlay lies above the content through its z value. The content can take the focus, so a
// test can see the dialog take it away and give it back.
constexpr auto kOverlayHost = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 1100; height: 820; visible: true; color: '#202226'
    property alias overlay: overlay
    property alias content: content
    FocusScope { id: content; objectName: 'content'; anchors.fill: parent; focus: true }
    Item { id: overlay; anchors.fill: parent; z: 100 }
})";

} // namespace

class HelpCenterTest : public QObject {
    Q_OBJECT
    QNetworkAccessManager m_network;
    // Shared by all tests that use makeState(), so each makes its own spy on shown() and counts
    // from there.
    QuontaSnackBar m_snackBar{{}};
    QString m_clipboard;
    int m_copies = 0;
    std::unique_ptr<FeedbackStub> m_stub;

    std::unique_ptr<HelpCenterState> makeState(const QString &endpoint, const QString &lang = QStringLiteral("en"))
    {
        HelpCenterState::Dependencies deps;
        deps.network = &m_network;
        deps.snackBar = &m_snackBar;
        // The code is captured by value, since the function is kept and called after makeState()
        // has returned.
        deps.texts = [lang] { return language(lang); };
        // Stands in for the system clipboard. It writes to members of the fixture and not to the
        // state, so it still works when the copy comes after the state was destroyed. The counter
        // shows that a copy happened even if the text were the same.
        deps.copy = [this](const QString &text) {
            m_clipboard = text;
            ++m_copies;
        };
        deps.build.feedbackEndpoint = endpoint;
        // Shortened from the twelve seconds of the real window, so a silent service ends soon.
        deps.sendTimeout = 600ms;
        return std::make_unique<HelpCenterState>(std::move(deps));
    }

    // The spaces around the title and the line break after the details are there on purpose: the
    // sent text must lose them, while the fields must keep them as typed.
    static void fill(HelpCenterState &state, HelpCenterSection section = HelpCenterSection::suggestion)
    {
        state.setSection(section);
        state.setTitle(QStringLiteral(" Faster import "));
        state.setDetails(QStringLiteral("It takes long.\n"));
        state.setEmail(QStringLiteral("me@example.com"));
    }

private slots:
    // Runs before each test and each row of a table, so every row starts with an empty list of
    // posts, no hold and a copy counter of zero.
    void init()
    {
        m_stub = std::make_unique<FeedbackStub>();
        m_clipboard.clear();
        m_copies = 0;
    }
    // Ends the server's thread before the next row builds its own stub. A request still held, as
    // in the silent case, is let go by the stub's destructor.
    void cleanup() { m_stub.reset(); }

    void payloadAndDraft_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("draft");
        // Only white space at the ends is cut; the line break inside the details stays, escaped as
        // \n in the JSON and as a real line in the draft.
        QTest::newRow("suggestion, fields trimmed")
            << "en" << int(HelpCenterSection::suggestion) << "  Roadmap  " << "\n Line one\nLine two \n" << " me@example.com "
            << QByteArray("{\"type\":\"suggestion\",\"title\":\"Roadmap\",\"details\":\"Line one\\nLine two\",\"contactEmail\":\"me@example.com\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}")
            << "Type: Suggestion\nTitle: Roadmap\nContact email: me@example.com\nApp version: 1.0.1\n\nDetails\nLine one\nLine two";
        // An e-mail of spaces counts as none, and the two outputs differ: the JSON keeps the key
        // with an empty text, the draft writes "Not provided".
        QTest::newRow("bug without an e-mail")
            << "en" << int(HelpCenterSection::bug) << "Crash" << "Steps" << "   "
            << QByteArray("{\"type\":\"bug\",\"title\":\"Crash\",\"details\":\"Steps\",\"contactEmail\":\"\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}")
            << "Type: Bug Report\nTitle: Crash\nContact email: Not provided\nApp version: 1.0.1\n\nDetails\nSteps";
        // Only the draft is translated. The service gets the same "bug" in every language, and
        // accented letters go out as plain UTF-8 rather than as escapes.
        QTest::newRow("bug in French without an e-mail")
            << "fr" << int(HelpCenterSection::bug) << QStringLiteral("Import bloqué") << QStringLiteral("Étapes") << ""
            << QStringLiteral("{\"type\":\"bug\",\"title\":\"Import bloqué\",\"details\":\"Étapes\",\"contactEmail\":\"\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}").toUtf8()
            << QStringLiteral("Type: Rapport de bug\nTitre: Import bloqué\nE-mail de contact: Non fourni\nVersion de l'application: 1.0.1\n\nDétails\nÉtapes");
        // Quotes are escaped in the JSON alone; the draft is plain text and shows them as typed.
        QTest::newRow("suggestion in French, quotes kept")
            << "fr" << int(HelpCenterSection::suggestion) << "Say \"hi\"" << "ok" << "a@b.fr"
            << QByteArray("{\"type\":\"suggestion\",\"title\":\"Say \\\"hi\\\"\",\"details\":\"ok\",\"contactEmail\":\"a@b.fr\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}")
            << QStringLiteral("Type: Suggestion\nTitre: Say \"hi\"\nE-mail de contact: a@b.fr\nVersion de l'application: 1.0.1\n\nDétails\nok");
        // The support section sends as a suggestion (only the bug-report form says "bug").
        QTest::newRow("support counts as suggestion")
            << "en" << int(HelpCenterSection::support) << "T" << "D" << ""
            << QByteArray("{\"type\":\"suggestion\",\"title\":\"T\",\"details\":\"D\",\"contactEmail\":\"\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}")
            << "Type: Suggestion\nTitle: T\nContact email: Not provided\nApp version: 1.0.1\n\nDetails\nD";
    }
    void payloadAndDraft()
    {
        QFETCH(QString, lang);
        QFETCH(int, section);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, email);
        QFETCH(QByteArray, json);
        QFETCH(QString, draft);
        const FeedbackForm form{HelpCenterSection(section), title, details, email};
        const HelpCenterBuildValues build = HelpCenterBuildValues::ofThisBuild();
        // Compared byte for byte, so the order of the keys and the lack of spaces count as much as
        // the values.
        QCOMPARE(feedbackPayloadJson(form, build), json);
        QCOMPARE(feedbackDraft(form, build, *language(lang)), draft);
        QCOMPARE(feedbackDraft(form, build, *language(lang)).split(u'\n').at(4), QString()); // the empty fifth line
    }

    void canSend_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("canSend");
        QTest::newRow("title and details") << "T" << "D" << "" << true;
        QTest::newRow("spaces only in the title") << "   " << "D" << "me@example.com" << false;
        QTest::newRow("white space only in the details") << "T" << "\n\t " << "" << false;
        QTest::newRow("nothing") << "" << "" << "" << false;
        // The address is not checked for its form: only title and details decide.
        QTest::newRow("an unchecked e-mail changes nothing") << "T" << "D" << "not an address" << true;
    }
    void canSend()
    {
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, email);
        QFETCH(bool, canSend);
        auto state = makeState(m_stub->endpoint());
        // The spy starts before the first setter. For "T" and "D" the title alone changes nothing,
        // the details turn canSend on, and the e-mail leaves it, which makes one signal. Rows that
        // never become sendable give none.
        QSignalSpy changed(state.get(), &HelpCenterState::canSendChanged);
        state->setTitle(title);
        state->setDetails(details);
        state->setEmail(email);
        QCOMPARE(state->canSend(), canSend);
        QCOMPARE(changed.size(), canSend ? 1 : 0);
        // A press while nothing can be sent posts nothing.
        state->submitFeedback();
        // Checked before the event loop runs again, so an accepted press must set `sending` at
        // once, and a refused one must leave it false.
        QCOMPARE(state->sending(), canSend);
        // Lets a started post end before the state goes out of scope. Where nothing was sent this
        // passes immediately.
        QTRY_VERIFY_WITH_TIMEOUT(!state->sending(), 5000);
    }

    void sendOutcomes_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("service"); // a status, "refused" or "silent"
        QTest::addColumn<bool>("sent");
        QTest::newRow("204 is sent") << "en" << "204" << true;
        QTest::newRow("200 in French is sent") << "fr" << "200" << true;
        // The first status above the 2xx range, so it marks where success ends: together with the
        // 200 and 204 rows it shows that a redirect answer counts as a failure.
        QTest::newRow("300 falls back") << "en" << "300" << false;
        QTest::newRow("404 falls back") << "en" << "404" << false;
        QTest::newRow("500 in French falls back") << "fr" << "500" << false;
        QTest::newRow("a refused connection falls back") << "en" << "refused" << false;
        // The stub holds its answer for up to 20 seconds, far longer than the 600 ms the state
        // waits, so it is the client's limit that ends this send.
        QTest::newRow("a service that never answers falls back") << "en" << "silent" << false;
    }
    void sendOutcomes()
    {
        QFETCH(QString, lang);
        QFETCH(QString, service);
        QFETCH(bool, sent);
        const bool refused = service == QLatin1String("refused");
        // toInt() gives 0 for the two words. That status plays no part: "refused" never reaches
        // the stub, and "silent" is given up before an answer comes.
        m_stub->answer(service.toInt(), service == QLatin1String("silent"));
        auto state = makeState(refused ? refusingEndpoint() : m_stub->endpoint(), lang);
        fill(*state);
        // Taken before the send, because a success empties the fields that the draft is built
        // from.
        const QString draft = state->mailBody();
        QSignalSpy toasts(&m_snackBar, &QuontaSnackBar::shown);

        state->submitFeedback();
        QVERIFY(state->sending());
        QVERIFY(!state->canSend()); // both buttons off while it runs
        state->submitFeedback();    // a second press does nothing
        // The limit leaves plenty of room above the 600 ms after which a silent service is given
        // up.
        QTRY_VERIFY_WITH_TIMEOUT(!state->sending(), 10000);

        const auto texts = language(lang);
        // Exactly one toast per send, which also shows that the second press did not add its own.
        QCOMPARE(toasts.size(), 1);
        if (sent) {
            QCOMPARE(toasts.first().first().toString(), texts->helpSent());
            QCOMPARE(m_copies, 0);
            QCOMPARE(state->title(), QString());
            QCOMPARE(state->details(), QString());
            QCOMPARE(state->email(), QString());
        } else {
            QCOMPARE(toasts.first().first().toString(), texts->helpSendFailed());
            QCOMPARE(m_copies, 1);
            QCOMPARE(m_clipboard, draft);
            QCOMPARE(state->title(), QStringLiteral(" Faster import ")); // kept as typed
            QVERIFY(state->canSend());
        }
        // A refused connection leaves nothing to look at in the stub. In the other cases one post
        // must be there, although submitFeedback() was called twice.
        if (!refused) {
            const auto posts = m_stub->posts();
            QCOMPARE(posts.size(), size_t(1));
            QCOMPARE(posts[0].path, std::string("/api/feedback"));
            QCOMPARE(posts[0].contentType, std::string("application/json"));
            // The body holds the trimmed texts, while on a failure the title field above still has
            // its spaces.
            QCOMPARE(QByteArray::fromStdString(posts[0].body),
                     QByteArray("{\"type\":\"suggestion\",\"title\":\"Faster import\",\"details\":\"It takes long.\",\"contactEmail\":\"me@example.com\",\"appVersion\":\"1.0.1\",\"platform\":\"linux\"}"));
        }
    }

    // The dialog closed while the post ran: a success is dropped, a failure still copies the
    // draft and, since the user's clipboard was replaced, says so in the window's toast.
    void closingDuringSend_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a success is dropped") << 204 << false;
        QTest::newRow("a failure copies and tells") << 500 << true;
    }
    void closingDuringSend()
    {
        QFETCH(int, status);
        QFETCH(bool, copied);
        // Held back, so the answer cannot come in before the state is destroyed below.
        m_stub->answer(status, true);
        auto state = makeState(m_stub->endpoint(), QStringLiteral("fr"));
        fill(*state, HelpCenterSection::bug);
        const QString draft = state->mailBody();
        QSignalSpy toasts(&m_snackBar, &QuontaSnackBar::shown);
        state->submitFeedback();
        // Waits until the request has really reached the service. Without this the state could be
        // gone before the post left, and the test would check something else.
        QTRY_COMPARE_WITH_TIMEOUT(m_stub->posts().size(), size_t(1), 5000);
        state.reset(); // the dialog closes
        m_stub->release();
        if (copied) {
            // These checks run the event loop while they wait, which is what lets the answer come
            // in after the state is gone.
            QTRY_COMPARE_WITH_TIMEOUT(m_copies, 1, 5000);
            QCOMPARE(m_clipboard, draft);
            QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, 5000);
            QCOMPARE(toasts.first().first().toString(), language(QStringLiteral("fr"))->helpSendFailed());
        } else {
            // The reply is in once the connection's request has gone; nothing followed it.
            QNetworkAccessManager probe;
            // There is no signal to wait for when nothing should happen. A second post, sent
            // through its own manager, keeps the event loop running for a full round trip, which
            // gives the first answer time to arrive before the zero counts are checked.
            QNetworkRequest request{QUrl(m_stub->endpoint())};
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            // The caller owns the reply. It is declared after the manager and so is destroyed
            // before it.
            std::unique_ptr<QNetworkReply> reply(probe.post(request, QByteArray("{}")));
            QSignalSpy done(reply.get(), &QNetworkReply::finished);
            QVERIFY(done.wait(5000));
            QCoreApplication::processEvents();
            QCOMPARE(toasts.size(), 0);
            QCOMPARE(m_copies, 0);
        }
    }

    void copyDraftKeepsFields()
    {
        auto state = makeState(m_stub->endpoint());
        fill(*state, HelpCenterSection::bug);
        QSignalSpy toasts(&m_snackBar, &QuontaSnackBar::shown);
        state->copyFeedback();
        // The fields are unchanged by the copy, so the draft built afresh here must equal the
        // copied one.
        QCOMPARE(m_clipboard, state->mailBody());
        QVERIFY(m_clipboard.startsWith(QStringLiteral("Type: Bug Report\n")));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Feedback draft copied"));
        QCOMPARE(state->title(), QStringLiteral(" Faster import "));
    }

    // Typing a title in the suggestion section and sending from the bug-report section sends
    // a bug with that title.
    void switchingSectionsKeepsTheTexts()
    {
        m_stub->answer(204, false);
        auto state = makeState(m_stub->endpoint());
        fill(*state, HelpCenterSection::suggestion);
        state->setSection(HelpCenterSection::bug);
        QCOMPARE(state->title(), QStringLiteral(" Faster import "));
        state->submitFeedback();
        QTRY_VERIFY_WITH_TIMEOUT(!state->sending(), 5000);
        const auto posts = m_stub->posts();
        QCOMPARE(posts.size(), size_t(1));
        // The start is enough, as the type comes first and the title second. The title is typed
        // under the suggestion section, so only the type may follow the switch.
        QVERIFY(QByteArray::fromStdString(posts[0].body).startsWith("{\"type\":\"bug\",\"title\":\"Faster import\","));
    }

    // Opening asks the window's dialogs for the help center on the section asked for, and
    // completes when it is answered.
    void opensThroughTheWindowsDialogs()
    {
        QStringList asked;
        QVariantMap properties;
        // The responder answers in place of a real dialog: it notes what was asked for and returns
        // an empty value, which is an answer all the same, so the task from open() can complete.
        DialogHost dialogs({.responder = [&](const QString &type, const QVariantMap &given) -> std::optional<QVariant> {
            asked << type;
            properties = given;
            return QVariant();
        }});
        Shell shell(nullptr);
        shell.setDialogs(&dialogs);
        QQmlEngine engine;
        quonta::provideToQml(engine, &shell);
        // A bare object placed in the engine's root context stands in for the QML item that would
        // normally ask for the dialog.
        QObject context;
        QQmlEngine::setContextForObject(&context, engine.rootContext());
        quonta::waitFor(HelpCenterDialog::open(&context, HelpCenterSection::bug));
        QCOMPARE(asked, QStringList{QStringLiteral("HelpCenterView")});
        QCOMPARE(properties.value(QStringLiteral("initialSection")).toInt(), int(HelpCenterSection::bug));
        // Without a section the support page is the default.
        quonta::waitFor(HelpCenterDialog::open(&context));
        QCOMPARE(properties.value(QStringLiteral("initialSection")).toInt(), int(HelpCenterSection::support));
    }

    // Shown for real in a window's root overlay: the dialog's own toasts come above it, and a
    // click on the barrier ends the opening's task.
    void toastsShowAboveTheDialog()
    {
        registerThemeFonts();
        // Still null here, because the window is only created further down. Both functions capture
        // the variable by reference, so they return the real overlay once it is set.
        QQuickItem *overlay = nullptr;
        WindowUi ui{WindowUi::Dependencies{.overlay = [&] { return overlay; }}};
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        DialogHost dialogs({.overlay = [&] { return overlay; }});
        Shell shell(nullptr);
        shell.setDialogs(&dialogs);
        quonta::provideToQml(engine, &shell);
        QQmlComponent host(&engine);
        host.setData(kOverlayHost, QUrl(QStringLiteral("qrc:/test/OverlayHost.qml")));
        // The caller owns what create() returns. The window is declared after the engine and so is
        // destroyed before it.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        overlay = window->property("overlay").value<QQuickItem *>();
        auto *content = window->property("content").value<QQuickItem *>();
        // Gives the content the focus first, so the last check can tell that it came back.
        content->forceActiveFocus();

        // The task is kept and not awaited: it ends only when the dialog is answered, and the test
        // must act on the dialog until then.
        auto opening = HelpCenterDialog::open(overlay, HelpCenterSection::bug);
        QQuickItem *view = nullptr;
        // The view may take a few turns of the event loop to appear, so the condition itself
        // assigns it and is tried again until the overlay has a first child.
        QTRY_VERIFY_WITH_TIMEOUT((view = overlay->childItems().isEmpty() ? nullptr : overlay->childItems().first()), 5000);
        auto *state = view->property("helpState").value<HelpCenterState *>();
        QVERIFY(state);
        QCOMPARE(state->section(), HelpCenterSection::bug);
        QVERIFY(view->hasActiveFocus()); // the window's keys do not reach the content meanwhile
        state->setTitle(QStringLiteral("T"));
        state->setDetails(QStringLiteral("D"));
        state->copyFeedback();
        QVERIFY(ui.snackBar()->card());
        QCOMPARE(ui.snackBar()->card()->parentItem(), overlay);
        // Siblings with the same z are painted in the order of the child list, so a later place
        // means the toast lies on top of the dialog.
        QVERIFY(overlay->childItems().indexOf(ui.snackBar()->card()) > overlay->childItems().indexOf(view));
        QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("help-toast-en.png")));
        // Neither the copy nor its toast may end the dialog; only the click below does.
        QVERIFY(!opening.isReady());
        QTRY_COMPARE_WITH_TIMEOUT(view->opacity(), 1.0, 5000); // faded in
        // A point in the corner of the 1100 by 820 window, outside the panel and so on the
        // barrier.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY_WITH_TIMEOUT(opening.isReady(), 5000);
        QCOMPARE(window->activeFocusItem(), content); // the window's keys work again
    }

    void aRefusedAddressIsOnlyLogged()
    {
        // Qt Test also fails the test if this warning does not appear, so the log line is checked
        // along with the false result.
        QTest::ignoreMessage(QtWarningMsg, "Could not launch http://[broken");
        QVERIFY(!HelpCenterLinks::launch(QStringLiteral("http://[broken")));
    }

    // The dialog on a window: each section, the texts the two forms share, and the barrier.
    void dialog_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void dialog()
    {
        QFETCH(QString, lang);
        registerThemeFonts();
        WindowUi ui{WindowUi::Dependencies{}};
        // Set before the QML is created, so the dialog shows the chosen language from its first
        // frame.
        ui.localization()->apply(lang);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        QQmlComponent host(&engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *dialog = window->property("dialog").value<QObject *>();
        // The view's type is not known to this code, so its method is called by name, just as its
        // properties are read by name.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 5000);
        auto *state = dialog->property("helpState").value<HelpCenterState *>();
        QVERIFY(state);
        QCOMPARE(state->section(), HelpCenterSection::support);

        // Searches afresh on each call instead of keeping pointers, so it also finds pages that
        // were created after a switch.
        const auto item = [&](const char *name) { return findItem(window->contentItem(), QLatin1String(name)); };
        const auto shoot = [&](const QString &name) {
            QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("help-%1-%2.png").arg(name, lang)));
        };
        const auto click = [&](QQuickItem *target) {
            QVERIFY(target);
            // Mouse events take window positions, so the item's centre is mapped from its own
            // coordinates to those of the scene.
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        };
        // A missing page counts as not shown. One that exists must be both enabled and visible.
        const auto shown = [&](const char *section) {
            QQuickItem *page = item(section);
            return page && page->isEnabled() && page->isVisible();
        };

        QTRY_VERIFY_WITH_TIMEOUT(shown("helpSection-support"), 5000);
        shoot(QStringLiteral("support"));
        click(item("helpTile-suggestion"));
        QTRY_COMPARE_WITH_TIMEOUT(state->section(), HelpCenterSection::suggestion, 5000);
        QQuickItem *suggestionTitle = findItem(item("helpSection-suggestion"), QStringLiteral("helpTitleField"));
        QVERIFY(suggestionTitle);
        suggestionTitle->forceActiveFocus();
        typeText(window.get(), "Dark mode");
        QCOMPARE(state->title(), QStringLiteral("Dark mode"));
        // The details are still empty, so the title alone is not enough.
        QVERIFY(!state->canSend());
        shoot(QStringLiteral("suggestion"));

        click(item("helpNav-bug"));
        QTRY_COMPARE_WITH_TIMEOUT(state->section(), HelpCenterSection::bug, 5000);
        // The section in the state changes first and the pages follow, so this waits until the new
        // page is in and the old one is out.
        QTRY_VERIFY_WITH_TIMEOUT(shown("helpSection-bug") && !shown("helpSection-suggestion"), 5000);
        QQuickItem *bugTitle = findItem(item("helpSection-bug"), QStringLiteral("helpTitleField"));
        // The title was typed into the other form. Finding it here shows that both fields follow
        // the one text held by the state.
        QCOMPARE(bugTitle->property("text").toString(), QStringLiteral("Dark mode"));
        QQuickItem *bugDetails = findItem(item("helpSection-bug"), QStringLiteral("helpDetailsField"));
        bugDetails->forceActiveFocus();
        typeText(window.get(), "Steps");
        QVERIFY(state->canSend());
        QVERIFY(findItem(item("helpSection-bug"), QStringLiteral("helpSend"))->isEnabled());
        shoot(QStringLiteral("bug"));
        // Cleared by a successful send: both forms show empty fields again.
        state->setTitle(QString());
        // Typing into a field must not cut its tie to the state: both were filled by keys or by
        // the other form, and both have to follow a change made in C++.
        QCOMPARE(bugTitle->property("text").toString(), QString());
        QCOMPARE(suggestionTitle->property("text").toString(), QString());
        // The details still say "Steps"; the missing title alone turns the button off.
        QVERIFY(!findItem(item("helpSection-bug"), QStringLiteral("helpSend"))->isEnabled());

        click(item("helpNav-about"));
        QTRY_COMPARE_WITH_TIMEOUT(state->section(), HelpCenterSection::about, 5000);
        shoot(QStringLiteral("about"));

        // A click on the barrier beside the panel closes the dialog.
        QSignalSpy answered(dialog, SIGNAL(answered(QVariant)));
        // The spy names its signal as text, because `dialog` is held as a plain QObject here and
        // offers no member to point at.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 5000);
    }
};

QTEST_MAIN(HelpCenterTest)
#include "help_center_test.moc"
