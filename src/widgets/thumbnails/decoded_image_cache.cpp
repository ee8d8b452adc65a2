/*
 * Holds decoded images in a list ordered by last use, with a hash from a text key to the place in
 * that list, so a lookup or the removal of the oldest needs no search. List, hash and byte sum
 * change together under one mutex; evictLocked() expects its caller to hold it.
 */
#include "widgets/thumbnails/decoded_image_cache.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QThread>

namespace {
QString indexKey(const DecodedImageCache::Key &key)
{
    // The null characters keep the parts apart: without them source "ab" with version "c" and
    // source "a" with version "bc" would share a key.
    return key.source + QChar(0) + key.versionKey + QChar(0) + QString::number(key.decodeSize.width()) + QLatin1Char('x')
           + QString::number(key.decodeSize.height());
}
} // namespace

DecodedImageCache::DecodedImageCache(Dependencies deps, QObject *parent)
    : QObject(parent), m_limits(deps.limits), m_network(new QNetworkAccessManager(this))
{
    m_pool.setMaxThreadCount(deps.threads > 0 ? deps.threads : std::max(1, QThread::idealThreadCount()));
    // Credentials may ride in an address's query: a redirect must never carry them elsewhere.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DecodedImageCache::~DecodedImageCache()
{
    // Waiting jobs are dropped and running ones finish while the cache's members still exist.
    m_pool.clear();
    m_pool.waitForDone();
}

void DecodedImageCache::setLimits(Limits limits)
{
    QMutexLocker lock(&m_mutex);
    if (limits == m_limits)
        return;
    m_limits = limits;
    evictLocked();
}

DecodedImageCache::Limits DecodedImageCache::limits() const
{
    QMutexLocker lock(&m_mutex);
    return m_limits;
}

std::optional<QImage> DecodedImageCache::find(const Key &key)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_index.constFind(indexKey(key));
    if (it == m_index.constEnd())
        return std::nullopt;
    // splice() moves the node without invalidating its iterator, so the index entry stays right.
    m_order.splice(m_order.begin(), m_order, *it);
    return (*it)->image;
}

void DecodedImageCache::insert(const Key &key, const QImage &image)
{
    const qint64 size = image.sizeInBytes();
    const QString k = indexKey(key);
    QMutexLocker lock(&m_mutex);
    // The old entry goes before the checks below, so a replacement too large to keep still removes
    // it.
    if (auto it = m_index.find(k); it != m_index.end()) {
        m_bytes -= (*it)->bytes;
        m_order.erase(*it);
        m_index.erase(it);
    }
    if (image.isNull() || size > m_limits.bytes || m_limits.entries <= 0)
        return;
    m_order.push_front(Entry{key, image, size});
    m_index.insert(k, m_order.begin());
    m_bytes += size;
    evictLocked();
}

void DecodedImageCache::evictLocked()
{
    while (!m_order.empty() && (m_bytes > m_limits.bytes || int(m_order.size()) > m_limits.entries)) {
        const Entry &last = m_order.back();
        m_bytes -= last.bytes;
        // The key is read from the node, so the index entry must go before pop_back() destroys it.
        m_index.remove(indexKey(last.key));
        m_order.pop_back();
    }
}

void DecodedImageCache::evictSource(const QString &path)
{
    // A source may be a plain path or a file address, so both spellings are compared.
    const QString url = QUrl::fromLocalFile(path).toString();
    QMutexLocker lock(&m_mutex);
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->key.source == path || it->key.source == url) {
            m_bytes -= it->bytes;
            m_index.remove(indexKey(it->key));
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
}

qint64 DecodedImageCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

int DecodedImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_order.size());
}

void DecodedImageCache::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
        m_generation.fetchAndAddOrdered(1);
    }
    // Outside the lock, so a slot run directly can call the cache again without a deadlock; from
    // another thread the signal is queued.
    QMetaObject::invokeMethod(this, &DecodedImageCache::cleared, Qt::AutoConnection);
}

int DecodedImageCache::generation() const
{
    return m_generation.loadAcquire();
}
