// The decoded sheets, shared by every view that plays the same source. One cache holds the
// process's budget, so `main` makes one and installs it into each window's QML engine.
//
// Bounds: at most `maxEntries` entries (15) and `maxBytes` of finished sheets; the least
// recently requested goes first, the newest always stays. A failed decoding leaves the cache at
// once, so the next request tries again. Eviction only drops the cache's reference: views that
// hold a sheet keep drawing it.
#pragma once

#include "sprite_sheet.h"
#include "webp_source.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class QQmlEngine;

class WebpCache : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int maxEntries = 15;
        qint64 maxBytes = 384LL * 1024 * 1024;
    };
    using Loader = std::function<QFuture<SpriteSheet>()>;

    explicit WebpCache(QObject *parent = nullptr) : WebpCache(Limits{}, parent) {}
    WebpCache(Limits limits, QObject *parent = nullptr);

    // The stored decoding of `source`, or `loader`'s, stored first. Either way the source
    // becomes the most recently requested.
    QFuture<SpriteSheet> putIfAbsent(const WebpSource &source, const Loader &loader);

    qsizetype size() const { return m_entries.size(); }
    bool contains(const WebpSource &source) const { return m_entries.contains(source.cacheKey()); }
    // Bytes of the finished sheets held.
    qint64 bytes() const { return m_bytes; }
    // Keys, least recently requested first.
    QStringList order() const { return m_order; }

    void installInto(QQmlEngine &engine);
    static WebpCache *of(QQmlEngine *engine);

private:
    struct Entry {
        QFuture<SpriteSheet> future;
        quint64 id = 0;
        qint64 bytes = 0;
    };
    void settled(const QString &key, quint64 id);
    void ensureCacheSize();
    void remove(const QString &key);

    Limits m_limits;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    qint64 m_bytes = 0;
    quint64 m_nextId = 1;
};
