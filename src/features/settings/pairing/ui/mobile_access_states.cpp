/*
 * Holds the state behind the mobile access switch, the pairing view, its QR code and the page with
 * the store links. The card reads the stored switch, follows the local server for its API port and
 * asks that API for the phones' port. The pairing view, given ports, library and LAN address,
 * makes one admin client in start(), reloads the device list at each change notice and keeps at
 * most one invitation. Work that waits runs in coroutines holding a QPointer to their object,
 * which they check after waiting before touching it again, since the view or card can be gone by
 * then.
 */
#include "mobile_access_states.h"

#include "api/init.h"
#include "api/settings.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/user_errors.h"
#include "localization/localization.h"
#include "pairing_rules.h"
#include "widgets/qml_dialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPainter>
#include <QUuid>
#include <qrcodegen/qrcodegen.hpp>

namespace {

// The switch is stored as text: "true" is on, and any other value or none reads as off.
const QString kEnabledKey = QStringLiteral("library.security.mobile_access_enabled");
const QString kTokenKey = QStringLiteral("library.security.mobile_access_token");

// What the view drops, the server forgets if it can: a failed cancel shows nothing, since the
// invitation runs out on its own.
QCoro::Task<void> cancelQuietly(QPointer<MobilePairingV2AdminClient> admin, QString invitationId)
{
    if (!admin)
        co_return;
    try {
        auto cancel = admin->cancelInvitation(invitationId);
        co_await cancel;
    } catch (const std::exception &) {
    }
}

// One finder serves all cards of the process. It is returned by reference so that the test hook
// can replace it in place.
std::function<std::optional<QString>()> &lanFinder()
{
    static std::function<std::optional<QString>()> finder = findLanAddress;
    return finder;
}

std::optional<int> portOfBaseUrl(const std::optional<QString> &baseUrl)
{
    if (!baseUrl)
        return std::nullopt;
    // QUrl gives -1 when the address names no port, not the scheme's default. A base URL ending in
    // ":8123" gives 8123; one without a port gives none.
    const QUrl url(*baseUrl);
    if (!url.isValid() || url.port() <= 0)
        return std::nullopt;
    return url.port();
}

// The 32 hexadecimal digits of a new random UUID.
QString newAccessToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
}

} // namespace

// createInvitation reads Qt::UserRole as the device id, so it relies on "deviceId" being the first
// role. A device without an update time gives an invalid QVariant, which the view can tell from a
// date.
LinkedDeviceRows::LinkedDeviceRows(QObject *parent)
    : ListModel<LinkedMobileDevice>(
          {{"deviceId", [](const LinkedMobileDevice &d) { return QVariant(d.deviceId); }},
           {"displayName", [](const LinkedMobileDevice &d) { return QVariant(d.displayName); }},
           {"accessEnabled", [](const LinkedMobileDevice &d) { return QVariant(d.enabled()); }},
           {"updatedAt", [](const LinkedMobileDevice &d) { return d.updatedAt ? QVariant(d.updatedAt->toLocalTime()) : QVariant(); }}},
          [](const LinkedMobileDevice &d) { return d.deviceId; }, parent)
{
}

// ---- the card

void MobileAccessCardState::setLanFinderForTests(std::function<std::optional<QString>()> finder)
{
    // An empty function brings back the real finder.
    lanFinder() = finder ? std::move(finder) : std::function<std::optional<QString>()>(findLanAddress);
}

MobileAccessCardState::MobileAccessCardState(QObject *parent) : QObject(parent)
{
    // Only set up here; load() starts the timer once the stored switch has been read.
    m_lanTimer.setInterval(kLanRefresh);
    connect(&m_lanTimer, &QTimer::timeout, this, &MobileAccessCardState::refreshLan);
    m_notifier.prime(*this);
}

MobileAccessCardState::~MobileAccessCardState()
{
    // QObject's own destructor would cut the connection only after this class's members are gone.
    disconnect(m_serverFollow);
}

void MobileAccessCardState::setContext(SettingsContext *context)
{
    // Setting the same context again causes no new load.
    if (context == m_context)
        return;
    m_context = context;
    emit contextChanged();
    // Without this, the server of the earlier context would go on triggering readPorts.
    disconnect(m_serverFollow);
    if (AppScope *scope = context ? context->scope() : nullptr) {
        if (LocalServerState *server = RuntimeScope::of(*scope).localServerStateProvider())
            m_serverFollow = connect(server, &LocalServerState::stateChanged, this, &MobileAccessCardState::readPorts);
    }
    // Both also run for a null context; readPorts then clears the API port, the phones' port and
    // the library id.
    load();
    readPorts();
}

void MobileAccessCardState::load()
{
    m_loading = true;
    m_loadFailed = false;
    changed();
    // The lambda captures nothing and takes its state as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the lambda at the end of this
    // statement.
    [](QPointer<MobileAccessCardState> self) -> QCoro::Task<void> {
        std::optional<QString> enabled;
        try {
            auto readEnabled = api::getSetting(kEnabledKey);
            enabled = co_await readEnabled;
            // The token's value is not used here, but a failed read of it fails the load just as
            // the switch's does.
            auto readToken = api::getSetting(kTokenKey);
            co_await readToken;
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            // Shown with Retry, and said why.
            self->m_loading = false;
            self->m_loadFailed = true;
            self->changed();
            emit self->toast(userErrorMessage(Localization::textsFor(self.data()), e, "Mobile access read failed"));
            co_return;
        }
        if (!self)
            co_return;
        self->m_enabled = enabled == QLatin1String("true");
        self->m_lanAddress = lanFinder()();
        self->m_loading = false;
        self->changed();
        self->m_lanTimer.start();
    }(this);
}

// Ignored while a load is running, so repeated clicks do not start a second one.
void MobileAccessCardState::retryLoad()
{
    if (!m_loading)
        load();
}

// Runs at each timer tick and tells the view only when the address differs, which includes gaining
// or losing one.
void MobileAccessCardState::refreshLan()
{
    const std::optional<QString> now = lanFinder()();
    if (now == m_lanAddress)
        return;
    m_lanAddress = now;
    changed();
}

void MobileAccessCardState::readPorts()
{
    AppScope *scope = m_context ? m_context->scope() : nullptr;
    LocalServerState *server = scope ? RuntimeScope::of(*scope).localServerStateProvider() : nullptr;
    const std::optional<int> api = server ? portOfBaseUrl(server->state()) : std::nullopt;
    // The phones' port was learned through the old API port, so it goes when that one changes.
    if (api != m_apiPort) {
        m_apiPort = api;
        m_mobilePort.reset();
    }
    // Cleared first, so that a failed or empty read leaves no library rather than the previous
    // one.
    m_libraryId.reset();
    if (m_apiPort) {
        try {
            const QString id = api::getCurrentLibraryId();
            if (!id.isEmpty())
                m_libraryId = id;
        } catch (const std::exception &) {
        }
    }
    changed();
    // A known phones' port is kept: a state change with the same API port asks nothing new.
    if (m_apiPort && !m_mobilePort)
        resolvePort();
}

void MobileAccessCardState::resolvePort()
{
    if (!m_apiPort || m_resolving)
        return;
    m_resolving = true;
    changed();
    [](QPointer<MobileAccessCardState> self, int apiPort) -> QCoro::Task<void> {
        // Stays empty when the request fails, so a failure ends as "no port" and shows no message.
        std::optional<int> port;
        try {
            auto asked = resolveMobilePairingPort(apiPort);
            port = co_await asked;
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
        self->m_resolving = false;
        // A port of another API port is of no use now.
        if (self->m_apiPort == apiPort)
            self->m_mobilePort = port;
        self->changed();
    }(this, *m_apiPort);
}

void MobileAccessCardState::retryPort()
{
    m_mobilePort.reset();
    resolvePort();
}

void MobileAccessCardState::setAccess(bool on)
{
    // One write at a time, and none before the stored value is known.
    if (m_saving || m_loading)
        return;
    m_saving = true;
    changed();
    [](QPointer<MobileAccessCardState> self, bool on) -> QCoro::Task<void> {
        try {
            if (on) {
                auto readToken = api::getSetting(kTokenKey);
                const std::optional<QString> token = co_await readToken;
                // A token is made only when none is stored, so switching off and on again keeps
                // the one in use.
                if (!token || token->isEmpty()) {
                    auto store = api::setSetting({.key = kTokenKey, .value = newAccessToken()});
                    co_await store;
                }
            }
            // Written after the token: if storing the token fails, access is not switched on
            // without one.
            auto store = api::setSetting({.key = kEnabledKey, .value = on ? QStringLiteral("true") : QStringLiteral("false")});
            co_await store;
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            // The switch goes back to what is stored and can be used again.
            self->m_saving = false;
            self->changed();
            emit self->toast(userErrorMessage(Localization::textsFor(self.data()), e, "Mobile access write failed"));
            co_return;
        }
        if (!self)
            co_return;
        // Changed only after the write succeeded, so the failure path above has no old value to
        // restore.
        self->m_enabled = on;
        self->m_saving = false;
        // The phones' server starts and stops with the switch, so its port is asked anew.
        self->m_mobilePort.reset();
        self->changed();
        if (on)
            self->resolvePort();
    }(this, on);
}

// ---- the pairing view

PairingViewState::PairingViewState(QObject *parent) : QObject(parent), m_devices(new LinkedDeviceRows(this))
{
    m_expiry.setSingleShot(true);
    // Running out takes the same path as a cancel by hand, so the server is told as well.
    connect(&m_expiry, &QTimer::timeout, this, &PairingViewState::cancelInvitation);
    m_notifier.prime(*this);
}

PairingViewState::~PairingViewState()
{
    m_expiry.stop();
    // What the view drops, the server forgets: a shown invitation is cancelled as the view goes.
    if (m_invitation && m_admin) {
        if (const auto id = invitationIdOf(*m_invitation)) {
            auto *admin = m_admin;
            // The client is a child of the view and would be deleted with it, before the cancel is
            // answered. Without a parent it lives on in the coroutine below.
            admin->setParent(nullptr);
            admin->stopWatching();
            // Owns the client until the cancel has ended, well or not, and then deletes it. It
            // touches nothing of the view, which is gone by then.
            [](MobilePairingV2AdminClient *client, QString invitationId) -> QCoro::Task<void> {
                std::unique_ptr<MobilePairingV2AdminClient> owned(client);
                co_await cancelQuietly(client, invitationId);
            }(admin, *id);
            m_admin = nullptr;
        }
    }
    if (m_admin)
        m_admin->close();
}

void PairingViewState::setContext(SettingsContext *context)
{
    if (context == m_context)
        return;
    m_context = context;
    emit contextChanged();
}

// start() reads the API port and the library id once, to build the client. Both must be set before
// it; a later change does not reach a client already made.
void PairingViewState::setApiPort(int port)
{
    m_apiPort = port;
    changed();
}
// Read afresh by each probe and each payload, so a later change counts from the next one on.
void PairingViewState::setMobilePort(int port)
{
    m_mobilePort = port;
    changed();
}
void PairingViewState::setLibraryId(const QString &id)
{
    m_libraryId = id;
    changed();
}
void PairingViewState::setLanAddress(const QString &address)
{
    m_lanAddress = address;
    changed();
}

QString PairingViewState::baseUri() const
{
    if (m_lanAddress.isEmpty())
        return {};
    return QStringLiteral("http://%1:%2").arg(m_lanAddress).arg(m_mobilePort);
}

// Built at each call, so a new LAN address gives a new code for the same invitation. Empty without
// an invitation or an address.
QString PairingViewState::payload() const
{
    if (!m_invitation || m_lanAddress.isEmpty())
        return {};
    return pairingPayload(m_lanAddress, m_mobilePort, *m_invitation);
}

int PairingViewState::invitationLifetime() const
{
    // 0 means that no invitation is shown; an invitation that names no lifetime gives 180.
    return m_invitation ? invitationLifetimeSeconds(*m_invitation) : 0;
}

// A count and not a flag, since actions can overlap: with two running, the end of the first leaves
// 1 and the view stays busy.
void PairingViewState::beginAction()
{
    ++m_busy;
    changed();
}

void PairingViewState::endAction()
{
    m_busy = std::max(0, m_busy - 1);
    changed();
}

void PairingViewState::start()
{
    // A second call does nothing, so there is one client and one change stream per view.
    if (m_admin)
        return;
    // Used when the context offers no session source of its own.
    LibraryHeadersSource headers = desktopLibraryHeaders;
    if (AppScope *scope = m_context ? m_context->scope() : nullptr)
        if (DesktopSessions *sessions = RuntimeScope::of(*scope).desktopSessions())
            headers = sessions->headersSource();
    m_admin = new MobilePairingV2AdminClient(m_apiPort, m_libraryId, headers, this);
    // Connected before the stream is opened, so that no notice goes unheard.
    connect(m_admin, &MobilePairingV2AdminClient::changeNotice, this, &PairingViewState::refreshDevices);
    m_admin->watchChanges();
    [](QPointer<PairingViewState> self) -> QCoro::Task<void> {
        auto init = self->initialize();
        co_await init;
        if (self)
            self->endAction();
    }(this);
}

QCoro::Task<void> PairingViewState::initialize()
{
    // A member coroutine does not keep `this` alive. The pointer is taken before the first wait,
    // and members are touched only after it was checked.
    QPointer<PairingViewState> self(this);
    auto probe = probeMobilePairingReadiness(m_mobilePort);
    const bool ready = co_await probe;
    if (!self)
        co_return;
    m_runtimeSupported = ready;
    changed();
    // The list loads even when the probe said no.
    auto load = loadDevices();
    co_await load;
}

QCoro::Task<void> PairingViewState::loadDevices()
{
    QPointer<PairingViewState> self(this);
    QPointer<MobilePairingV2AdminClient> admin(m_admin);
    if (!admin)
        co_return;
    QList<LinkedMobileDevice> list;
    try {
        auto asked = admin->listDevices();
        list = co_await asked;
    } catch (const std::exception &) {
        if (self) {
            // The rows of the last good load stay; only the flag tells that they may be out of
            // date.
            m_loadFailed = true;
            changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_devices->setItems(list);
    m_loadFailed = false;
    // A device that was not there when the invitation was made paired with it: back to the list.
    if (m_invitation) {
        // With a and b listed at the invitation, a list of a, b, c means that c has paired. A list
        // of only a does not count: a device that left is no pairing.
        const bool paired = std::any_of(list.begin(), list.end(), [&](const LinkedMobileDevice &d) { return !m_devicesAtInvitation.contains(d.deviceId); });
        if (paired)
            dropInvitation();
    }
    changed();
}

// Runs at each change notice and does not count as an action, so a reload in the background leaves
// the busy state alone.
void PairingViewState::refreshDevices()
{
    [](QPointer<PairingViewState> self) -> QCoro::Task<void> {
        auto load = self->loadDevices();
        co_await load;
    }(this);
}

// Probes and loads again with the client and stream that start() made; the busy count covers both
// steps.
void PairingViewState::retryReadiness()
{
    beginAction();
    [](QPointer<PairingViewState> self) -> QCoro::Task<void> {
        auto init = self->initialize();
        co_await init;
        if (self)
            self->endAction();
    }(this);
}

void PairingViewState::createInvitation()
{
    if (!m_admin)
        return;
    beginAction();
    [](QPointer<PairingViewState> self, QPointer<MobilePairingV2AdminClient> admin) -> QCoro::Task<void> {
        // Stays empty when the call fails. An invitation shown before is then kept, with its timer
        // running.
        std::optional<nlohmann::ordered_json> invitation;
        try {
            auto asked = admin->createInvitation();
            invitation = co_await asked;
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
        if (invitation) {
            // Only a device not listed now can have paired with this invitation.
            self->m_devicesAtInvitation.clear();
            for (int i = 0; i < self->m_devices->count(); ++i)
                self->m_devicesAtInvitation.insert(self->m_devices->data(self->m_devices->index(i), Qt::UserRole).toString());
            // The old invitation must go before the new one is stored: dropInvitation cancels
            // whatever m_invitation holds and would otherwise take the new one.
            if (self->m_invitation)
                self->dropInvitation();
            self->m_invitation = std::move(invitation);
            self->m_createFailed = false;
            // Restarts the timer, counting from the reply's arrival. A lifetime of 0 runs out at
            // the next turn of the event loop.
            self->m_expiry.start(std::chrono::seconds(invitationLifetimeSeconds(*self->m_invitation)));
        } else {
            self->m_createFailed = true;
        }
        self->endAction();
    }(this, m_admin);
}

void PairingViewState::dropInvitation()
{
    if (!m_invitation)
        return;
    // Read before the reset, which destroys the invitation it comes from.
    const std::optional<QString> id = invitationIdOf(*m_invitation);
    m_expiry.stop();
    m_invitation.reset();
    changed();
    if (!id || !m_admin)
        return;
    // Not awaited: the view has already let go of the invitation, and QCoro lets a coroutine run
    // to its end when its Task is dropped.
    cancelQuietly(m_admin, *id);
}

void PairingViewState::cancelInvitation()
{
    dropInvitation();
}

void PairingViewState::copyInvitation()
{
    const QString text = payload();
    // Nothing to copy leaves the clipboard's content as it was.
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// Ends the action its caller began. After a success the list is loaded again instead of changing
// the row here, so the rows show what the engine says; a failure sets the flag a failed load sets.
QCoro::Task<void> PairingViewState::settleDeviceAction(QPointer<PairingViewState> self, QCoro::Task<void> asked)
{
    bool ok = true;
    try {
        co_await asked;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        auto load = self->loadDevices();
        co_await load;
    } else {
        self->m_loadFailed = true;
    }
    if (self)
        self->endAction();
}

void PairingViewState::setDeviceEnabled(const QString &deviceId, bool enabled)
{
    if (!m_admin)
        return;
    // Must come before the call: a task that needs no wait can reach endAction before
    // settleDeviceAction returns.
    beginAction();
    settleDeviceAction(this, m_admin->setEnabled(deviceId, enabled));
}

void PairingViewState::revokeDevice(const QString &deviceId, const QString &displayName)
{
    if (!m_admin || !m_context || !m_context->dialogs())
        return;
    Q_UNUSED(displayName);
    [](QPointer<PairingViewState> self, QString id) -> QCoro::Task<void> {
        const AppLocalizations &texts = Localization::textsFor(self.data());
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), texts.text(QStringLiteral("mobilePairingRevokeTitle")));
        properties.insert(QStringLiteral("message"), texts.text(QStringLiteral("mobilePairingRevokeMessage")));
        properties.insert(QStringLiteral("confirmLabel"), texts.text(QStringLiteral("mobilePairingRevokeConfirm")));
        properties.insert(QStringLiteral("cancelLabel"), texts.text(QStringLiteral("mobilePairingCancel")));
        properties.insert(QStringLiteral("isDestructive"), true);
        auto ask = self->m_context->dialogs()->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        // Sent for any answer, before it is looked at, so the view also hears of a refusal.
        if (self)
            emit self->dialogClosed();
        // Only a bool that is true goes on; a dialog closed without an answer counts as no. The
        // client is checked again because the wait may have been long.
        if (!self || !self->m_admin || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
            co_return;
        // The action begins after the confirmation, so an open dialog does not make the view busy.
        self->beginAction();
        co_await settleDeviceAction(self, self->m_admin->revoke(id));
    }(this, deviceId);
}

// ---- the QR code

MobilePairingQrCode::MobilePairingQrCode(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Smoothed edges would blur the border between dark and light modules.
    setAntialiasing(false);
}

void MobilePairingQrCode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Empty text stops here with no modules, and paint then shows only the white ground.
    m_modules.clear();
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int size = code.getSize();
        m_modules.assign(size_t(size), std::vector<bool>(size_t(size)));
        // Stored by rows, so y comes first here, while getModule takes x first.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                m_modules[size_t(y)][size_t(x)] = code.getModule(x, y);
    }
    emit textChanged();
    update();
}

void MobilePairingQrCode::paint(QPainter *painter)
{
    // The code is square and centred in the item, whose sides may differ.
    const qreal side = std::min(width(), height());
    painter->fillRect(boundingRect(), Qt::white);
    if (m_modules.empty() || side <= 0)
        return;
    // Whole pixels per module, with the quiet zone of four modules the readers expect.
    const int count = int(m_modules.size()) + 8;
    // For 29 modules and a side of 201, count is 37 and unit is 5. The code with its border takes
    // 185 pixels, origin is 8, and the first module starts 8 + 20 = 28 pixels into the square.
    const int unit = std::max(1, int(side / count));
    const qreal origin = (side - unit * count) / 2.0;
    const QPointF at((width() - side) / 2.0 + origin + 4 * unit, (height() - side) / 2.0 + origin + 4 * unit);
    for (size_t y = 0; y < m_modules.size(); ++y)
        for (size_t x = 0; x < m_modules.size(); ++x)
            if (m_modules[y][x])
                painter->fillRect(QRectF(at.x() + qreal(x) * unit, at.y() + qreal(y) * unit, unit, unit), Qt::black);
}

// ---- the page

QString AppsDevicesPageState::appStoreUrl() const { return QStringLiteral(QUONTA_MOBILE_APP_STORE_URL); }
// The store links are macros that must expand to string literals, since QStringLiteral takes
// nothing else.
QString AppsDevicesPageState::googlePlayUrl() const { return QStringLiteral(QUONTA_MOBILE_GOOGLE_PLAY_URL); }
QString AppsDevicesPageState::chromeWebStoreUrl() const { return QStringLiteral(QUONTA_CLIPPER_CHROME_URL); }
QString AppsDevicesPageState::edgeAddonsUrl() const { return QStringLiteral(QUONTA_CLIPPER_EDGE_URL); }
QString AppsDevicesPageState::firefoxAddonsUrl() const { return QStringLiteral(QUONTA_CLIPPER_FIREFOX_URL); }

// The whole query must occur in the words as one piece and in lower case: "phone pair" matches,
// "pairing phone" does not. An empty query shows the section.
bool AppsDevicesPageState::devicesShown(const QString &query) const
{
    return query.isEmpty() || QStringLiteral("mobile phone pairing device connection").contains(query);
}

// Matched like the devices' words; "mobile" is in both lists and shows both sections.
bool AppsDevicesPageState::appsShown(const QString &query) const
{
    return query.isEmpty() || QStringLiteral("apps desktop mobile browser extension web clipper").contains(query);
}

void AppsDevicesPageState::openStore(const QString &url) const
{
    QDesktopServices::openUrl(QUrl(url));
}
