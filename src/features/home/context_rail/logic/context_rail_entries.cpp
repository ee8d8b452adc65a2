/*
 * Turns JSON lists of suggestions and stored links into entries, then sorts, filters and groups
 * them for display. Reading goes through small helpers that treat a missing member and a JSON null
 * alike, and a malformed element is dropped without failing the list. A single table holds the
 * rank, key, message and colour of the categories. An entry's kind is settled while reading; a
 * suggestion then gets its categories from its signal codes, a link from its kind or else its
 * role. Sections refer to entries by index, so a caller must resolve them against the same list it
 * passed in.
 */
#include "context_rail_entries.h"

#include "features/asset_details/logic/details_rules.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace context_rail {

namespace {

// One row of the category table; the rank orders the filter row, the key is the text that
// categoryFromKey() turns back into the category.
struct CategoryStyle {
    Category category;
    int rank;
    const char *key;
    const char *message;
    QRgb color;
};

// styleOf() indexes this table by the enum value, so the rows must stand in the order of Category:
// a row out of place would give a category its neighbour's colour and label. The ranks leave gaps,
// so a new category can take a rank between two others without renumbering them.
constexpr CategoryStyle kStyles[kCategoryCount] = {
    {Category::source, 0, "source", "contextRailCategorySource", 0x2196F3},
    {Category::archive, 10, "archive", "contextRailCategoryArchive", 0xFF5252},
    {Category::capture, 20, "capture", "contextRailCategoryCapture", 0x00E676},
    {Category::clip, 30, "clip", "contextRailCategoryClip", 0x26C6DA},
    {Category::version, 40, "version", "contextRailCategoryVersion", 0xFFAB40},
    {Category::reference, 50, "reference", "contextRailCategoryReference", 0xB388FF},
    {Category::derivation, 55, "derivation", "contextRailCategoryDerivation", 0x00B8D4},
    {Category::explicitRelated, 57, "explicitRelated", "contextRailCategoryPeer", 0x7E57C2},
    {Category::flow, 60, "flow", "contextRailCategoryFlow", 0xFF80AB},
    {Category::linked, 70, "linked", "contextRailCategoryLinked", 0x90A4AE},
    {Category::sharedTags, 100, "sharedTags", "contextRailCategoryTags", 0x66BB6A},
    {Category::sharedFolders, 110, "sharedFolders", "contextRailCategoryFolders", 0xFFD54F},
    {Category::sharedColors, 120, "sharedColors", "contextRailCategoryColors", 0xFF7043},
    {Category::sameDomain, 130, "sameDomain", "contextRailCategoryDomain", 0x26A69A},
    {Category::sameType, 140, "sameType", "contextRailCategoryType", 0x4FC3F7},
    {Category::nameMatch, 150, "nameMatch", "contextRailCategoryName", 0xBA68C8},
};

const CategoryStyle &styleOf(Category category) { return kStyles[int(category)]; }

bool present(const QJsonValue &v) { return !v.isUndefined() && !v.isNull(); }

// Goes through the text form, so the integer and real readers below accept whatever jsonText() can
// write as a number, not just JSON numbers.
std::optional<QString> optText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return present(v) ? std::optional<QString>(asset_details::jsonText(v)) : std::nullopt;
}

QString text(const QJsonObject &o, const char *key) { return optText(o, key).value_or(QString()); }

// A decimal integer from the text form ("12.0" is not one).
std::optional<qint64> optInteger(const QJsonObject &o, const char *key)
{
    const auto t = optText(o, key);
    if (!t)
        return std::nullopt;
    bool ok = false;
    const qint64 v = t->toLongLong(&ok, 10);
    // Text that is not a whole number, or one that overflows 64 bits, counts as absent and not as
    // zero; the caller picks the default.
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> optReal(const QJsonObject &o, const char *key)
{
    const auto t = optText(o, key);
    if (!t)
        return std::nullopt;
    bool ok = false;
    const double v = t->trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// True for the JSON boolean alone: the number 1, the text "true" and a missing member are all
// false.
bool isTrue(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)) == QJsonValue(true); }

// Fills the part that suggestions and links share. The kind stays at its default, `related`, until
// relationshipEntries() sets another, and the asset is moved last because the lines before still
// read it.
Entry entryFor(Asset asset)
{
    Entry e;
    e.assetId = asset.id;
    e.title = asset.title && !asset.title->isEmpty() ? *asset.title : asset.filename;
    e.mimeType = asset.mimeType;
    e.asset = std::move(asset);
    return e;
}

// An absent role matches none of the names, so an entry without a role falls through to the
// caller's default.
bool oneOf(const std::optional<QString> &role, std::initializer_list<const char *> roles)
{
    if (!role)
        return false;
    return std::any_of(roles.begin(), roles.end(), [&](const char *r) { return *role == QLatin1String(r); });
}

// The label the web-link captures give an offline archive of this type.
std::optional<QString> archiveLabelForMimeType(const QString &mimeType)
{
    // Upper and lower case are equal here, but the type must match as a whole; one that is not
    // listed gives none, and roleLabel() then says "Offline archive".
    const QString m = mimeType.toLower();
    if (m == QLatin1String("application/pdf"))
        return QStringLiteral("PDF archive");
    if (m == QLatin1String("text/html") || m == QLatin1String("application/xhtml+xml"))
        return QStringLiteral("HTML archive");
    if (m == QLatin1String("multipart/related") || m == QLatin1String("application/x-mimearchive") || m == QLatin1String("message/rfc822"))
        return QStringLiteral("MHTML archive");
    if (m == QLatin1String("application/x-webarchive"))
        return QStringLiteral("Web archive");
    return std::nullopt;
}

// Rounds to the nearest whole number, halves away from zero: 86.5 becomes "87" and 86.4 becomes
// "86".
QString percentText(double matchPercent) { return QString::number(qint64(std::llround(matchPercent))); }

} // namespace

int sortRank(Category category) { return styleOf(category).rank; }
QColor legendColor(Category category) { return QColor::fromRgb(styleOf(category).color); }
QString labelMessage(Category category) { return QString::fromLatin1(styleOf(category).message); }
QString categoryKey(Category category) { return QString::fromLatin1(styleOf(category).key); }

// An unknown or empty key gives none, which the filter takes as "no category chosen".
std::optional<Category> categoryFromKey(const QString &key)
{
    for (const CategoryStyle &s : kStyles)
        if (key == QLatin1String(s.key))
            return s.category;
    return std::nullopt;
}

// The id is the one member that must be there; the others fall back to a default or stay unset.
// Several are read under both a snake_case and a camelCase name.
std::optional<Asset> assetFromJson(const QJsonObject &o, const QString &fallbackName)
{
    const QString id = text(o, "id");
    if (id.isEmpty())
        return std::nullopt;
    Asset a;
    a.id = id;
    // The title stands in for a missing file name, and the caller's fallback for both. A file name
    // that is present is taken as it is.
    a.filename = optText(o, "filename").value_or(optText(o, "title").value_or(fallbackName));
    a.filePath = text(o, "file_path");
    a.fileSize = optInteger(o, "file_size").value_or(0);
    a.mimeType = optText(o, "mime_type").value_or(text(o, "mimeType"));
    a.fileHash = text(o, "file_hash");
    a.importedAt = text(o, "imported_at");
    a.modifiedAt = text(o, "modified_at");
    a.description = optText(o, "description");
    a.reaction = optText(o, "reaction");
    // Checked before narrowing to eight bits: 256 would otherwise wrap to 0 and pass for a real
    // rating.
    if (const auto r = optInteger(o, "rating"); r && *r >= 0 && *r <= 255)
        a.rating = quint8(*r);
    a.thumbnailPath = optText(o, "thumbnail_path");
    if (const auto w = optInteger(o, "width"))
        a.width = qint32(*w);
    if (const auto h = optInteger(o, "height"))
        a.height = qint32(*h);
    a.duration = optReal(o, "duration");
    a.isAnimated = isTrue(o, "is_animated") || isTrue(o, "isAnimated");
    // An asset counts as managed unless the reply says something about it. With neither member it
    // is managed; with `is_managed` present but false or null, and no true `isManaged`, it is not.
    const bool managedGiven = o.contains(QLatin1String("is_managed")) || o.contains(QLatin1String("isManaged"));
    a.isManaged = !managedGiven || isTrue(o, "is_managed") || isTrue(o, "isManaged");
    a.isMissing = isTrue(o, "is_missing") || isTrue(o, "isMissing");
    a.title = optText(o, "title");
    a.notes = optText(o, "notes");
    a.aiPrompt = optText(o, "ai_prompt");
    a.negativePrompt = optText(o, "negative_prompt");
    a.links = optText(o, "links");
    a.thumbnailTimestamp = optReal(o, "thumbnail_timestamp");
    a.customThumbnailPath = optText(o, "custom_thumbnail_path");
    // A negative count would wrap to a huge one in the unsigned field, so it is ignored.
    if (const auto n = optInteger(o, "tag_count"); n && *n >= 0)
        a.tagCount = quint32(*n);
    a.deletedAt = optText(o, "deleted_at");
    return a;
}

// Keeps the reply's order, which filteredRelated() and shownRelated() rely on when no other order
// is asked for.
QList<Entry> relatedEntries(const QJsonArray &array)
{
    QList<Entry> out;
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // toObject() gives an empty object for an element of another type, so it can be called
        // before this check.
        if (!element.isObject() || !object.value(QLatin1String("asset")).isObject())
            continue;
        auto asset = assetFromJson(object.value(QLatin1String("asset")).toObject(), QStringLiteral("Related asset"));
        if (!asset)
            continue;
        Entry e = entryFor(std::move(*asset));
        // Without a `signals` array the entry has no codes, and category() then files it under
        // nameMatch.
        if (const QJsonValue codes = object.value(QLatin1String("signals")); codes.isArray())
            for (const QJsonValue &code : codes.toArray())
                e.signalCodes << asset_details::jsonText(code);
        // Missing numbers become 0, so a suggestion without `match_percent` drops out of
        // shownRelated() as soon as the minimum is above 0.
        e.score = optReal(object, "score").value_or(0);
        e.matchPercent = optReal(object, "match_percent").value_or(0);
        e.colorScore = optReal(object, "color_score").value_or(0);
        out << e;
    }
    return out;
}

// The direction changes the kind of child and derivation links alone. A child link read as
// incoming makes the listed asset the `source` of the open one, and read as outgoing makes it a
// `child`; a `related` link is the same from both ends.
QList<Entry> relationshipEntries(const QJsonArray &array, bool incoming)
{
    QList<Entry> entries;
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        if (!object.value(QLatin1String("relationship")).isObject() || !object.value(QLatin1String("asset")).isObject())
            continue;
        const QJsonObject r = object.value(QLatin1String("relationship")).toObject();
        const std::optional<QString> role = optText(r, "role");
        // A link that states no type is taken for a child link.
        const QString type = optText(r, "relationship_type").value_or(QStringLiteral("child"));
        // The role serves as the name of an asset that has neither file name nor title.
        auto asset = assetFromJson(object.value(QLatin1String("asset")).toObject(), role.value_or(QStringLiteral("Linked asset")));
        if (!asset)
            continue;
        Entry e = entryFor(std::move(*asset));
        e.role = role;
        e.relationshipType = type;
        if (type == QLatin1String("child"))
            e.kind = incoming ? LinkKind::source : LinkKind::child;
        else if (type == QLatin1String("related"))
            e.kind = LinkKind::explicitRelated;
        else if (type == QLatin1String("derivation"))
            e.kind = incoming ? LinkKind::derivationSource : LinkKind::derivationOutput;
        else
            e.kind = LinkKind::linked;
        e.relationshipId = optText(r, "id");
        e.sourceAssetId = optText(r, "source_asset_id");
        e.targetAssetId = optText(r, "target_asset_id");
        // Unlike the default in Entry, a link hides its target from the grid unless the reply says
        // true under either name.
        e.showTargetInGrid = isTrue(r, "show_target_in_grid") || isTrue(r, "showTargetInGrid");
        entries << e;
    }
    return entries;
}

// The checks run in the order of the categories' ranks, so the first one found is also the leading
// category that category() returns. Two codes, the same MIME type and the same media kind, give a
// single sameType, so a reason is not listed twice.
QList<Category> relatedCategories(const Entry &entry)
{
    if (entry.kind != LinkKind::related)
        return {};
    const QStringList &s = entry.signalCodes;
    QList<Category> out;
    if (s.contains(QLatin1String("shared_tags")))
        out << Category::sharedTags;
    if (s.contains(QLatin1String("shared_folders")))
        out << Category::sharedFolders;
    if (s.contains(QLatin1String("shared_colors")))
        out << Category::sharedColors;
    if (s.contains(QLatin1String("same_domain")))
        out << Category::sameDomain;
    if (s.contains(QLatin1String("same_mime_type")) || s.contains(QLatin1String("same_media_kind")))
        out << Category::sameType;
    if (s.contains(QLatin1String("name_overlap")))
        out << Category::nameMatch;
    return out;
}

// Gives the single category that colours and labels a tile. A suggestion uses its first reason:
// codes "name_overlap" and "shared_tags" give sharedTags, whichever comes first in the reply.
Category category(const Entry &entry)
{
    switch (entry.kind) {
    case LinkKind::related: {
        const QList<Category> reasons = relatedCategories(entry);
        return reasons.isEmpty() ? Category::nameMatch : reasons.first();
    }
    case LinkKind::source: return Category::source;
    case LinkKind::derivationSource:
    case LinkKind::derivationOutput: return Category::derivation;
    case LinkKind::explicitRelated: return Category::explicitRelated;
    // These two kinds say nothing about what the link is for, so the role decides below.
    case LinkKind::child:
    case LinkKind::linked: break;
    }
    const auto &role = entry.role;
    if (oneOf(role, {"url_full_page_screenshot", "url_offline_archive", "url_html_archive", "url_pdf_archive", "url_mhtml_archive",
                     "url_webarchive"}))
        return Category::archive;
    if (oneOf(role, {"url_area_capture", "url_recapture", "url_provider_capture", "crop", "region"}))
        return Category::capture;
    if (oneOf(role, {"clip"}))
        return Category::clip;
    if (oneOf(role, {"version"}))
        return Category::version;
    if (oneOf(role, {"reference"}))
        return Category::reference;
    if (oneOf(role, {"input", "output"}))
        return Category::flow;
    // Reached by links with no role and by roles not listed above.
    return Category::linked;
}

QList<Category> categories(const Entry &entry)
{
    if (entry.kind == LinkKind::related) {
        const QList<Category> reasons = relatedCategories(entry);
        return reasons.isEmpty() ? QList<Category>{Category::nameMatch} : reasons;
    }
    return {category(entry)};
}

// Marks the categories that occur and then collects them from the table, so each appears once
// however many entries share it.
QList<Category> availableCategories(const QList<Entry> &entries)
{
    bool seen[kCategoryCount] = {};
    for (const Entry &e : entries)
        for (Category c : categories(e))
            seen[int(c)] = true;
    QList<Category> out;
    for (const CategoryStyle &s : kStyles)
        if (seen[int(s.category)])
            out << s.category;
    // The table must follow the enum, so it is this sort that makes the rank decide the order
    // shown, even when a new rank differs from the row's place.
    std::stable_sort(out.begin(), out.end(), [](Category a, Category b) { return sortRank(a) < sortRank(b); });
    return out;
}

// A choice that the current entries no longer offer is treated as no choice, which keeps the tab
// from going blank behind a filter the user cannot see.
std::optional<Category> effectiveCategory(std::optional<Category> selected, const QList<Category> &available)
{
    return selected && available.contains(*selected) ? selected : std::nullopt;
}

QList<Entry> filteredRelated(const QList<Entry> &entries, std::optional<Category> wanted)
{
    if (!wanted)
        return entries;
    QList<Entry> out;
    for (const Entry &e : entries)
        if (categories(e).contains(*wanted))
            out << e;
    // The sort is stable, so entries equal in both colour score and score stay in reply order.
    if (*wanted == Category::sharedColors)
        std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
            if (a.colorScore != b.colorScore)
                return a.colorScore > b.colorScore;
            return a.score > b.score;
        });
    return out;
}

// Filters and orders first, then applies the minimum, and counts only what passed. With a minimum
// of 50 and room for 2, matches of 90, 40, 60 and 55 give 90 and 60: the 40 is skipped without
// using up a place.
QList<Entry> shownRelated(const QList<Entry> &entries, std::optional<Category> wanted, double minMatchPercent, int maxShown)
{
    QList<Entry> out;
    for (const Entry &e : filteredRelated(entries, wanted)) {
        // Tested before adding, so a limit of zero or less gives an empty list.
        if (out.size() >= maxShown)
            break;
        if (e.matchPercent >= minMatchPercent)
            out << e;
    }
    return out;
}

std::optional<QString> roleLabel(const std::optional<QString> &role, const QString &mimeType)
{
    if (!role || role->isEmpty())
        return std::nullopt;
    // Built on the first call and kept for later ones.
    static const QList<QPair<QString, QString>> fixed{
        {QStringLiteral("url_full_page_screenshot"), QStringLiteral("Screenshot archive")},
        {QStringLiteral("url_html_archive"), QStringLiteral("HTML archive")},
        {QStringLiteral("url_pdf_archive"), QStringLiteral("PDF archive")},
        {QStringLiteral("url_mhtml_archive"), QStringLiteral("MHTML archive")},
        {QStringLiteral("url_webarchive"), QStringLiteral("Web archive")},
        {QStringLiteral("url_area_capture"), QStringLiteral("Capture")},
        {QStringLiteral("url_recapture"), QStringLiteral("Recapture")},
        {QStringLiteral("url_provider_capture"), QStringLiteral("Embed")},
        {QStringLiteral("clip"), QStringLiteral("Clip")},
        {QStringLiteral("crop"), QStringLiteral("Crop")},
        {QStringLiteral("region"), QStringLiteral("Region")},
        {QStringLiteral("version"), QStringLiteral("Version")},
        {QStringLiteral("reference"), QStringLiteral("Reference")},
        {QStringLiteral("input"), QStringLiteral("Input")},
        {QStringLiteral("output"), QStringLiteral("Output")},
    };
    // Comes before the table because this role's label depends on the file type: "application/pdf"
    // gives "PDF archive".
    if (*role == QLatin1String("url_offline_archive"))
        return archiveLabelForMimeType(mimeType).value_or(QStringLiteral("Offline archive"));
    for (const auto &[id, label] : fixed)
        if (*role == id)
            return label;
    QStringList words;
    // Makes a readable label from an unlisted role: "side_view" becomes "Side View". Empty pieces
    // are left out, so every piece has a first letter to raise.
    for (QString piece : role->split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        piece[0] = piece[0].toUpper();
        words << piece;
    }
    return words.join(QLatin1Char(' '));
}

// Sorts the entries into sections by kind, and the child links further by role. The conditions
// exclude each other, so an entry lands in one section at most; a suggestion fits none of them.
QList<Section> linkedSections(const QList<Entry> &shown, bool anySource)
{
    auto indexes = [&](auto keep) {
        QList<int> out;
        for (int i = 0; i < shown.size(); ++i)
            if (keep(shown[i]))
                out << i;
        return out;
    };
    auto isChild = [](const Entry &e) { return e.kind == LinkKind::child; };
    auto roleIs = [](const Entry &e, std::initializer_list<const char *> roles) { return oneOf(e.role, roles); };
    // Gives the preset section a child link belongs to, or an empty text for the general one. Web
    // captures such as "url_area_capture" are in category capture, not archive, and so go to the
    // general section.
    auto inPreset = [&](const Entry &e) -> QString {
        if (roleIs(e, {"version"}))
            return QStringLiteral("version");
        if (roleIs(e, {"input"}))
            return QStringLiteral("input");
        if (roleIs(e, {"output"}))
            return QStringLiteral("output");
        if (roleIs(e, {"region", "crop"}))
            return QStringLiteral("region");
        if (roleIs(e, {"clip"}))
            return QStringLiteral("clip");
        if (e.role && e.role->startsWith(QLatin1String("url_")) && category(e) == Category::archive)
            return QStringLiteral("archive");
        return {};
    };
    QList<Section> sections;
    auto add = [&](Section s) {
        if (!s.entries.isEmpty())
            sections << std::move(s);
    };
    add({QStringLiteral("contextRailSectionSource"), {}, indexes([](const Entry &e) { return e.kind == LinkKind::source; })});
    // This list sets the order of the preset sections on screen, and its names must match what
    // inPreset returns, or those entries would show in no section.
    for (const char *preset : {"version", "input", "output", "region", "clip", "archive"})
        add({{}, QString::fromLatin1(preset), indexes([&](const Entry &e) { return isChild(e) && inPreset(e) == QLatin1String(preset); })});
    // With a source in the tab, the general section takes a different title. The caller works that
    // out before filtering, so the title does not change when a filter hides the source.
    add({anySource ? QStringLiteral("contextRailSectionLinkedAssets") : QStringLiteral("contextRailSectionLinked"), {},
         indexes([&](const Entry &e) { return isChild(e) && inPreset(e).isEmpty(); })});
    add({QStringLiteral("contextRailSectionDerivationSource"), {},
         indexes([](const Entry &e) { return e.kind == LinkKind::derivationSource; })});
    add({QStringLiteral("contextRailSectionDerivedOutput"), {},
         indexes([](const Entry &e) { return e.kind == LinkKind::derivationOutput; })});
    add({{}, QStringLiteral("reference"), indexes([](const Entry &e) { return e.kind == LinkKind::explicitRelated; })});
    add({QStringLiteral("contextRailSectionLinked"), {}, indexes([](const Entry &e) { return e.kind == LinkKind::linked; })});
    return sections;
}

QString matchText(double matchPercent) { return percentText(matchPercent) + QStringLiteral("% match"); }
QString matchChipText(double matchPercent) { return percentText(matchPercent) + QLatin1Char('%'); }

} // namespace context_rail
