// Web items brought in by a paste or a drop: what one clipboard or drop item holds (a local
// file, a page link, a link to a media file, image bytes copied from a page), read in a fixed
// order of formats, and the body that describes one item to the engine's import API.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMimeData>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

namespace BrowserImport {

// A drag inside this application may carry a web item in this form.
inline constexpr auto kWebImportMimeType = "application/x-quonta-web-import+json";
inline constexpr qsizetype kMaxUrlLength = 8192;
inline constexpr qsizetype kMaxHtmlLength = 1048576;
inline constexpr qsizetype kMaxImageBytes = 67108864;
inline constexpr qsizetype kMaxTitleFromPayload = 500;
inline constexpr int kMaxClipboardItems = 32;

bool isWebUrl(const QString &text);
// At most 8,192 characters, no line break, http or https with a host.
bool isBrowserImportUrl(const QString &text);
// The URL's path (not its query or fragment) ends with a picture, video or sound extension.
bool looksLikeMediaUrl(const QString &url);

} // namespace BrowserImport

// A JSON object whose keys keep the order they were added in.
using OrderedJson = QList<std::pair<QString, QJsonValue>>;
QByteArray encodeOrderedJson(const OrderedJson &object);

struct BrowserImportItem {
    std::optional<QString> url;
    std::optional<QString> sourceUrl;
    std::optional<QString> title;
    std::optional<QByteArray> bytes;
    std::optional<QString> filename;
    bool isMedia = false;

    // An in-app web-import payload (a map); nothing for any other value.
    static std::optional<BrowserImportItem> fromTransfer(const QVariant &value);
    // The same, read from a drag of this process.
    static std::optional<BrowserImportItem> fromMime(const QMimeData &mime);
    // The body keys for the import API, in order; fails (std::invalid_argument) with
    // "Invalid image size" or "Invalid web source".
    OrderedJson importPayload() const;

    // Through QML (a drop's map) and back.
    QVariantMap toVariant() const;
    static BrowserImportItem fromVariant(const QVariantMap &map);
    bool operator==(const BrowserImportItem &) const = default;
};

struct BrowserTransfer {
    std::optional<QString> filePath;
    std::optional<BrowserImportItem> item;
};

// An HTML fragment's media element, else its first link; nothing for absent, empty or
// oversized HTML.
std::optional<BrowserImportItem> browserItemFromHtml(const std::optional<QString> &html, const std::optional<QString> &fallbackUrl);

// One clipboard or drop item. Nothing when it holds nothing usable.
std::optional<BrowserTransfer> readBrowserTransfer(const QMimeData &mime);

// The items of a clipboard or a drop: each URI of its URI list one item, its other formats one
// more (without a plain text that only repeats one of those URIs); at most `limit`.
std::vector<std::unique_ptr<QMimeData>> transferItems(const QMimeData &mime, int limit = BrowserImport::kMaxClipboardItems);
// A drop as the window's views hand it on ({ urls, text, html, webItem }), as data to read.
std::unique_ptr<QMimeData> mimeFromDrop(const QVariantMap &drop);
