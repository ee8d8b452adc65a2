/*
 * Sorts an address by its scheme into one of three kinds, and gives each a cache key and a text
 * for messages. The kind and its text together are the identity that the cache relies on; messages
 * use a masked form of an address instead.
 */
#include "webp_source.h"

#include <QHash>
#include <QUrlQuery>

WebpSource WebpSource::fromUri(const QUrl &uri)
{
    const QString scheme = uri.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return NetworkSource{uri.toString(QUrl::FullyEncoded)};
    if (scheme == QLatin1String("file"))
        return FileSource{uri.toLocalFile()};
    if (scheme == QLatin1String("asset")) {
        QString path = uri.path();
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        return AssetSource{path};
    }
    // "qrc:/a.webp" comes through here whole; the decoder turns it into a resource path.
    return AssetSource{uri.toString()};
}

const QString &WebpSource::value() const
{
    return std::visit([](const auto &s) -> const QString & {
        // The network kind names its text `url`, the other two `path`. The reference returned
        // points into this source and lives no longer than it.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, NetworkSource>)
            return s.url;
        else
            return s.path;
    }, m_value);
}

QString WebpSource::cacheKey() const
{
    // The kind is part of the key, so a file and a resource with the same path stay separate
    // entries.
    static const QString prefix = QStringLiteral("v2:animation");
    if (isFile())
        return prefix + QStringLiteral(":file:") + value();
    if (isNetwork())
        return prefix + QStringLiteral(":network:") + value();
    return prefix + QStringLiteral(":asset:") + value();
}

QString WebpSource::toString() const
{
    if (isFile())
        return QStringLiteral("FileSource(path: %1)").arg(value());
    if (isNetwork())
        return QStringLiteral("NetworkSource(url: %1)").arg(maskedUrlText(QUrl(value())));
    return QStringLiteral("AssetSource(path: %1)").arg(value());
}

size_t qHash(const WebpSource &source, size_t seed)
{
    // Leaves out the kind: sources of different kinds with the same text share a hash, and
    // equality tells them apart.
    return qHash(source.value(), seed);
}

QString maskedUrlText(const QUrl &url)
{
    QUrl masked = url;
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QUrlQuery out;
        // "?id=7&key=abc" becomes "?id=***&key=***"; the names stay readable.
        for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded))
            out.addQueryItem(key, QStringLiteral("***"));
        masked.setQuery(out);
    }
    return masked.toString(QUrl::RemoveUserInfo);
}
