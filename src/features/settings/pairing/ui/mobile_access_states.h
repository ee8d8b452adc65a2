// The states of the "Your devices" section: the mobile access card (its switch, the LAN address
// it refreshes every 5 s and the ports the pairing view needs), the pairing view over the admin
// client (devices, the shown invitation, the change stream), the QR code item, and the page's
// store listings.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "mobile_pairing_admin_client.h"

#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "settings_context.h"

class LinkedDeviceRows : public ListModel<LinkedMobileDevice> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pairing view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit LinkedDeviceRows(QObject *parent = nullptr);
};

class MobileAccessCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString lanAddress READ lanAddress NOTIFY lanAddressChanged)
    Q_PROPERTY(int apiPort READ apiPort NOTIFY apiPortChanged)
    Q_PROPERTY(int mobilePort READ mobilePort NOTIFY mobilePortChanged)
    Q_PROPERTY(QString libraryId READ libraryId NOTIFY libraryIdChanged)
    // Whether Retry may ask for the mobile port again (the API port is known, the mobile one not).
    Q_PROPERTY(bool canRetryPort READ canRetryPort NOTIFY canRetryPortChanged)

public:
    // Where the card finds the LAN address (tests give their own).
    static void setLanFinderForTests(std::function<std::optional<QString>()> finder);
    static constexpr std::chrono::milliseconds kLanRefresh{5000};

    explicit MobileAccessCardState(QObject *parent = nullptr);
    ~MobileAccessCardState() override;

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool enabled() const { return m_enabled; }
    bool saving() const { return m_saving; }
    QString lanAddress() const { return m_lanAddress.value_or(QString()); }
    int apiPort() const { return m_apiPort.value_or(0); }
    int mobilePort() const { return m_mobilePort.value_or(0); }
    QString libraryId() const { return m_libraryId.value_or(QString()); }
    bool canRetryPort() const { return m_apiPort && !m_mobilePort && !m_resolving; }

    Q_INVOKABLE void setAccess(bool on);
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void retryPort();

signals:
    void contextChanged();
    void loadingChanged();
    void loadFailedChanged();
    void enabledChanged();
    void savingChanged();
    void lanAddressChanged();
    void apiPortChanged();
    void mobilePortChanged();
    void libraryIdChanged();
    void canRetryPortChanged();
    void toast(const QString &message);

private:
    void changed() { m_notifier.publish(*this); }
    void load();
    void readPorts();
    void resolvePort();
    void refreshLan();

    QPointer<SettingsContext> m_context;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_enabled = false;
    bool m_saving = false;
    bool m_resolving = false;
    std::optional<QString> m_lanAddress;
    std::optional<int> m_apiPort;
    std::optional<int> m_mobilePort;
    std::optional<QString> m_libraryId;
    QTimer m_lanTimer;
    QMetaObject::Connection m_serverFollow;
    PropertyNotifier m_notifier;
};

class PairingViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(int apiPort READ apiPort WRITE setApiPort NOTIFY apiPortChanged)
    Q_PROPERTY(int mobilePort READ mobilePort WRITE setMobilePort NOTIFY mobilePortChanged)
    Q_PROPERTY(QString libraryId READ libraryId WRITE setLibraryId NOTIFY libraryIdChanged)
    Q_PROPERTY(QString lanAddress READ lanAddress WRITE setLanAddress NOTIFY lanAddressChanged)
    Q_PROPERTY(LinkedDeviceRows *devices READ devices CONSTANT)
    Q_PROPERTY(bool runtimeSupported READ runtimeSupported NOTIFY runtimeSupportedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool createFailed READ createFailed NOTIFY createFailedChanged)
    Q_PROPERTY(bool hasInvitation READ hasInvitation NOTIFY hasInvitationChanged)
    // The connection code of the shown invitation; empty without one or without a LAN address.
    Q_PROPERTY(QString payload READ payload NOTIFY payloadChanged)
    Q_PROPERTY(QString baseUri READ baseUri NOTIFY baseUriChanged)
    // The shown invitation's lifetime in seconds (0 without one).
    Q_PROPERTY(int invitationLifetime READ invitationLifetime NOTIFY invitationLifetimeChanged)

public:
    explicit PairingViewState(QObject *parent = nullptr);
    ~PairingViewState() override;

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    int apiPort() const { return m_apiPort; }
    void setApiPort(int port);
    int mobilePort() const { return m_mobilePort; }
    void setMobilePort(int port);
    QString libraryId() const { return m_libraryId; }
    void setLibraryId(const QString &id);
    QString lanAddress() const { return m_lanAddress; }
    void setLanAddress(const QString &address);
    LinkedDeviceRows *devices() const { return m_devices; }
    bool runtimeSupported() const { return m_runtimeSupported; }
    bool busy() const { return m_busy > 0; }
    bool loadFailed() const { return m_loadFailed; }
    bool createFailed() const { return m_createFailed; }
    bool hasInvitation() const { return m_invitation.has_value(); }
    QString payload() const;
    QString baseUri() const;
    int invitationLifetime() const;

    // Starts the view once its four inputs are set: the client, the stream, the probe, the list.
    Q_INVOKABLE void start();
    Q_INVOKABLE void createInvitation();
    Q_INVOKABLE void cancelInvitation();
    Q_INVOKABLE void copyInvitation();
    Q_INVOKABLE void setDeviceEnabled(const QString &deviceId, bool enabled);
    // Asks first; only a confirmation revokes.
    Q_INVOKABLE void revokeDevice(const QString &deviceId, const QString &displayName);
    Q_INVOKABLE void refreshDevices();
    Q_INVOKABLE void retryReadiness();

signals:
    void contextChanged();
    void apiPortChanged();
    void mobilePortChanged();
    void libraryIdChanged();
    void lanAddressChanged();
    void runtimeSupportedChanged();
    void busyChanged();
    void loadFailedChanged();
    void createFailedChanged();
    void hasInvitationChanged();
    void payloadChanged();
    void baseUriChanged();
    void invitationLifetimeChanged();
    void dialogClosed();

private:
    void changed() { m_notifier.publish(*this); }
    void beginAction();
    void endAction();
    QCoro::Task<void> initialize();
    QCoro::Task<void> loadDevices();
    // Waits for a device action, then reads the list again; a refused action marks the list as
    // failed. The view may go while either runs.
    static QCoro::Task<void> settleDeviceAction(QPointer<PairingViewState> self, QCoro::Task<void> asked);
    // Drops the shown invitation and cancels it on the server (nothing is shown if that fails).
    void dropInvitation();

    QPointer<SettingsContext> m_context;
    int m_apiPort = 0;
    int m_mobilePort = 0;
    QString m_libraryId;
    QString m_lanAddress;
    LinkedDeviceRows *m_devices;
    MobilePairingV2AdminClient *m_admin = nullptr;
    bool m_runtimeSupported = false;
    int m_busy = 1; // until the first probe and list are done
    bool m_loadFailed = false;
    bool m_createFailed = false;
    std::optional<nlohmann::ordered_json> m_invitation;
    QSet<QString> m_devicesAtInvitation;
    QTimer m_expiry;
    PropertyNotifier m_notifier;
};

// The QR code of a text, black on white, filling the item (square, centred).
class MobilePairingQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit MobilePairingQrCode(QQuickItem *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    std::vector<std::vector<bool>> m_modules;
};

// The Apps & devices page: which sections the search shows, and the store listings.
class AppsDevicesPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appStoreUrl READ appStoreUrl CONSTANT)
    Q_PROPERTY(QString googlePlayUrl READ googlePlayUrl CONSTANT)
    Q_PROPERTY(QString chromeWebStoreUrl READ chromeWebStoreUrl CONSTANT)
    Q_PROPERTY(QString edgeAddonsUrl READ edgeAddonsUrl CONSTANT)
    Q_PROPERTY(QString firefoxAddonsUrl READ firefoxAddonsUrl CONSTANT)

public:
    using QObject::QObject;
    QString appStoreUrl() const;
    QString googlePlayUrl() const;
    QString chromeWebStoreUrl() const;
    QString edgeAddonsUrl() const;
    QString firefoxAddonsUrl() const;
    // A section shows for an empty search or when its keywords hold the whole search text.
    Q_INVOKABLE bool devicesShown(const QString &query) const;
    Q_INVOKABLE bool appsShown(const QString &query) const;
    // The outcome is not examined: a listing that cannot open says nothing.
    Q_INVOKABLE void openStore(const QString &url) const;
};
