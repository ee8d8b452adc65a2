// The saved captures of web-link assets, one entry per asset id, shared by the web-link viewer
// and the details panel. An entry is loaded when its first watcher comes, kept while watched and
// dropped with its last watcher; invalidating it loads it again, and every watched entry loads
// again when the library or the loopback API's address changes. Nothing is asked before that
// address is known: the entry then fails with "Capture service unavailable".
#pragma once

#include "loopback_get.h"
#include "url_captures.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class AppScope;
class QNetworkAccessManager;

class UrlCapturesProvider : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Loaded, Failed };
    struct Entry {
        Status status = Status::Loading;
        QList<UrlCapture> captures;
        QString error;
    };

    explicit UrlCapturesProvider(AppScope &scope, QObject *parent = nullptr);

    // Keeps the asset's entry (loading it the first time) for as long as the handle lives.
    std::shared_ptr<void> watch(const QString &assetId);
    // The watched entry; Loading for one nobody watches.
    Entry entry(const QString &assetId) const;
    void invalidate(const QString &assetId);

    // The captures read now, whoever watches; a watched entry takes the answer too. `send`, when
    // given, answers the request instead of the network (the viewer's tests).
    QCoro::Task<QList<UrlCapture>> load(QString assetId, LoopbackSend send = {});
    // The address of an asset's file on the loopback API, none before it is known.
    std::optional<QString> fileUrlFor(const QString &assetId) const;

    // Tests answer the children list themselves.
    void setSend(LoopbackSend send) { m_send = std::move(send); }

signals:
    void changed(const QString &assetId);

private:
    struct Slot {
        Entry entry;
        int watchers = 0;
        quint64 generation = 0;
    };
    QString serverUrl() const;
    void reloadAll();
    QCoro::Task<void> refresh(QString assetId);
    void publish(const QString &assetId, Entry entry);

    AppScope &m_scope;
    QHash<QString, Slot> m_slots;
    LoopbackSend m_send;
    QPointer<QNetworkAccessManager> m_network;
    QString m_knownServer;
    std::optional<QString> m_knownLibrary;
};
