// Decoding: the bytes of one WebP into a SpriteSheet (libwebp's animation decoder gives each
// composited canvas frame with its end time; each is drawn into the sheet and let go), and
// `WebpDecoder`, which loads a source's bytes and decodes it through the cache.
#pragma once

#include "sprite_sheet.h"
#include "webp_cache.h"
#include "webp_source.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <stdexcept>

class QNetworkAccessManager;
class QQmlEngine;
class QThreadPool;

// A source that could not be read or decoded; the message names it (an address masked).
class WebpDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes on the calling thread; throws WebpDecodeError for bytes that are not a WebP.
SpriteSheet decodeWebpSheet(const QByteArray &bytes);

class WebpDecoder : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        WebpCache *cache = nullptr;          // required
        QThreadPool *pool = nullptr;         // none: the global pool
    };
    WebpDecoder(Dependencies deps, QObject *parent = nullptr);

    // The cached decoding of `source`, started when the cache has none. A file or resource is
    // read and decoded off the UI thread; an address is fetched with a plain GET (redirects
    // not followed), and an answer other than 2xx fails without being decoded.
    QFuture<SpriteSheet> decodeAnimation(const WebpSource &source);

    WebpCache *cache() const { return m_deps.cache; }

    // The decoder of an item's QML engine, made on first use over the cache installed into that
    // engine (`WebpCache::installInto`), or over a cache of the engine's own when none was.
    static WebpDecoder *of(QObject *item);

private:
    QFuture<SpriteSheet> load(const WebpSource &source);

    Dependencies m_deps;
    QNetworkAccessManager *m_network = nullptr;
};
