// The desktop's side of mobile pairing: the engine's loopback API for the linked devices of one
// library, its invitations and its change stream, and the two probes of the phones' server.
#pragma once

#include "core/services/library_scoped_request.h"
#include "core/services/loopback_transfer.h"
#include "core/utils/app_exception.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// One device linked to the library.
struct LinkedMobileDevice {
    Q_GADGET
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString trustState MEMBER trustState)
    Q_PROPERTY(bool enabled READ enabled)

public:
    QString deviceId;
    QString displayName;
    QString trustState;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> revokedAt;

    bool enabled() const { return trustState == QLatin1String("trusted") && !revokedAt; }
    bool revoked() const { return trustState == QLatin1String("revoked") || revokedAt.has_value(); }
    bool operator==(const LinkedMobileDevice &) const = default;

    // Fails (AppException) without "device_id", "display_name" or "trust_state"; each is taken
    // by its text form, so a number becomes its decimal text.
    static LinkedMobileDevice fromJson(const nlohmann::json &object);
};

// An admin call whose reply status was not 200.
class MobilePairingAdminException : public AppException {
public:
    explicit MobilePairingAdminException(int status)
        : AppException(QStringLiteral("The engine refused the pairing request (status %1)").arg(status)), m_status(status)
    {
    }
    int status() const { return m_status; }

private:
    int m_status;
};

// The parse of a devices reply body: the devices not revoked, in the server's order.
QList<LinkedMobileDevice> linkedDevicesFromBody(const QByteArray &body);
// The parse of a mobile-port reply; none for anything but status 200 and an integer 1..65535.
std::optional<int> mobilePortFromReply(int status, const QByteArray &body);
// True when the body says the server speaks the pairing protocol.
bool compatibilityReplySupported(const QByteArray &body);
// One URI component: letters, digits and - _ . ! ~ * ' ( ) as they are, every other character as
// the percent-encoded bytes of its UTF-8 form.
QString encodeUriComponent(const QString &text);

// The mobile server's port as the engine gives it for the loopback API's port; 3 s at most.
QCoro::Task<int> resolveMobilePairingPort(int apiPort);
// Whether the phones' server on `mobilePort` answers the pairing protocol; never fails, 3 s at most.
QCoro::Task<bool> probeMobilePairingReadiness(int mobilePort);

// The clock the change stream's reconnections wait on (tests give their own).
struct PairingClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    static PairingClock system();
};

class MobilePairingV2AdminClient : public QObject {
    Q_OBJECT

public:
    // Each admin call is bounded: a call that has not answered within this fails.
    static constexpr std::chrono::milliseconds kCallLimit{15000};
    // A stream that lived this long is reopened at once when it ends; a shorter one (a server
    // that closes at once) and a failure wait this long first.
    static constexpr std::chrono::milliseconds kRetryPause{2000};

    MobilePairingV2AdminClient(int apiPort, QString libraryId, LibraryHeadersSource headers = desktopLibraryHeaders,
                               QObject *parent = nullptr);
    ~MobilePairingV2AdminClient() override;

    QCoro::Task<QList<LinkedMobileDevice>> listDevices();
    QCoro::Task<void> setEnabled(QString deviceId, bool enabled);
    QCoro::Task<void> revoke(QString deviceId);
    // The invitation as the engine sent it, its keys in their order.
    QCoro::Task<nlohmann::ordered_json> createInvitation();
    QCoro::Task<void> cancelInvitation(QString invitationId);

    // Follows the change stream until stopWatching or close: `changeNotice` at every "data:"
    // line; failures are retried, never reported.
    void watchChanges(PairingClock clock = PairingClock::system());
    void stopWatching();
    bool isWatching() const { return m_watching; }
    void close();

    int apiPort() const { return m_apiPort; }
    QString libraryId() const { return m_libraryId; }

signals:
    void changeNotice();
    // Each time the stream's request is (re)opened (tests follow the reconnections).
    void streamOpened();

private:
    QUrl uri(const QString &path) const;
    QCoro::Task<QByteArray> call(QByteArray method, QString path, QByteArray body = {});
    QCoro::Task<void> watchLoop(quint64 generation, PairingClock clock);

    int m_apiPort;
    QString m_libraryId;
    LibraryHeadersSource m_headers;
    LoopbackTransfer *m_stream = nullptr;
    bool m_closed = false;
    quint64 m_watchGeneration = 0;
    bool m_watching = false;
};

// A line of the change stream: true for a notice ("data:" at its start). A line that is not
// UTF-8 fails (AppException), which the stream treats like a dropped connection.
bool pairingNoticeLine(const QByteArray &line);

// The change stream's reading as the client does it, for pieces as they arrive: lines ending at
// LF, CR or CR LF, in any split across pieces.
class PairingEventLines {
public:
    // The notices the piece completes.
    int feed(const QByteArray &piece);

private:
    LoopbackLineSplitter m_splitter;
};
