/*
 * Answers picture requests without blocking the caller: an id is parsed, looked up in the cache
 * and, on a miss, decoded on the cache's pool, with http sources downloaded first on the cache's
 * thread. A decoded picture goes into the cache and reaches the response through a Delivery
 * signal, while the response's shared flag carries cancellation the other way. Bad ids, failed
 * reads and cancelled requests also end in a delivery, with a null image.
 */
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/picture_decoding.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QRunnable>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

constexpr int kNetworkTries = 3;
constexpr int kNetworkRetryMs = 100;

QString encodePart(const QString &text)
{
    // The URL alphabet has no slash, so a path survives as one part of the address: "a/b" becomes
    // "YS9i".
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> decodePart(QStringView part)
{
    const auto decoded = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::Base64UrlEncoding
                                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

bool isNetworkSource(const QString &source)
{
    return source.startsWith(QLatin1String("http"));
}

// Carries a finished decode to its response; a response already gone drops the connection.
class Delivery : public QObject {
    Q_OBJECT
signals:
    void done(QImage image);
};

class ThumbnailImageResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    QString errorString() const override { return m_image.isNull() ? QStringLiteral("The picture could not be read") : QString(); }
    // Raises the flag and nothing more: pending work sees it at its next check, and the response
    // still has to emit finished. The flag is shared because that work may outlive the response.
    void cancel() override { m_cancelled->store(true); }

    void deliver(const QImage &image)
    {
        m_image = image;
        emit finished();
    }
    std::shared_ptr<std::atomic_bool> cancelled() const { return m_cancelled; }

private:
    QImage m_image;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

void connectDelivery(Delivery *delivery, ThumbnailImageResponse *response)
{
    // The response is the context object, so the slot runs on its thread although the pool emits
    // the signal.
    QObject::connect(delivery, &Delivery::done, response, [response](const QImage &image) { response->deliver(image); });
}

// Decodes on the cache's pool and keeps the result.
void decodeInPool(DecodedImageCache &cache, DecodedImageCache::Key key, std::shared_ptr<std::atomic_bool> cancelled,
                  std::shared_ptr<Delivery> delivery, std::function<QImage()> decode)
{
    cache.pool()->start([&cache, key = std::move(key), cancelled, delivery, decode = std::move(decode)] {
        // A request cancelled while queued skips the decode; one cancelled later still decodes and
        // fills the cache.
        if (cancelled->load()) {
            emit delivery->done({});
            return;
        }
        QImage image = decode();
        // Failures are not kept, so the next request for the key tries again.
        if (!image.isNull())
            cache.insert(key, image);
        emit delivery->done(image);
    });
}

// One http picture: up to three tries 100 ms apart, nothing kept on disk.
void fetch(DecodedImageCache *cache, DecodedImageCache::Key key, std::shared_ptr<std::atomic_bool> cancelled,
           std::shared_ptr<Delivery> delivery, int attempt)
{
    if (cancelled->load()) {
        emit delivery->done({});
        return;
    }
    QNetworkRequest request{QUrl(key.source)};
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect is not followed; its 3xx status fails the range check below and counts as a
    // failed try.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = cache->network()->get(request);
    QObject::connect(reply, &QNetworkReply::finished, cache, [=] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            decodeInPool(*cache, key, cancelled, delivery,
                         [data = reply->readAll(), size = key.decodeSize] { return picture_decoding::decodeData(data, size); });
            return;
        }
        // `attempt` counts from 0: after attempts 0 and 1 a retry is set, after attempt 2 the sum
        // is 3 and a null image is delivered.
        if (attempt + 1 >= kNetworkTries || cancelled->load()) {
            emit delivery->done({});
            return;
        }
        QTimer::singleShot(kNetworkRetryMs, cache, [=] { fetch(cache, key, cancelled, delivery, attempt + 1); });
    });
}

} // namespace

ThumbnailImageProvider::ThumbnailImageProvider(DecodedImageCache &cache) : m_cache(cache) {}

QQuickImageResponse *ThumbnailImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new ThumbnailImageResponse;
    const auto parsed = parse(id);
    // Negative sides, as in an unset size of -1 x -1, become 0, so such requests share one key.
    const QSize size(std::max(0, requestedSize.width()), std::max(0, requestedSize.height()));
    if (!parsed) {
        // Queued, so that finished is emitted after the caller has received the response and could
        // connect to it.
        QMetaObject::invokeMethod(response, [response] { response->deliver({}); }, Qt::QueuedConnection);
        return response;
    }
    DecodedImageCache::Key key{parsed->source, parsed->versionKey, size};
    if (auto kept = m_cache.find(key)) {
        QMetaObject::invokeMethod(response, [response, image = *kept] { response->deliver(image); }, Qt::QueuedConnection);
        return response;
    }
    auto delivery = std::make_shared<Delivery>();
    connectDelivery(delivery.get(), response);
    if (isNetworkSource(parsed->source)) {
        // Requests may come on another thread than the cache's, while a network manager has to be
        // used on its own thread, so the fetch is moved to the cache's.
        QMetaObject::invokeMethod(&m_cache, [cache = &m_cache, key, cancelled = response->cancelled(), delivery] {
            fetch(cache, key, cancelled, delivery, 0);
        });
    } else {
        decodeInPool(m_cache, key, response->cancelled(), delivery,
                     [path = parsed->source, size] { return picture_decoding::decodeFile(path, size); });
    }
    return response;
}

void ThumbnailImageProvider::installInto(QQmlEngine &engine, DecodedImageCache &cache)
{
    engine.addImageProvider(QLatin1String(kId), new ThumbnailImageProvider(cache));
}

DecodedImageCache *ThumbnailImageProvider::cacheOf(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    auto *provider = dynamic_cast<ThumbnailImageProvider *>(engine->imageProvider(QLatin1String(kId)));
    return provider ? &provider->cache() : nullptr;
}

QUrl ThumbnailImageProvider::sourceUrl(const QString &source, const QString &versionKey, int generation)
{
    // Source "a/b", version "7" and generation 2 give an address ending in YS9i/vNw/2. The `v`
    // keeps the second part from being empty when there is no version key.
    return QUrl(QStringLiteral("image://%1/%2/%3/%4")
                    .arg(QLatin1String(kId), encodePart(source), QLatin1Char('v') + encodePart(versionKey), QString::number(generation)));
}

std::optional<ThumbnailImageProvider::Parsed> ThumbnailImageProvider::parse(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    auto source = decodePart(parts[0]);
    auto version = parts[1].startsWith(QLatin1Char('v')) ? decodePart(QStringView(parts[1]).mid(1)) : std::nullopt;
    // An empty version is accepted, an empty source is not. The third part, the generation, is not
    // read: its work is done by making the address differ.
    if (!source || !version || source->isEmpty())
        return std::nullopt;
    return Parsed{*source, *version};
}

#include "thumbnail_image_provider.moc"
