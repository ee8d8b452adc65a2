/*
 * Keeps the future of each decoding under its source's key, so a second request joins one that is
 * still running. m_entries holds the futures and m_order their recency; both change together. A
 * sheet's bytes count from settled() on, once its decoding has finished, and the limits are
 * checked again there.
 */
#include "webp_cache.h"

#include <QFutureWatcher>
#include <QQmlEngine>

namespace {
const char *kEngineProperty = "_quontaWebpCache";
}

WebpCache::WebpCache(Limits limits, QObject *parent) : QObject(parent), m_limits(limits) {}

QFuture<SpriteSheet> WebpCache::putIfAbsent(const WebpSource &source, const Loader &loader)
{
    const QString key = source.cacheKey();
    m_order.removeOne(key);
    m_order.append(key);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        Entry entry{loader(), m_nextId++, 0};
        it = m_entries.insert(key, entry);
        const quint64 id = entry.id;
        if (entry.future.isFinished()) {
            // Copied first: settled() erases a failed entry, after which `it` is no longer valid.
            QFuture<SpriteSheet> future = entry.future;
            ensureCacheSize();
            settled(key, id);
            return future;
        }
        auto *watcher = new QFutureWatcher<SpriteSheet>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, id] {
            watcher->deleteLater();
            settled(key, id);
        });
        watcher->setFuture(entry.future);
    }
    QFuture<SpriteSheet> future = it->future;
    ensureCacheSize();
    return future;
}

void WebpCache::settled(const QString &key, quint64 id)
{
    auto it = m_entries.find(key);
    // If entry 1 is evicted while running and its key is requested again as entry 2, the finish of
    // 1 must not be booked on 2.
    if (it == m_entries.end() || it->id != id)
        return; // evicted or replaced meanwhile
    // A failed future is cancelled and holds no result; it must not answer the next request.
    if (it->future.isCanceled() || it->future.resultCount() == 0) {
        remove(key);
        return;
    }
    // Zero until now, so removing an entry that is still running takes nothing off m_bytes.
    it->bytes = it->future.result().byteSize();
    m_bytes += it->bytes;
    ensureCacheSize();
}

void WebpCache::ensureCacheSize()
{
    while ((m_entries.size() > m_limits.maxEntries || m_bytes > m_limits.maxBytes) && m_order.size() > 1)
        remove(m_order.constFirst());
}

void WebpCache::remove(const QString &key)
{
    m_order.removeOne(key);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        m_bytes -= it->bytes;
        m_entries.erase(it);
    }
}

void WebpCache::installInto(QQmlEngine &engine)
{
    // The engine gets a plain pointer, not ownership, so the cache must outlive the lookups made
    // through it.
    engine.setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

WebpCache *WebpCache::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // Without the property the variant is invalid and the result is null.
    return qobject_cast<WebpCache *>(engine->property(kEngineProperty).value<QObject *>());
}
