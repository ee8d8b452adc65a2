// The image provider "thumbnail": every asset picture a view shows goes through it into the
// process's decoded-image cache. A source is a file path or an http address; the address of one
// picture also carries its version key (asset pictures reload when it changes) and the cache's
// generation (a cleared cache makes the pictures on screen read their files again). The decode size
// is the Image's `sourceSize`.
#pragma once

#include <QQuickAsyncImageProvider>
#include <QUrl>

class DecodedImageCache;
class QQmlEngine;

class ThumbnailImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr auto kId = "thumbnail";

    explicit ThumbnailImageProvider(DecodedImageCache &cache);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    DecodedImageCache &cache() const { return m_cache; }

    // Hands the cache to an engine's views (the engine owns the provider it is given).
    static void installInto(QQmlEngine &engine, DecodedImageCache &cache);
    // The cache behind an engine's provider; none when the engine has none.
    static DecodedImageCache *cacheOf(QQmlEngine *engine);

    // The address of one picture for an Image's `source`.
    static QUrl sourceUrl(const QString &source, const QString &versionKey, int generation);
    struct Parsed {
        QString source;
        QString versionKey;
    };
    static std::optional<Parsed> parse(const QString &id);

private:
    DecodedImageCache &m_cache;
};
