/*
 * Gets the bytes of a source and turns them into a sheet, delivered through a future. A request
 * asks the cache first; on a miss load() opens a promise and has a file or resource read on the
 * pool, or fetches an address asynchronously and passes the body there. decodeWebpSheet then takes
 * the frames strictly in order, drawing each into its cell and turning end times into delays.
 * Failures travel as an exception inside the future, and the cache drops such an entry.
 */
#include "webp_decoder.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPromise>
#include <QQmlEngine>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <webp/demux.h>

namespace {

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder *d) const { WebPAnimDecoderDelete(d); }
};

using Promise = std::shared_ptr<QPromise<SpriteSheet>>;

// A QPromise can only be moved, so the lambdas that outlive the call share it by pointer. It is
// started before its future is handed out, so that the future reads as running.
Promise startedPromise()
{
    auto promise = std::make_shared<QPromise<SpriteSheet>>();
    promise->start();
    return promise;
}

void fail(const Promise &promise, const QString &message)
{
    // The exception has to be stored before finish(), which settles the future.
    promise->setException(std::make_exception_ptr(WebpDecodeError(message.toStdString())));
    promise->finish();
}

// Runs `read` then the decoding on `pool`; every failure ends up in the promise.
void decodeOnPool(QThreadPool *pool, const Promise &promise, std::function<QByteArray()> read)
{
    pool->start([promise, read = std::move(read)] {
        try {
            promise->addResult(decodeWebpSheet(read()));
            promise->finish();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
        }
    });
}

QByteArray readWholeFile(const QString &path, const QString &label)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WebpDecodeError(QStringLiteral("Cannot read %1: %2").arg(label, file.errorString()).toStdString());
    return file.readAll();
}

QString resourcePath(const QString &path)
{
    // "qrc:/a.webp" becomes ":/a.webp", the form QFile opens.
    if (path.startsWith(QLatin1String("qrc:")))
        return path.mid(3);
    if (path.startsWith(QLatin1Char(':')))
        return path;
    // A bare path such as "img/a.webp" becomes ":/img/a.webp".
    return QStringLiteral(":/") + path;
}

} // namespace

SpriteSheet decodeWebpSheet(const QByteArray &bytes)
{
    // Borrows the bytes without copying them; they must stay unchanged until the decoder is gone.
    WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw WebpDecodeError("The WebP decoder does not match its header");
    // Premultiplied BGRA is QImage's ARGB32_Premultiplied on a little-endian machine: each
    // canvas frame is drawn straight from the decoder's buffer, without a conversion.
    options.color_mode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_rgbA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        throw WebpDecodeError("The data is not a WebP image");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count == 0)
        throw WebpDecodeError("The WebP image has no frames");

    const int n = int(info.frame_count);
    // A simple WebP has no VP8X header, so its size comes from the decoder.
    const QSize canvas = webpCanvasSize(bytes).value_or(QSize(int(info.canvas_width), int(info.canvas_height)));
    // The decoder's frames are always its own canvas size; a header that disagrees only moves
    // where frames sit, never what is read.
    const int fw = int(info.canvas_width);
    const int fh = int(info.canvas_height);
    const SheetGeometry g = sheetGeometry(n, canvas.width(), canvas.height());
    // Checked before the image is allocated and before the cell arithmetic uses the grid.
    if (g.width <= 0 || g.height <= 0)
        throw WebpDecodeError("The WebP image has no size");

    SpriteSheet sheet;
    sheet.image = QImage(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
    if (sheet.image.isNull())
        throw WebpDecodeError("Not enough memory for the animation");
    // A new QImage holds undefined pixels; the fill makes the borders and the unused cells of the
    // last row transparent.
    sheet.image.fill(Qt::transparent);
    {
        // The block ends the painting before the image leaves with the sheet.
        QPainter painter(&sheet.image);
        // Writes each frame's alpha as it is instead of blending it onto the cell.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the painter scaled, the positions below stay in unscaled canvas pixels.
        if (g.scale < 1)
            painter.scale(g.scale, g.scale);
        const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        int previousEnd = 0;
        sheet.frames.reserve(n);
        for (int k = 0; k < n; ++k) {
            uint8_t *pixels = nullptr;
            int end = 0;
            // Running out before the announced count is an error, so a sheet never leaves here
            // with fewer frames than frameCount.
            if (!WebPAnimDecoderHasMoreFrames(decoder.get()) || !WebPAnimDecoderGetNext(decoder.get(), &pixels, &end))
                throw WebpDecodeError(QStringLiteral("The WebP image ends at frame %1 of %2").arg(k).arg(n).toStdString());
            // A view of the decoder's canvas, valid until the next frame: nothing is copied.
            const QImage frame(pixels, fw, fh, fw * 4, format);
            // The 2 is the border on both sides, the 1 steps past the near one. With a canvas of
            // 100 × 80 and 3 columns, frame 4 is in column 1, row 1, and is drawn at x = 1 * 102 +
            // 1 = 103, y = 1 * 82 + 1 = 83.
            const int x = (k % g.columns) * (canvas.width() + 2) + 1;
            const int y = (k / g.columns) * (canvas.height() + 2) + 1;
            painter.drawImage(QPoint(x, y), frame);
            // The decoder gives end times in milliseconds, not delays. Ends of 100 and 250 give
            // delays of 100 and 150 and starts of 0 and 0.1 seconds. An end before the previous
            // one counts as a delay of 0.
            sheet.frames.append({k, std::chrono::milliseconds(std::max(0, end - previousEnd)), previousEnd / 1000.0});
            previousEnd = end;
        }
    }
    // Sizes in sheet pixels after scaling, unlike x and y above.
    sheet.width = g.width;
    sheet.height = g.height;
    sheet.cellWidth = g.cellWidth;
    sheet.cellHeight = g.cellHeight;
    sheet.frameCount = n;
    sheet.columns = g.columns;
    return sheet;
}

WebpDecoder::WebpDecoder(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    Q_ASSERT(m_deps.cache);
    if (!m_deps.pool)
        m_deps.pool = QThreadPool::globalInstance();
}

QFuture<SpriteSheet> WebpDecoder::decodeAnimation(const WebpSource &source)
{
    // The cache calls the loader, if at all, before putIfAbsent returns, so the captured `this` is
    // still alive.
    return m_deps.cache->putIfAbsent(source, [this, source] { return load(source); });
}

QFuture<SpriteSheet> WebpDecoder::load(const WebpSource &source)
{
    Promise promise = startedPromise();
    QFuture<SpriteSheet> future = promise->future();
    if (source.isFile()) {
        const QString path = source.value();
        decodeOnPool(m_deps.pool, promise, [path] { return readWholeFile(path, path); });
        return future;
    }
    if (source.isAsset()) {
        const QString path = resourcePath(source.value());
        decodeOnPool(m_deps.pool, promise, [path] { return readWholeFile(path, path); });
        return future;
    }

    const QUrl url(source.value());
    // Made for the first address and kept for later ones; files and resources never need it.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // An encrypted original's address carries the library's session: it goes to the
        // address asked for and nowhere else.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    QThreadPool *pool = m_deps.pool;
    // The lambda keeps the promise alive after load() has returned. With `this` as context it runs
    // on the decoder's thread and is dropped with the decoder.
    connect(reply, &QNetworkReply::finished, this, [reply, promise, pool, url] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An HTTP error such as 404 sets error() as well, but has a status and is reported by the
        // next check. Status 0 means that no HTTP answer came, for example when the host was not
        // found.
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            fail(promise, QStringLiteral("Cannot fetch %1: %2").arg(maskedUrlText(url), reply->errorString()));
            return;
        }
        // An error page is no picture: it is never handed to the decoder.
        if (status < 200 || status > 299) {
            // A redirect ends here too: under the manual policy a 302 is the final answer, and it
            // is above 299.
            fail(promise, QStringLiteral("Cannot fetch %1: HTTP %2").arg(maskedUrlText(url)).arg(status));
            return;
        }
        // Read here because the reply belongs to this thread and is about to be deleted; the pool
        // gets just the bytes.
        QByteArray body = reply->readAll();
        decodeOnPool(pool, promise, [body] { return body; });
    });
    return future;
}

WebpDecoder *WebpDecoder::of(QObject *item)
{
    QQmlEngine *engine = qmlEngine(item);
    if (!engine)
        return nullptr;
    // The decoder is a direct child of the engine, so later calls find the same one and it is
    // deleted with the engine.
    if (auto *existing = engine->findChild<WebpDecoder *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    WebpCache *cache = WebpCache::of(engine);
    if (!cache)
        cache = new WebpCache(engine); // an engine nobody gave a cache to (a test) keeps its own
    return new WebpDecoder({.cache = cache}, engine);
}
