// The Apps & devices page in the settings window over the real engine on a temporary library,
// with the engine's own loopback API and phones' server and a phone client of the tests': access
// switched on, a phone paired from the copied connection code, a second one while the first is
// listed, pause, allow and revoke behind the confirmation, access off; the QR code read back by a
// QR reader; the section search; the page, the card and both store dialogs in English and French.
#include "api/api_server.h"
#include "api/settings.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/settings/ui/settings_window.h"
#include "localization/localization.h"
#include "mobile_access_states.h"
#include "phone_client.h"
#include "support/host_window.h"
#include "support/screenshots.h"
#include "stub_http_server.h"
#include "support/temporary_libraries.h"
#include "api/init.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <zbar.h>

// Drives the Apps & devices page in a real window and checks the result at three places: the state
// objects, the visible items and the answers a phone client gets. One engine, library and scope
// serve all the tests, while init() opens a new window and settings context for each and cleanup()
// closes it and switches access off. Tests reach the page through openPage() and readyView(),
// which search the live object tree and wait for it to settle. Dialogs are answered from m_answers
// and the LAN address comes from m_lan, so a test sets these before the step that needs them. The
// QML plugins are linked statically and have to be imported by name.
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPagesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HelpCenterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryMergePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconPickerPlugin)

namespace {

// Upper limit in milliseconds for a single wait; a wait returns as soon as its condition holds.
constexpr int kWait = 20000;

// QML source of the window that init() opens. The overlay fills the window at z 100, so what is
// placed in it is drawn above its siblings.
constexpr auto kHost = "import QtQuick\n"
                       "import QtQuick.Window\n"
                       "import Quonta.Core\n"
                       "Window {\n"
                       "    width: 1200; height: 900; visible: true; color: '#202226'\n"
                       "    property AppScope scope: null\n"
                       "    property alias overlay: overlay\n"
                       "    Item { id: overlay; anchors.fill: parent; z: 100 }\n"
                       "}\n";

// Reads the setting from the engine and not from the page's state, so it shows what was really
// saved.
std::optional<QString> stored(const QString &key)
{
    return quonta::waitFor(api::getSetting(key));
}

// Every QR code the reader finds in the picture.
QStringList readQrCodes(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    // Copied row by row because QImage pads its lines to a multiple of four bytes, while the
    // reader expects exactly width times height. A picture 101 pixels wide has lines of 104 bytes,
    // of which 101 are taken.
    for (int y = 0; y < grey.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    zbar::ImageScanner scanner;
    // Switches every kind of code off first, then QR alone on; in the other order the QR reader
    // would be off as well.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Y800 is one byte of brightness per pixel. The image refers to the buffer without copying it,
    // so bytes must stay alive and unchanged until the scan is done.
    zbar::Image image(unsigned(grey.width()), unsigned(grey.height()), "Y800", bytes.constData(), unsigned(bytes.size()));
    scanner.scan(image);
    QStringList out;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        out << QString::fromStdString(symbol->get_data());
    return out;
}

} // namespace

// The library is shared by all the tests, so a device paired in one is still listed in the next.
// Qt Test runs the slots in the order they are declared.
class PairingViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    quonta_test::HostWindow m_host;
    // Made once for all the tests, unlike m_context, which is rebuilt for each window.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<SettingsContext> m_context;
    // Prepared answers by dialog type. An entry holding an empty QVariant is a dismissed dialog,
    // which is not the same as having no entry.
    QHash<QString, QVariant> m_answers;
    // The type of each dialog asked for since init(), in order and with repeats, so a test can
    // count them.
    QStringList m_asked;
    // What the card's LAN finder returns; nullopt plays a machine without a usable address.
    std::optional<QString> m_lan = QStringLiteral("127.0.0.1");

    // Repeaters' delegates hang in the visual tree only, so both trees are walked.
    template<class T> static T *walk(QObject *from, const std::function<bool(T *)> &match)
    {
        if (!from)
            return nullptr;
        // The object itself is tried before its children, so the outermost match on a branch wins.
        if (T *t = qobject_cast<T *>(from); t && match(t))
            return t;
        for (QObject *child : from->children())
            if (T *t = walk<T>(child, match))
                return t;
        // A visual child whose QObject parent is this same item was already walked by the loop
        // above. Skipping it keeps the search from doubling its work at each level.
        if (auto *i = qobject_cast<QQuickItem *>(from))
            for (QQuickItem *child : i->childItems())
                if (child->parent() != from)
                    if (T *t = walk<T>(child, match))
                        return t;
        return nullptr;
    }
    // The first item with this object name, or null when the page has not created it.
    QQuickItem *item(const QString &name) const
    {
        return walk<QQuickItem>(m_host.overlay(), [&](QQuickItem *i) { return i->objectName() == name; });
    }
    template<class T> T *find() const
    {
        return walk<T>(m_host.overlay(), [](T *) { return true; });
    }
    // isVisible() also takes the ancestors into account, so an item inside a hidden panel counts
    // as not shown.
    bool shown(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // Waits until the card exists and has loaded its settings. The card belongs to the page, so
    // the pointer must not be used after closeWindow(); null means no card appeared in time.
    MobileAccessCardState *openPage()
    {
        SettingsWindow::openTo(m_context.get(), QStringLiteral("Apps & devices"));
        MobileAccessCardState *card = nullptr;
        QTest::qWaitFor([&] { return (card = find<MobileAccessCardState>()) && !card->loading(); }, kWait);
        return card;
    }
    // Done when the card has left the tree and not merely when the key was sent, so that a
    // following openPage() cannot find the old card.
    bool closeWindow()
    {
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
        return QTest::qWaitFor([&] { return !find<MobileAccessCardState>(); }, kWait);
    }
    // The pairing view once its probe and first list are in.
    PairingViewState *readyView()
    {
        PairingViewState *view = nullptr;
        // Searched again at every turn, because the view is created some time after access is
        // switched on and may not exist at the first look.
        QTest::qWaitFor([&] { return (view = find<PairingViewState>()) && view->runtimeSupported() && !view->busy(); }, kWait);
        return view;
    }
    QStringList listedNames(PairingViewState *view) const
    {
        QStringList names;
        // The role after Qt::UserRole holds the device's name; the one after that holds whether it
        // is enabled. Names come in the order of the list.
        for (int i = 0; i < view->devices()->count(); ++i)
            names << view->devices()->data(view->devices()->index(i), Qt::UserRole + 1).toString();
        return names;
    }
    // A phone pairs from the connection code "Copy connection code" put on the clipboard.
    phone::PhoneClient pairFromClipboard(PairingViewState *view, const QString &name)
    {
        // Cleared first: if nothing were copied, the phone would find an empty text and fail
        // instead of reading the code of an earlier invitation.
        QGuiApplication::clipboard()->clear();
        view->copyInvitation();
        phone::PhoneClient phone(name.toStdString());
        const QString code = QGuiApplication::clipboard()->text();
        if (!phone.readConnectionCode(code.toStdString()) || phone.pair() != 200)
            qWarning() << "the phone could not pair from" << code.left(40);
        return phone;
    }
    void shot(const QString &name)
    {
        // The language is part of the file name, so the English and French runs do not overwrite
        // each other's pictures.
        const QString language = m_host.ui.localization()->current().localeName();
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("apps-devices-%1-%2.png").arg(name, language)));
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Pairing"));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{});
        // The API server picks its port when it starts; the scope has to learn it before a page
        // makes its first request.
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        // Reads m_lan at each call, so a test can change the address while the engine keeps
        // running.
        MobileAccessCardState::setLanFinderForTests([this] { return m_lan; });
        m_host.prepare();
    }

    void init()
    {
        m_answers.clear();
        m_asked.clear();
        m_lan = QStringLiteral("127.0.0.1");
        DialogHost::Dependencies deps;
        // Records the type before looking for an answer, so dialogs without a prepared answer are
        // counted too.
        deps.responder = [this](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            m_asked << type;
            if (m_answers.contains(type))
                return m_answers.value(type);
            return std::nullopt;
        };
        // Opened before the settings context is made, because the context takes the dialog host
        // from the open window.
        QVERIFY2(m_host.open(kHost, m_scope.get(), deps), qPrintable(m_host.error));
        m_context = std::make_unique<SettingsContext>(SettingsContext::Dependencies{.scope = m_scope.get(), .dialogs = m_host.dialogs.get()});
        quonta::provideToQml(m_host.engine, m_context.get());
    }

    // Runs after failed tests as well. Access is a setting of the shared library, and the tests
    // that open the page start from it being off; the access token is left in place.
    void cleanup()
    {
        m_host.close();
        m_host.ui.localization()->apply(QStringLiteral("en"));
        quonta::waitFor(api::setSetting({.key = QStringLiteral("library.security.mobile_access_enabled"), .value = QStringLiteral("false")}));
    }

    void aPhonePairsIsManagedAndRevoked()
    {
        MobileAccessCardState *card = openPage();
        QVERIFY(card);
        // Relies on cleanup() of any earlier test. The pairing panel must be absent as long as
        // access is off.
        QVERIFY(!card->enabled());
        QVERIFY(!shown(QStringLiteral("mobilePairingPanel")));

        // Switching on stores a token first, then the switch.
        card->setAccess(true);
        // The token and the switch are saved one after the other, so both conditions are awaited
        // before the stored values are read.
        QTRY_VERIFY_WITH_TIMEOUT(card->enabled() && !card->saving(), kWait);
        const auto token = stored(QStringLiteral("library.security.mobile_access_token"));
        // The token is 32 lowercase hexadecimal digits. It is kept in a variable to be compared
        // after access has been off and on again.
        QVERIFY(token && QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(*token).hasMatch());
        QCOMPARE(stored(QStringLiteral("library.security.mobile_access_enabled")), std::optional<QString>("true"));
        PairingViewState *view = readyView();
        QVERIFY(view);
        // Needs a library without devices, so no earlier test may leave one paired.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("mobilePairingEmpty")), kWait);

        // The first phone pairs; the list shows it at the next notice and the QR code goes.
        view->createInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasInvitation() && shown(QStringLiteral("mobilePairingQrCode")), kWait);
        QCOMPARE(view->invitationLifetime(), 180);
        phone::PhoneClient first = pairFromClipboard(view, QStringLiteral("Anna's phone"));
        // The helper only warns when pairing fails, so success is checked here.
        QVERIFY(!first.token().empty());
        // Both changes come from one event: the new device in the list is what makes the view drop
        // its invitation.
        QTRY_VERIFY_WITH_TIMEOUT(!view->hasInvitation() && listedNames(view) == QStringList{"Anna's phone"}, kWait);
        QVERIFY(shown(QStringLiteral("mobileDeviceCard:Anna's phone")));

        // A second phone pairs while the first is listed.
        view->createInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasInvitation(), kWait);
        // A change that adds no device (another invitation's end) leaves the QR code up.
        view->refreshDevices();
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kWait);
        QVERIFY(view->hasInvitation());
        phone::PhoneClient second = pairFromClipboard(view, QStringLiteral("Tablet"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->hasInvitation() && listedNames(view).size() == 2, kWait);

        // Pause, allow.
        const QString firstId = QString::fromStdString(first.deviceId());
        view->setDeviceEnabled(firstId, false);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy() && !view->devices()->data(view->devices()->index(0), Qt::UserRole + 2).toBool(), kWait);
        // The phone is still known but paused, so it gets 403; once revoked it will get 401.
        QCOMPARE(first.assets().status, 403);
        view->setDeviceEnabled(firstId, true);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy() && view->devices()->data(view->devices()->index(0), Qt::UserRole + 2).toBool(), kWait);
        QCOMPARE(first.assets().status, 200);

        // A dismissed confirmation revokes nothing; a confirmed one does.
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), QVariant());
        view->revokeDevice(firstId, QStringLiteral("Anna's phone"));
        // The count is 1 because init() emptied m_asked; it proves that the question was asked
        // before the list is found unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("GlassConfirmationDialog")), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kWait);
        QCOMPARE(listedNames(view).size(), 2);
        // Checked from the phone's side too: the device still gets its data and did not just stay
        // in the list.
        QCOMPARE(first.assets().status, 200);
        // Replaces the earlier answer for the same type, so this time the dialog is confirmed.
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        view->revokeDevice(firstId, QStringLiteral("Anna's phone"));
        QTRY_VERIFY_WITH_TIMEOUT(listedNames(view) == QStringList{"Tablet"}, kWait);
        QCOMPARE(first.assets().status, 401);
        // Revoking one device must leave the access of the other alone.
        QCOMPARE(second.assets().status, 200);

        // An invitation the view drops is cancelled: a phone cannot claim it after access goes.
        view->createInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasInvitation(), kWait);
        QGuiApplication::clipboard()->clear();
        view->copyInvitation();
        phone::PhoneClient late("Late");
        // The phone takes the complete code before the invitation is cancelled, so a refusal
        // afterwards can come only from the engine.
        QVERIFY(late.readConnectionCode(QGuiApplication::clipboard()->text().toStdString()));
        view->cancelInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(!view->hasInvitation(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(late.pair(), 401, kWait);

        // Access off: the view goes, the phones' server stops.
        card->setAccess(false);
        QTRY_VERIFY_WITH_TIMEOUT(!find<PairingViewState>(), kWait);
        // Status 0 means there was no HTTP answer at all, unlike the 401 or 403 of a running
        // server.
        QCOMPARE(second.assets().status, 0);
        // Off and on again keeps the token.
        card->setAccess(true);
        QTRY_VERIFY_WITH_TIMEOUT(card->enabled() && readyView(), kWait);
        QCOMPARE(stored(QStringLiteral("library.security.mobile_access_token")), token);
        // Retried because the phones' server needs time to start again. The tablet gets in with
        // its old credentials, so switching access off does not undo a pairing.
        QTRY_COMPARE_WITH_TIMEOUT(second.assets().status, 200, kWait);
        QVERIFY(closeWindow());
    }

    void theQrCodeReadsBackAsTheConnectionCode()
    {
        MobileAccessCardState *card = openPage();
        QVERIFY(card);
        card->setAccess(true);
        PairingViewState *view = readyView();
        QVERIFY(view);
        view->createInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasInvitation() && shown(QStringLiteral("mobilePairingQrBox")), kWait);
        // Layout has to be finished before the box is measured, or the cut below could miss the
        // code.
        QVERIFY(QQuickTest::qWaitForPolish(m_host.window.get()));
        QQuickItem *box = item(QStringLiteral("mobilePairingQrBox"));
        const QRectF area = box->mapRectToScene(box->boundingRect());
        const QImage picture = testsupport::settledPicture(m_host.window.get());
        const qreal ratio = m_host.window->devicePixelRatio();
        // The item is measured in logical pixels and the picture in device pixels, hence the
        // ratio. At a ratio of 2, a box 200 wide becomes 400 pixels, and the margin of 12 on each
        // side makes 424. The margin keeps some of the surroundings around the code.
        const QImage qr = picture.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect().adjusted(-12, -12, 12, 12));
        testsupport::keepShot(qr, QStringLiteral("apps-devices-qr-read.png"));
        // Comparing whole lists demands exactly one code in the cut, with the same text as the
        // payload.
        QCOMPARE(readQrCodes(qr), QStringList{view->payload()});
        // Checked up to the colon after the address, since the port differs from run to run.
        QVERIFY(view->payload().startsWith(QStringLiteral("{\"schema_version\":1,\"base_uri\":\"http://127.0.0.1:")));
        QVERIFY(closeWindow());
    }

    void anExpiredInvitationIsCancelledOnTheServer_data()
    {
        QTest::addColumn<QByteArray>("invitation");
        QTest::addColumn<QByteArray>("cancel"); // the request line expected, empty: none
        // 0.9 seconds has the integer part 0, so the invitation ends as soon as it arrives. The
        // slash in the id must appear as %2F in the request.
        QTest::newRow("an id") << QByteArray("{\"invitation_id\":\"inv/1\",\"expires_in_seconds\":0.9}")
                               << QByteArray("DELETE /api/pairing-v2/invitations/inv%2F1 HTTP/1.1");
        QTest::newRow("no id") << QByteArray("{\"expires_in_seconds\":0.9}") << QByteArray();
    }
    void anExpiredInvitationIsCancelledOnTheServer()
    {
        QFETCH(QByteArray, invitation);
        QFETCH(QByteArray, cancel);
        StubHttpServer stub;
        // One stub plays both the API and the phones' server, told apart by the request line. What
        // matches no case, such as the device list and the DELETE, gets an empty list.
        stub.answer = [&](const QByteArray &line) {
            if (line.startsWith("GET /api/mobile/compatibility"))
                return StubHttpServer::Answer{StubHttpServer::Mode::reply, 200, "{\"pairing_v2\":{\"runtime_supported\":true}}"};
            if (line.startsWith("GET /api/pairing-v2/events"))
                return StubHttpServer::Answer{StubHttpServer::Mode::openStream, 200, {}};
            if (line.startsWith("POST /api/pairing-v2/invitations"))
                return StubHttpServer::Answer{StubHttpServer::Mode::reply, 200, invitation};
            return StubHttpServer::Answer{StubHttpServer::Mode::reply, 200, "{\"devices\":[]}"};
        };
        // Used without a page, so the test sets the ports, library and address that the page would
        // otherwise supply, all before start().
        PairingViewState view;
        view.setApiPort(stub.port());
        view.setMobilePort(stub.port());
        // A real id is needed: the client refuses an empty one before it sends anything.
        view.setLibraryId(api::getCurrentLibraryId());
        view.setLanAddress(QStringLiteral("192.168.1.20"));
        view.start();
        QTRY_VERIFY_WITH_TIMEOUT(view.runtimeSupported() && !view.busy(), kWait);
        view.createInvitation();
        // Its lifetime is the integer part of what the engine said: none left, so it goes at once.
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy() && !view.hasInvitation(), kWait);
        // Collects the DELETE requests seen so far. Being a function, it is evaluated anew on each
        // retry of the comparison below.
        const auto deletes = [&] {
            QList<QByteArray> out;
            for (const QByteArray &l : stub.requestLines())
                if (l.startsWith("DELETE "))
                    out << l;
            return out;
        };
        if (cancel.isEmpty()) {
            // Nothing to name: dropped here, nothing sent (a later list request proves the queue moved on).
            view.refreshDevices();
            // The first list request comes from start(), the second from the refresh just made.
            QTRY_VERIFY_WITH_TIMEOUT(stub.requestLines().count(QByteArray("GET /api/pairing-v2/devices HTTP/1.1")) >= 2, kWait);
            QVERIFY(deletes().isEmpty());
        } else {
            // The whole list is compared, so a second cancellation of the same invitation would
            // fail the test too.
            QTRY_COMPARE_WITH_TIMEOUT(deletes(), QList<QByteArray>{cancel}, kWait);
        }
    }

    void sectionsFollowTheSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("devices");
        QTest::addColumn<bool>("apps");
        QTest::newRow("clipper") << "clipper" << false << true;
        QTest::newRow("device") << "device" << true << false;
        // Both sections answer to this word, while "settings" in the next row matches neither.
        QTest::newRow("mobile") << "mobile" << true << true;
        QTest::newRow("settings") << "settings" << false << false;
        QTest::newRow("pairing") << "pairing" << true << false;
        QTest::newRow("web clip") << "web clip" << false << true;
        // Each word alone finds the devices section, yet together they find nothing: the query is
        // matched as one phrase and not word by word.
        QTest::newRow("mobile pairing") << "mobile pairing" << false << false;
    }
    void sectionsFollowTheSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, devices);
        QFETCH(bool, apps);
        // The search rule needs no engine data or window, so a bare page state is enough.
        AppsDevicesPageState page;
        QCOMPARE(page.devicesShown(query), devices);
        QCOMPARE(page.appsShown(query), apps);
    }

    void thePageItsStatesAndDialogsShow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void thePageItsStatesAndDialogsShow()
    {
        QFETCH(QString, language);
        // Set before the page opens, so all its texts are created in the language under test.
        m_host.ui.localization()->apply(language);
        MobileAccessCardState *card = openPage();
        QVERIFY(card);
        QVERIFY(shown(QStringLiteral("appsDevicesQuontaApps")));
        shot(QStringLiteral("page-off"));

        // Without an address there is nothing a phone could connect to, so the page must show its
        // "not ready" text even though access is on.
        m_lan.reset();
        card->setAccess(true);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("mobilePairingNotReadyText")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find<PairingViewState>() && !find<PairingViewState>()->busy(), kWait);
        shot(QStringLiteral("no-address"));
        // The page is closed and opened again after the address is restored, so the new card asks
        // the finder afresh.
        QVERIFY(closeWindow());

        m_lan = QStringLiteral("127.0.0.1");
        // The earlier card went with its window, so the pointer is fetched again. Access is still
        // stored as on, which is why readyView() works without another setAccess().
        card = openPage();
        PairingViewState *view = readyView();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("mobilePairingConnect")), kWait);
        shot(QStringLiteral("listing"));
        view->createInvitation();
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("mobilePairingQrCode")), kWait);
        shot(QStringLiteral("qr"));
        // Takes the invitation away before the dialogs are pictured.
        view->cancelInvitation();

        auto *page = item(QStringLiteral("settingsPage"))->findChild<QQuickItem *>();
        QObject *mobileStore = nullptr;
        // The dialog is looked for by object name under the window first, then through the page's
        // property; the assignments within the condition leave the one found in mobileStore.
        QTRY_VERIFY_WITH_TIMEOUT((mobileStore = m_host.window->findChild<QObject *>(QStringLiteral("mobileStoreDialog"))) ||
                                     (page && (mobileStore = page->property("mobileStoreDialog").value<QObject *>())),
                                 kWait);
        // Called by name, since the dialog is known here only as a QObject.
        QMetaObject::invokeMethod(mobileStore, "open");
        // For a Qt Quick popup, opened turns true once the opening transition is over, so the
        // picture does not catch it half faded in.
        QTRY_VERIFY_WITH_TIMEOUT(mobileStore->property("opened").toBool(), kWait);
        shot(QStringLiteral("mobile-store"));
        QMetaObject::invokeMethod(mobileStore, "close");
        // Waits for the first dialog to be gone, so that it is not in the picture of the second.
        QTRY_VERIFY_WITH_TIMEOUT(!mobileStore->property("visible").toBool(), kWait);
        QObject *clipperStore = page->property("clipperStoreDialog").value<QObject *>();
        QVERIFY(clipperStore);
        QMetaObject::invokeMethod(clipperStore, "open");
        QTRY_VERIFY_WITH_TIMEOUT(clipperStore->property("opened").toBool(), kWait);
        shot(QStringLiteral("clipper-store"));
        QMetaObject::invokeMethod(clipperStore, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!clipperStore->property("visible").toBool(), kWait);
        QVERIFY(closeWindow());
    }
};

// A GUI application is needed here for the window, its key events and the clipboard.
QTEST_MAIN(PairingViewTest)
#include "pairing_view_test.moc"
