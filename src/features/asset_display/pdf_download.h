// An encrypted PDF for the viewer: its decrypted bytes fetched from the engine's loopback API
// with the library's headers, kept in memory and offered to the PDF viewer as a resource URL, so
// they never touch the disk. The download is bound to the library open when it starts: a switch
// while it runs drops what it brought ("Library changed"), and an address off the loopback host
// is refused before anything is sent.
#pragma once

#include "core/utils/property_notifier.h"
#include "loopback_get.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppScope;
class QNetworkAccessManager;

Q_MOC_INCLUDE("core/providers/app_scope.h")

// Bytes mounted as one read-only file under a resource path of their own; the last few stay
// mounted, so a viewer still reading the previous document is never left with freed memory.
QUrl mountInMemory(const QByteArray &bytes);

class PdfDownload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The encrypted asset to fetch; empty fetches nothing.
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Where the viewer reads the document once it is Ready.
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // Why it failed, in the log's words (the view shows its own text).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    enum class Status { Idle, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit PdfDownload(QObject *parent = nullptr);
    ~PdfDownload() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    Status status() const { return m_status; }
    QUrl source() const { return m_source; }
    QString error() const { return m_error; }

    // Tests answer the request themselves.
    void setSend(LoopbackSend send) { m_send = std::move(send); }

signals:
    void scopeChanged();
    void assetIdChanged();
    void statusChanged();
    void sourceChanged();
    void errorChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void followServer();
    void start();
    void settle(quint64 generation, Status status, QUrl source, QString error);
    QCoro::Task<void> load(quint64 generation, QString assetId, QString baseUrl);

    AppScope *m_scope = nullptr;
    QString m_assetId;
    QString m_serverUrl;
    QMetaObject::Connection m_serverConnection;
    Status m_status = Status::Idle;
    QUrl m_source;
    QString m_error;
    quint64 m_generation = 0;
    LoopbackSend m_send;
    QPointer<QNetworkAccessManager> m_network;
    PropertyNotifier m_notifier;
};
