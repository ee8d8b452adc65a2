/*
 * Reads the links stored with a web asset and picks the addresses to show. `parseUrlAssetLinks`
 * turns the stored text, JSON or a plain address, into flat entries of text values.
 * `urlAssetSource` and `resolveUrlTarget` both walk those entries in order, and use `isEmbed` and
 * `isThumbnail` to tell players and pictures from the page itself. The rest are small tests and
 * labels for single addresses.
 */
#include "url_asset_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>

QString jsonValueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type, so whole values are printed as integers: 3.0 gives "3", 2.5
        // stays "2.5".
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        // An undefined value gives an empty text, unlike a JSON null, which gives "null".
        break;
    }
    return {};
}

namespace {

bool isEmbed(const UrlLinkEntry &e)
{
    // Either sign is enough: the exact media type or a label that contains the word, both without
    // regard to case.
    return e.value(QStringLiteral("media_type")).toLower() == u"embed" || e.value(QStringLiteral("label")).toLower().contains(u"embed");
}

bool isThumbnail(const UrlLinkEntry &e)
{
    return e.value(QStringLiteral("media_type")).toLower() == u"thumbnail" ||
           e.value(QStringLiteral("label")).toLower().contains(u"thumbnail");
}

} // namespace

bool isUrlAsset(const QString &mimeType)
{
    return mimeType == u"application/x-url" || mimeType == u"text/uri-list";
}

bool isWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The host is required because a text such as "http:" has the right scheme but leads nowhere.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QList<UrlLinkEntry> parseUrlAssetLinks(const std::optional<QString> &links)
{
    if (!links)
        return {};
    const QString trimmed = links->trimmed();
    if (trimmed.isEmpty())
        return {};
    QJsonParseError error;
    // Wrapped so that a bare JSON value (a text, a number) parses too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArrayLiteral("[") + trimmed.toUtf8() + QByteArrayLiteral("]"), &error);
    // A plain address is not JSON and lands here. So does "1,2": it parses inside the brackets,
    // but as two values instead of one.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        if (isWebUrl(trimmed))
            return {UrlLinkEntry{{QStringLiteral("url"), trimmed}}};
        return {};
    }
    const QJsonValue value = doc.array().first();
    // A single object is treated as a list of one, so both stored shapes share the loop.
    const QJsonArray items = value.isArray() ? value.toArray() : QJsonArray{value};
    QList<UrlLinkEntry> out;
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        UrlLinkEntry entry;
        const QJsonObject object = item.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            entry.insert(it.key(), jsonValueText(it.value()));
        out << entry;
    }
    return out;
}

// The first ordinary web link wins at once; the first embed is only remembered, and returned when
// no ordinary link follows or precedes it.
std::optional<QString> urlAssetSource(const std::optional<QString> &links)
{
    std::optional<QString> embed;
    for (const UrlLinkEntry &e : parseUrlAssetLinks(links)) {
        const QString url = e.value(QStringLiteral("url")).trimmed();
        if (url.isEmpty() || !isWebUrl(url))
            continue;
        if (isEmbed(e)) {
            if (!embed)
                embed = url;
            continue;
        }
        if (isThumbnail(e))
            continue;
        return url;
    }
    return embed;
}

// The whole route has to match, so "/api/assets/a1/file" gives "a1" while a longer path or a query
// gives nothing.
std::optional<QString> screenshotRouteAssetId(const QString &route)
{
    static const QRegularExpression pattern(QStringLiteral("^/api/assets/([A-Za-z0-9_-]{1,128})/file$"));
    const QRegularExpressionMatch m = pattern.match(route);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<UrlPreviewTarget> resolveUrlTarget(const std::optional<QString> &links, const AssetFileUrlFor &fileUrl)
{
    std::optional<QString> screenshot, embed, source;
    for (const UrlLinkEntry &e : parseUrlAssetLinks(links)) {
        const QString route = e.value(QStringLiteral("route")).trimmed();
        // `fileUrl` is only called with an id taken from a matching route, never with the route
        // itself. There is no `continue`, so the same entry can also supply a web address below.
        if (!screenshot && e.value(QStringLiteral("media_type")).toLower() == u"full_page_screenshot" && route.startsWith(u'/')) {
            if (const auto id = screenshotRouteAssetId(route))
                screenshot = fileUrl(*id);
        }
        const QString url = e.value(QStringLiteral("url")).trimmed();
        if (url.isEmpty() || !isWebUrl(url))
            continue;
        if (!embed && isEmbed(e)) {
            embed = url;
            continue;
        }
        if (!source && !isThumbnail(e))
            source = url;
    }
    if (!source)
        source = embed;
    // A screenshot alone makes no target; a web address is needed.
    if (!source)
        return std::nullopt;
    UrlPreviewTarget target;
    // The embed is what gets shown and the ordinary link is kept as its source. With an embed E
    // and a page P, `url` is E and `sourceUrl` is P; with E alone both are E.
    target.url = embed.value_or(*source);
    target.sourceUrl = *source;
    target.isEmbed = embed.has_value();
    target.archiveUrl = screenshot;
    return target;
}

bool isArchiveImage(const UrlPreviewTarget &target)
{
    // A known MIME type decides; without one, having an archive address at all counts as an image,
    // which fits the screenshots that `resolveUrlTarget` puts there.
    if (target.archiveMimeType && !target.archiveMimeType->isEmpty())
        return target.archiveMimeType->startsWith(u"image/");
    return target.archiveUrl.has_value();
}

QString urlHostLabel(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    QString host = parsed.host();
    // A text without a host, such as a bare word, is returned whole so that the label is not
    // blank.
    if (!parsed.isValid() || host.isEmpty())
        return url;
    if (host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        host = host.mid(4);
    return host;
}
