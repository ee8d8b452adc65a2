// Web-link assets: which assets are web links, which texts are web addresses, the links text
// read into entries, the page's source address, and what the web-link viewer shows first for a
// link (its target). Pure.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

using UrlLinkEntry = QHash<QString, QString>;

class QJsonValue;
// A JSON value as text: texts as they are, whole numbers without a point, "true"/"false",
// "null", lists and objects as compact JSON.
QString jsonValueText(const QJsonValue &value);

// "application/x-url" and "text/uri-list" exactly.
bool isUrlAsset(const QString &mimeType);
// A text that parses as an http(s) address with a host (not trimmed here; callers trim).
bool isWebUrl(const QString &text);
// The links text as entries of texts (a list, one object, or a bare web address); every value in
// its text form ("null" for a JSON null). Never fails: unreadable text gives no entry.
QList<UrlLinkEntry> parseUrlAssetLinks(const std::optional<QString> &links);
// The page's address: the first web address that is neither an embed nor a thumbnail, else the
// first embed's.
std::optional<QString> urlAssetSource(const std::optional<QString> &links);

// What the viewer shows for a link: the live page (its embed address when there is one) and,
// when the links name a full-page screenshot route, that screenshot as the saved capture.
struct UrlPreviewTarget {
    QString url;
    QString sourceUrl;
    bool isEmbed = false;
    std::optional<QString> archiveUrl;
    std::optional<QString> archiveId;
    std::optional<QString> archiveMimeType;
    std::optional<QString> archiveLabel;
    friend bool operator==(const UrlPreviewTarget &, const UrlPreviewTarget &) = default;
};

// The address, with the library's credentials, of an asset's file on the engine's server; none
// while that cannot be made.
using AssetFileUrlFor = std::function<std::optional<QString>(const QString &assetId)>;

// The target of a link's entries, or none without a usable web address. A screenshot route
// counts only as "/api/assets/<id>/file", loaded as `fileUrl` makes it: links come from
// imports, and any other route would be sent the library's credentials.
std::optional<UrlPreviewTarget> resolveUrlTarget(const std::optional<QString> &links, const AssetFileUrlFor &fileUrl);
// The asset id of a screenshot route "/api/assets/<id>/file", or none for any other route.
std::optional<QString> screenshotRouteAssetId(const QString &route);

// Whether the target's saved capture is a picture (a screenshot route has no type and is one).
bool isArchiveImage(const UrlPreviewTarget &target);
// The host without a leading "www." (any case); the whole text when it has none.
QString urlHostLabel(const QString &url);
