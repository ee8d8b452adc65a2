/*
 * Turns the MIME data of browser content into a BrowserImportItem, and such an item into an
 * ordered JSON payload. readBrowserTransfer tries a local file, then image bytes, then HTML, then
 * a bare address; browserItemFromHtml supplies the page address and title that raw bytes lack.
 * Items cross into QML as maps through toVariant and fromVariant, while fromTransfer checks a
 * marked map before it becomes an item. Addresses are tested with isBrowserImportUrl where they
 * are read, and importPayload tests the address again when there are no bytes.
 */
#include "browser_transfer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <gumbo.h>
#include <stdexcept>

namespace BrowserImport {

bool isWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isBrowserImportUrl(const QString &text)
{
    // The length is tested first, so an overlong text is never parsed. Line breaks are refused
    // because importPayload writes the address into a line-based shortcut file, where a break
    // would start a new entry.
    return text.size() <= kMaxUrlLength && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && isWebUrl(text);
}

bool looksLikeMediaUrl(const QString &url)
{
    static const QRegularExpression media(QStringLiteral("\\.(png|jpe?g|webp|gif|avif|svg|bmp|tiff?|mp4|webm|mov|mp3|wav|ogg)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QUrl parsed(url, QUrl::StrictMode);
    // Only the path is matched, so a query does not matter: path /a.PNG with query w=20 counts as
    // media, path /view with query file=a.png does not. An invalid address gives an empty path and
    // no match.
    const QString path = parsed.isValid() ? parsed.path() : QString();
    return media.match(path).hasMatch();
}

} // namespace BrowserImport

using namespace BrowserImport;

QByteArray encodeOrderedJson(const OrderedJson &object)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : object) {
        if (!first)
            out += ',';
        first = false;
        // One-element arrays give each part its JSON text without the object's sorting.
        const QByteArray keyText = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
        const QByteArray valueText = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Dropping the first and last byte removes the array brackets: ["title"] and ["Cat"]
        // become "title":"Cat".
        out += keyText.mid(1, keyText.size() - 2) + ':' + valueText.mid(1, valueText.size() - 2);
    }
    return out + '}';
}

std::optional<BrowserImportItem> BrowserImportItem::fromTransfer(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant marker = map.value(QStringLiteral("quonta_web_import"));
    const int markerType = marker.typeId();
    // The marker's type is checked because QVariant would convert others: the text "1" or a true
    // would also read as 1. A double is let through only when it is exactly 1.0, as JSON numbers
    // may arrive in that form.
    const bool integral = markerType == QMetaType::Int || markerType == QMetaType::LongLong
                          || (markerType == QMetaType::Double && marker.toDouble() == 1.0);
    if (!integral || marker.toLongLong() != 1)
        return std::nullopt;
    const QVariant url = map.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString || !isBrowserImportUrl(url.toString()))
        return std::nullopt;
    BrowserImportItem item;
    item.url = url.toString();
    const QVariant source = map.value(QStringLiteral("sourceUrl"));
    // A bad source address is left out and the item kept, whereas a bad main address above rejects
    // the whole map.
    if (source.typeId() == QMetaType::QString && isBrowserImportUrl(source.toString()))
        item.sourceUrl = source.toString();
    const QVariant title = map.value(QStringLiteral("title"));
    if (title.typeId() == QMetaType::QString)
        item.title = title.toString().left(kMaxTitleFromPayload);
    const QVariant media = map.value(QStringLiteral("isMedia"));
    item.isMedia = media.typeId() == QMetaType::Bool && media.toBool();
    return item;
}

std::optional<BrowserImportItem> BrowserImportItem::fromMime(const QMimeData &mime)
{
    if (!mime.hasFormat(QLatin1String(kWebImportMimeType)))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(mime.data(QLatin1String(kWebImportMimeType)));
    if (!document.isObject())
        return std::nullopt;
    return fromTransfer(document.object().toVariantMap());
}

// Builds one of three forms: bytes win over everything, then a media address to download, then a
// plain page saved as a shortcut file. Fields keep the order in which they are appended, which
// encodeOrderedJson preserves. Throws std::invalid_argument when neither usable bytes nor a usable
// address is present.
OrderedJson BrowserImportItem::importPayload() const
{
    if (bytes && (bytes->isEmpty() || bytes->size() > kMaxImageBytes))
        throw std::invalid_argument("Invalid image size");
    // After this check the two branches without bytes may dereference url freely.
    if (!bytes && (!url || !isBrowserImportUrl(*url)))
        throw std::invalid_argument("Invalid web source");
    OrderedJson out;
    const auto addTitle = [&] {
        if (title && !title->isEmpty())
            out.append({QStringLiteral("title"), *title});
    };
    if (bytes) {
        out.append({QStringLiteral("base64"), QString::fromLatin1(bytes->toBase64())});
        out.append({QStringLiteral("filename"), filename.value_or(QStringLiteral("clipboard.png"))});
        if (sourceUrl)
            out.append({QStringLiteral("source_url"), *sourceUrl});
        if (url)
            out.append({QStringLiteral("download_url"), *url});
        addTitle();
    } else if (isMedia) {
        out.append({QStringLiteral("url"), *url});
        out.append({QStringLiteral("download_url"), *url});
        if (sourceUrl)
            out.append({QStringLiteral("source_url"), *sourceUrl});
        addTitle();
    } else {
        // The page address is wrapped in a small Windows shortcut file, so a link with no media
        // still has file content to import.
        const QByteArray shortcut = "[InternetShortcut]\r\nURL=" + url->toUtf8() + "\r\n";
        out.append({QStringLiteral("base64"), QString::fromLatin1(shortcut.toBase64())});
        out.append({QStringLiteral("filename"), QStringLiteral("web-reference.url")});
        out.append({QStringLiteral("source_url"), *url});
        addTitle();
        const QJsonArray links{QJsonObject{{QStringLiteral("label"), QStringLiteral("Source")}, {QStringLiteral("url"), *url}}};
        // The link list goes in as JSON text inside a string, not as a nested array.
        out.append({QStringLiteral("link_override"), QString::fromUtf8(QJsonDocument(links).toJson(QJsonDocument::Compact))});
    }
    return out;
}

// Unset fields get no key, so fromVariant can tell them from empty ones and restore them as unset;
// isMedia is always written.
QVariantMap BrowserImportItem::toVariant() const
{
    QVariantMap map;
    if (url)
        map.insert(QStringLiteral("url"), *url);
    if (sourceUrl)
        map.insert(QStringLiteral("sourceUrl"), *sourceUrl);
    if (title)
        map.insert(QStringLiteral("title"), *title);
    if (bytes)
        map.insert(QStringLiteral("bytes"), *bytes);
    if (filename)
        map.insert(QStringLiteral("filename"), *filename);
    map.insert(QStringLiteral("isMedia"), isMedia);
    return map;
}

// Restores the fields as they stand, without the address and title limits of fromTransfer. A map
// without isMedia gives false.
BrowserImportItem BrowserImportItem::fromVariant(const QVariantMap &map)
{
    BrowserImportItem item;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant v = map.value(QLatin1String(key));
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    item.url = text("url");
    item.sourceUrl = text("sourceUrl");
    item.title = text("title");
    item.filename = text("filename");
    if (map.contains(QStringLiteral("bytes")))
        item.bytes = map.value(QStringLiteral("bytes")).toByteArray();
    item.isMedia = map.value(QStringLiteral("isMedia")).toBool();
    return item;
}

namespace {

// A missing attribute and an empty one both give an empty string here; callers that must tell them
// apart ask hasAttribute first.
QString attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *found = gumbo_get_attribute(&element.attributes, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

bool hasAttribute(const GumboElement &element, const char *name)
{
    return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// The first element (document order) for which `match` holds.
template <typename Match>
const GumboNode *findFirst(const GumboNode *node, const Match &match)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_TEMPLATE)
        return nullptr;
    // The document node is walked but never passed to match, because it fills another member of
    // the node's union than elements do. A parent is tested before its children, which gives
    // document order.
    if (node->type != GUMBO_NODE_DOCUMENT && match(node->v.element))
        return node;
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode *hit = findFirst(static_cast<const GumboNode *>(children.data[i]), match))
            return hit;
    return nullptr;
}

void appendText(const GumboNode *node, QString &out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += QString::fromUtf8(node->v.text.text);
        return;
    }
    // Comments and other nodes without element children end here; only elements and templates are
    // walked further.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        appendText(static_cast<const GumboNode *>(children.data[i]), out);
}

// Owns the parse tree: node pointers taken from it are valid only while this object lives, and the
// destructor frees them all.
struct ParsedHtml {
    GumboOutput *output;
    explicit ParsedHtml(const QByteArray &html) : output(gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()))) {}
    ~ParsedHtml() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

} // namespace

// Looks for the first image, video or audio element and falls back to the first link when there is
// none or its address cannot be used. Relative references are resolved against the page's base
// element, or else against fallbackUrl. Missing, empty or overlong HTML gives nothing.
std::optional<BrowserImportItem> browserItemFromHtml(const std::optional<QString> &html, const std::optional<QString> &fallbackUrl)
{
    if (!html || html->isEmpty() || html->size() > kMaxHtmlLength)
        return std::nullopt;
    // The UTF-8 buffer is gone after this statement. Attribute values and text are the parser's
    // own copies and stay readable, but its original_text pieces point into that buffer and must
    // not be used.
    const ParsedHtml document(html->toUtf8());
    const GumboNode *root = document.output->document;
    std::optional<QString> baseAddress;
    if (const GumboNode *base = findFirst(root, [](const GumboElement &e) { return e.tag == GUMBO_TAG_BASE; }))
        if (hasAttribute(base->v.element, "href"))
            baseAddress = attribute(base->v.element, "href");

    const auto resolve = [&](const QString &reference) -> std::optional<QString> {
        if (reference.isEmpty())
            return std::nullopt;
        // With a base path of /a/b.html, img/x.png becomes /a/img/x.png on the same host. Without
        // any base the reference must already be a full web address, or the check below drops it.
        const QString baseText = baseAddress.value_or(fallbackUrl.value_or(QString()));
        const QUrl base(baseText, QUrl::StrictMode);
        QString resolved = reference;
        if (base.isValid() && !baseText.isEmpty())
            resolved = base.resolved(QUrl(reference)).toString(QUrl::FullyEncoded);
        return isBrowserImportUrl(resolved) ? std::optional<QString>(resolved) : std::nullopt;
    };

    const GumboNode *media = findFirst(root, [](const GumboElement &e) {
        return e.tag == GUMBO_TAG_IMG || e.tag == GUMBO_TAG_VIDEO || e.tag == GUMBO_TAG_AUDIO;
    });
    if (media) {
        const GumboElement &element = media->v.element;
        QString reference;
        // A src attribute wins even when empty; the source child is consulted only when src is
        // absent. An empty reference resolves to nothing, and the search goes on to the links.
        if (hasAttribute(element, "src")) {
            reference = attribute(element, "src");
        } else if (const GumboNode *source = findFirst(media, [](const GumboElement &e) { return e.tag == GUMBO_TAG_SOURCE; })) {
            reference = attribute(source->v.element, "src");
        }
        if (const std::optional<QString> mediaUrl = resolve(reference)) {
            std::optional<QString> page;
            // The nearest enclosing link is taken as the page the media belongs to. The walk stops
            // there even if its address does not resolve, leaving page unset for the fallback
            // below.
            for (const GumboNode *up = media; up && up->type == GUMBO_NODE_ELEMENT; up = up->parent) {
                if (up->v.element.tag == GUMBO_TAG_A) {
                    page = resolve(attribute(up->v.element, "href"));
                    break;
                }
            }
            // When the fallback is the media address itself it says nothing about the page, so no
            // source is recorded.
            if (!page && fallbackUrl && *fallbackUrl != *mediaUrl)
                page = fallbackUrl;
            BrowserImportItem item;
            item.url = mediaUrl;
            item.sourceUrl = page;
            // An empty alt still hides the title attribute; importPayload later leaves out an
            // empty title.
            if (hasAttribute(element, "alt"))
                item.title = attribute(element, "alt");
            else if (hasAttribute(element, "title"))
                item.title = attribute(element, "title");
            item.isMedia = true;
            return item;
        }
    }
    // Anchors without href are passed over, but only the first one with it is tried: if its
    // address is unusable, the result is empty.
    const GumboNode *link = findFirst(root, [](const GumboElement &e) { return e.tag == GUMBO_TAG_A && hasAttribute(e, "href"); });
    if (link) {
        if (const std::optional<QString> address = resolve(attribute(link->v.element, "href"))) {
            QString text;
            appendText(link, text);
            BrowserImportItem item;
            item.url = address;
            item.title = text.trimmed();
            item.isMedia = looksLikeMediaUrl(*address);
            return item;
        }
    }
    return std::nullopt;
}

namespace {

std::optional<QByteArray> readImage(const QMimeData &mime, const QString &format)
{
    if (!mime.hasFormat(format))
        return std::nullopt;
    const QByteArray bytes = mime.data(format);
    // Empty and oversized data counts as absent, so readBrowserTransfer moves on to the next image
    // format and these bytes never reach the size check that throws in importPayload.
    if (bytes.isEmpty() || bytes.size() > kMaxImageBytes)
        return std::nullopt;
    return bytes;
}

std::optional<QString> readText(const QMimeData &mime, const QString &format)
{
    if (!mime.hasFormat(format))
        return std::nullopt;
    return QString::fromUtf8(mime.data(format));
}

struct NamedUri {
    QString uri;
    std::optional<QString> name;
};

// The first URI of a URI list, with the title a browser's own link format gives it.
std::optional<NamedUri> namedUri(const QMimeData &mime)
{
    std::optional<NamedUri> out;
    if (mime.hasFormat(QStringLiteral("text/uri-list"))) {
        const QList<QUrl> urls = mime.urls();
        if (!urls.isEmpty())
            out = NamedUri{urls.constFirst().toString(QUrl::FullyEncoded), std::nullopt};
    }
    if (!out && mime.hasFormat(QStringLiteral("text/plain"))) {
        const QString text = mime.text().trimmed();
        const QUrl url(text, QUrl::StrictMode);
        // The scheme is required because a single plain word also parses as a valid relative
        // address.
        if (url.isValid() && !url.scheme().isEmpty())
            out = NamedUri{text, std::nullopt};
    }
    if (out && mime.hasFormat(QStringLiteral("text/x-moz-url"))) {
        // UTF-16: the address, a line feed, the title.
        const QByteArray raw = mime.data(QStringLiteral("text/x-moz-url"));
        // The byte count is halved to get UTF-16 units: 40 bytes are 20 units, and an odd last
        // byte is ignored.
        const QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2).split(QLatin1Char('\n'));
        // The title is used only if its address equals the URI already found, so a title for
        // another link is not attached. Trimming also removes a carriage return before the line
        // feed.
        if (lines.size() >= 2 && lines.at(0).trimmed() == out->uri && !lines.at(1).trimmed().isEmpty())
            out->name = lines.at(1).trimmed();
    }
    return out;
}

} // namespace

std::optional<BrowserTransfer> readBrowserTransfer(const QMimeData &mime)
{
    // A local file comes back as a path, with no item. Only the first address of the list is
    // looked at, and this must come before the web checks, which would reject a file address.
    if (mime.hasFormat(QStringLiteral("text/uri-list"))) {
        const QList<QUrl> urls = mime.urls();
        if (!urls.isEmpty() && urls.constFirst().scheme() == QLatin1String("file"))
            return BrowserTransfer{urls.constFirst().toLocalFile(), std::nullopt};
    }
    const std::optional<NamedUri> named = namedUri(mime);
    const std::optional<QString> plain = readText(mime, QStringLiteral("text/plain"));
    std::optional<QString> candidate = named ? std::optional<QString>(named->uri) : (plain ? std::optional<QString>(plain->trimmed()) : std::nullopt);
    if (candidate && !isBrowserImportUrl(*candidate))
        candidate.reset();
    const std::optional<QString> html = readText(mime, QStringLiteral("text/html"));
    // The candidate serves as the base for relative references and as the possible source page, so
    // it is checked before the HTML is read.
    const std::optional<BrowserImportItem> htmlItem = browserItemFromHtml(html, candidate);

    static const QList<std::pair<QString, QString>> imageFormats = {{QStringLiteral("image/png"), QStringLiteral("png")},
                                                                   {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
                                                                   {QStringLiteral("image/webp"), QStringLiteral("webp")},
                                                                   {QStringLiteral("image/gif"), QStringLiteral("gif")}};
    // The listed order is the preference: if PNG and JPEG are both offered, the PNG bytes are
    // taken and the file is named clipboard.png.
    for (const auto &[format, extension] : imageFormats) {
        const std::optional<QByteArray> bytes = readImage(mime, format);
        if (!bytes)
            continue;
        BrowserImportItem item;
        item.bytes = bytes;
        item.filename = QStringLiteral("clipboard.") + extension;
        // The bytes get a download address only from media in the HTML or from a candidate with a
        // media ending. A plain page link is not recorded as the image's address.
        if (htmlItem && htmlItem->isMedia)
            item.url = htmlItem->url;
        else if (candidate && looksLikeMediaUrl(*candidate))
            item.url = candidate;
        // For an HTML link without media, sourceUrl stays unset and the link text becomes the
        // title.
        if (htmlItem) {
            item.sourceUrl = htmlItem->sourceUrl;
            item.title = htmlItem->title;
        }
        item.isMedia = true;
        return BrowserTransfer{std::nullopt, item};
    }
    if (htmlItem)
        return BrowserTransfer{std::nullopt, htmlItem};
    if (!candidate)
        return std::nullopt;
    BrowserImportItem item;
    item.url = candidate;
    if (named)
        item.title = named->name;
    item.isMedia = looksLikeMediaUrl(*candidate);
    return BrowserTransfer{std::nullopt, item};
}

// Splits one drop into separate items: one for each URI, then one holding all other formats
// together. Two URIs plus HTML give three items with a limit of 5, but only the two URIs with a
// limit of 2.
std::vector<std::unique_ptr<QMimeData>> transferItems(const QMimeData &mime, int limit)
{
    std::vector<std::unique_ptr<QMimeData>> items;
    QStringList uris;
    if (mime.hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QUrl &url : mime.urls()) {
            if (int(items.size()) >= limit)
                return items;
            auto item = std::make_unique<QMimeData>();
            item->setUrls({url});
            uris.append(url.toString(QUrl::FullyEncoded));
            items.push_back(std::move(item));
        }
    }
    auto rest = std::make_unique<QMimeData>();
    for (const QString &format : mime.formats()) {
        if (format == QLatin1String("text/uri-list"))
            continue;
        // Plain text that just repeats a listed URI is skipped, otherwise the same link would come
        // out twice.
        if (format == QLatin1String("text/plain") && uris.contains(mime.text().trimmed()))
            continue;
        rest->setData(format, mime.data(format));
    }
    if (!rest->formats().isEmpty() && int(items.size()) < limit)
        items.push_back(std::move(rest));
    return items;
}

// Rebuilds MIME data from the urls, text and html keys of a drop map; other keys are not read.
// Empty values are not set, so hasFormat stays false for them and readBrowserTransfer does not
// take them for content.
std::unique_ptr<QMimeData> mimeFromDrop(const QVariantMap &drop)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QVariant &url : drop.value(QStringLiteral("urls")).toList())
        urls.append(url.toUrl());
    if (!urls.isEmpty())
        mime->setUrls(urls);
    const QString text = drop.value(QStringLiteral("text")).toString();
    if (!text.isEmpty())
        mime->setText(text);
    const QString html = drop.value(QStringLiteral("html")).toString();
    if (!html.isEmpty())
        mime->setHtml(html);
    return mime;
}
