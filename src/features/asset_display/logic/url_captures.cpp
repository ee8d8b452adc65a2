/*
 * Turns the engine's children list of a web link into captures ready to show. parseUrlCaptures()
 * keeps the elements whose role is in kRoles and whose file has an address, fills a UrlCapture
 * from each and sorts them with captureOrderLess(); selectUrlCapture() then picks from that sorted
 * list, so its fallback to the first entry means the best-ranked one. Label, key, icon and rank
 * are not stored but worked out on each call: the role's row decides first, and the MIME type
 * fills in where the role has no row or leaves a value null.
 */
#include "url_captures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace {

// One archive role and how it is shown. A null label or key hands that one value to the MIME type,
// while icon and priority come from the row itself and so need a real value in each row.
struct RoleRow {
    const char16_t *role;
    const char16_t *label; // null: by MIME type
    const char16_t *key;   // null: by MIME type
    const char16_t *icon;
    int priority;
};
// Being listed here is also what makes a role an archive role: isUrlArchiveRole() looks it up in
// this table, so a role added here is at once accepted by parseUrlCaptures(). A lower priority
// sorts earlier.
constexpr std::array<RoleRow, 6> kRoles{{
    {u"url_full_page_screenshot", u"Screenshot archive", u"screenshot", u"image_rounded", 3},
    {u"url_offline_archive", nullptr, nullptr, u"article_rounded", 0},
    {u"url_html_archive", u"HTML archive", u"html", u"article_rounded", 0},
    {u"url_pdf_archive", u"PDF archive", u"pdf", u"picture_as_pdf_rounded", 1},
    {u"url_mhtml_archive", u"MHTML archive", u"mhtml", u"article_rounded", 2},
    {u"url_webarchive", u"Web archive", u"webArchive", u"article_rounded", 0},
}};

// The pointer is into the constant table, so it stays valid and callers must not delete it; null
// means the role is not listed. The comparison is exact, including case.
const RoleRow *roleRow(const QString &role)
{
    for (const RoleRow &row : kRoles)
        if (role == QStringView(row.role))
            return &row;
    return nullptr;
}

// The same four values worked out from a MIME type. The label is empty for a type without a name
// of its own, so that each caller can choose its own fallback text.
struct MimeRow {
    std::optional<QString> label;
    QString key;
    QString icon;
    int priority;
};

// Exact types are tested before the prefixes, and that order matters: "text/html" also starts with
// "text/" and would otherwise be labelled "Text archive". Lowercasing first makes "Image/PNG"
// match "image/".
MimeRow mimeRow(const QString &mimeType)
{
    const QString m = mimeType.toLower();
    if (m == u"application/pdf")
        return {QStringLiteral("PDF archive"), QStringLiteral("pdf"), QStringLiteral("picture_as_pdf_rounded"), 1};
    if (m == u"text/html")
        return {QStringLiteral("HTML archive"), QStringLiteral("html"), QStringLiteral("description_rounded"), 0};
    if (m == u"message/rfc822" || m == u"application/x-mimearchive")
        return {QStringLiteral("MHTML archive"), QStringLiteral("mhtml"), QStringLiteral("inventory_2_rounded"), 4};
    if (m == u"application/x-webarchive")
        return {QStringLiteral("Web archive"), QStringLiteral("webArchive"), QStringLiteral("inventory_2_rounded"), 4};
    if (m.startsWith(u"image/"))
        return {QStringLiteral("Screenshot archive"), QStringLiteral("screenshot"), QStringLiteral("image_rounded"), 3};
    if (m.startsWith(u"video/"))
        return {QStringLiteral("Video archive"), QStringLiteral("offline"), QStringLiteral("video_file_rounded"), 2};
    if (m.startsWith(u"audio/"))
        return {QStringLiteral("Audio archive"), QStringLiteral("offline"), QStringLiteral("audio_file_rounded"), 3};
    if (m.startsWith(u"text/"))
        return {QStringLiteral("Text archive"), QStringLiteral("offline"), QStringLiteral("description_rounded"), 4};
    if (m == u"application/json")
        return {QStringLiteral("JSON archive"), QStringLiteral("offline"), QStringLiteral("description_rounded"), 4};
    if (m.startsWith(u"application/vnd."))
        return {QStringLiteral("Document archive"), QStringLiteral("offline"), QStringLiteral("insert_drive_file_rounded"), 4};
    return {std::nullopt, QStringLiteral("offline"), QStringLiteral("inventory_2_rounded"), 4};
}

// The snake_case key, else the camelCase one.
std::optional<QString> either(const QJsonObject &o, const char *snake, const char *camel)
{
    for (const char *key : {snake, camel}) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A null counts as absent, so {"mime_type": null, "mimeType": "text/html"} still gives
        // "text/html". An empty text does count as a value and stops the search.
        if (!v.isUndefined() && !v.isNull())
            return jsonValueText(v);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> archiveLabelForMimeType(const QString &mimeType)
{
    return mimeRow(mimeType).label;
}

bool isUrlArchiveRole(const QString &role)
{
    return roleRow(role) != nullptr;
}

QString UrlCapture::label() const
{
    // Only the label may come from the MIME type here. A "url_offline_archive" of type "text/html"
    // is labelled "HTML archive", and one of an unlisted type "Offline archive".
    if (const RoleRow *row = roleRow(role))
        return row->label ? QString::fromUtf16(row->label) : archiveLabelForMimeType(mimeType).value_or(QStringLiteral("Offline archive"));
    if (const auto byType = archiveLabelForMimeType(mimeType))
        return *byType;
    if (isImage())
        return QStringLiteral("Screenshot archive");
    return title.value_or(QStringLiteral("Archive"));
}

QString UrlCapture::labelKey() const
{
    // A listed role whose key is null falls through to the MIME type as well, so an offline
    // archive of type "application/pdf" gets "pdf".
    if (const RoleRow *row = roleRow(role); row && row->key)
        return QString::fromUtf16(row->key);
    return mimeRow(mimeType).key;
}

QString UrlCapture::icon() const
{
    if (const RoleRow *row = roleRow(role))
        return QString::fromUtf16(row->icon);
    return mimeRow(mimeType).icon;
}

int UrlCapture::priority() const
{
    // The role's rank wins over the type's: an MHTML archive known by its role ranks 2, while the
    // same type without a listed role ranks 4.
    if (const RoleRow *row = roleRow(role))
        return row->priority;
    return mimeRow(mimeType).priority;
}

bool parseBoolish(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Only the number 1 is true; 2 or -1 is false, unlike the usual rule that any nonzero number
    // is true.
    if (value.isDouble())
        return value.toDouble() == 1;
    const QString text = jsonValueText(value).toLower();
    return text == u"true" || text == u"1";
}

// Each step decides only when the ones before it tie. A screenshot (rank 3) with sort order 0
// therefore comes after a PDF archive (rank 1) with sort order 5, unless the screenshot alone is
// primary. It must stay a strict order, false for two equal captures, because the sort relies on
// that.
bool captureOrderLess(const UrlCapture &a, const UrlCapture &b)
{
    if (a.isPrimary != b.isPrimary)
        return a.isPrimary;
    if (a.priority() != b.priority())
        return a.priority() < b.priority();
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    return a.label() < b.label();
}

QList<UrlCapture> parseUrlCaptures(const QJsonValue &list, const AssetFileUrlFor &fileUrl)
{
    // Throwing keeps a malformed reply apart from an empty list, which is valid and gives no
    // captures.
    if (!list.isArray())
        throw InvalidCaptureList();
    QList<UrlCapture> out;
    for (const QJsonValue &item : list.toArray()) {
        // An item that is no object becomes an empty object here, so the next check skips it and
        // no separate type test is needed.
        const QJsonObject element = item.toObject();
        if (!element.value(QStringLiteral("relationship")).isObject() || !element.value(QStringLiteral("asset")).isObject())
            continue;
        const QJsonObject relationship = element.value(QStringLiteral("relationship")).toObject();
        const QJsonObject asset = element.value(QStringLiteral("asset")).toObject();
        const QString role = jsonValueText(relationship.value(QStringLiteral("role")));
        if (!isUrlArchiveRole(role))
            continue;
        const QString id = jsonValueText(asset.value(QStringLiteral("id")));
        // A JSON null id arrives as the text "null", so the empty check alone would let it through
        // as an id.
        if (id.isEmpty() || id == u"null")
            continue;
        const std::optional<QString> file = fileUrl(id);
        if (!file)
            continue;
        UrlCapture capture;
        capture.id = id;
        capture.fileUrl = *file;
        capture.role = role;
        capture.mimeType = either(asset, "mime_type", "mimeType").value_or(QString());
        // A null title counts as missing and the file name takes its place; an empty title is kept
        // as it is. With neither of them, the title stays unset.
        capture.title = asset.contains(QStringLiteral("title")) && !asset.value(QStringLiteral("title")).isNull()
                            ? std::optional<QString>(jsonValueText(asset.value(QStringLiteral("title"))))
                            : either(asset, "filename", "filename");
        capture.importedAt = either(asset, "imported_at", "importedAt");
        capture.isPrimary = parseBoolish(relationship.value(QStringLiteral("is_primary")));
        bool ok = false;
        const qint64 order = jsonValueText(relationship.value(QStringLiteral("sort_order"))).toLongLong(&ok);
        // A sort order that does not read as a whole number becomes 0, so "7" and 7 both give 7
        // while "first" gives 0.
        capture.sortOrder = ok ? order : 0;
        out << capture;
    }
    // Captures that tie on all four criteria keep the order the engine listed them in, so the
    // first entry does not change between two equal replies.
    std::stable_sort(out.begin(), out.end(), captureOrderLess);
    return out;
}

std::optional<UrlCapture> selectUrlCapture(const QList<UrlCapture> &captures, const std::optional<QString> &chosenId)
{
    if (captures.isEmpty())
        return std::nullopt;
    // An id that is no longer among the captures, say after a reload, is no error: the search ends
    // without a match and the first capture is returned.
    if (chosenId)
        for (const UrlCapture &c : captures)
            if (c.id == *chosenId)
                return c;
    return captures.first();
}
