/*
 * Works out what the panel shows from the values passed in; apart from constant tables nothing is
 * kept between calls. Two paths span several functions. A relationships answer goes through
 * parseRelationshipItems into the items that summarizeRelationships counts. Links text goes
 * through parseLinks into ordered key and value lists, which linkText reads and writeLinks turns
 * back into text. Both paths use jsonText, so a value of any JSON type can be read as text.
 */
#include "details_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace asset_details {

FilenameParts splitFilename(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // The test covers both no dot (-1) and a leading dot (0). The two parts joined give the name
    // back, since the dot stays with the extension.
    if (dot <= 0)
        return {filename, {}};
    return {filename.left(dot), filename.mid(dot)};
}

QString formatFileSize(qint64 bytes, const SizeUnits &units)
{
    constexpr double kb = 1024.0, mb = 1024.0 * 1024.0, gb = 1024.0 * 1024.0 * 1024.0;
    if (bytes < 1024)
        return QString::number(bytes) + units.bytes;
    const double b = double(bytes);
    if (b < mb)
        return QString::number(b / kb, 'f', 1) + units.kilobytes;
    if (b < gb)
        return QString::number(b / mb, 'f', 1) + units.megabytes;
    return QString::number(b / gb, 'f', 1) + units.gigabytes;
}

QString formatDuration(double seconds)
{
    // Rounding comes before the split: 59.6 becomes 60 and shows as 1m 0s, while 59.4 stays under
    // a minute and shows as 59.4s.
    const qint64 total = qint64(std::llround(seconds));
    const qint64 h = total / 3600, m = (total % 3600) / 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1h %2m %3s").arg(h).arg(m).arg(s);
    if (m > 0)
        return QStringLiteral("%1m %2s").arg(m).arg(s);
    return QString::number(seconds, 'f', 1) + QLatin1Char('s');
}

QSizeF heroPictureSize(std::optional<int> width, std::optional<int> height)
{
    double ratio = 1.0;
    if (width && height && *height >= 1)
        ratio = double(*width) / double(*height);
    ratio = std::clamp(ratio, 0.4, 2.5);
    // The height that a width of 300 would need decides which side is fixed: 4000 × 1000 clamps
    // from 4 to 2.5 and gives 300 × 120, while 1000 × 2000 has ratio 0.5, would need 600, and
    // gives 125 × 250.
    if (300.0 / ratio > 250.0)
        return {250.0 * ratio, 250.0};
    return {300.0, 300.0 / ratio};
}

QColor legibleAccent(const QColor &accent, bool darkTheme)
{
    if (!accent.isValid())
        return accent;
    // Only lightness moves; hue, saturation and alpha are carried over.
    const QColor hsl = accent.toHsl();
    const double lightness = hsl.lightnessF();
    if (darkTheme && lightness < 0.65)
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.65, hsl.alphaF());
    if (!darkTheme && lightness > 0.4)
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.4, hsl.alphaF());
    return accent;
}

std::optional<quint8> ratingAfterTap(std::optional<quint8> current, int index)
{
    // Indexes outside 0 to 4 count as the nearest star. With a current rating of 3, index 2 gives
    // 3 again and so clears it; index 3 gives 4.
    const quint8 tapped = quint8(std::clamp(index, 0, 4) + 1);
    if (current && *current == tapped)
        return std::nullopt;
    return tapped;
}

QString swatchTooltip(const QString &hex, double percentage)
{
    const QString upper = hex.toUpper();
    if (percentage > 0)
        return upper + QStringLiteral(" (") + QString::number(percentage, 'f', 1) + QStringLiteral("%)");
    return upper;
}

QSet<QString> hiddenKeys(const QList<AutomationRule> &rules, const Asset &asset, bool showPrompt, const ConditionTest &holds)
{
    QSet<QString> hidden;
    // This goes in before the rules run, so a showField action on ai_prompt can take it out again
    // even with the setting off.
    if (!showPrompt)
        hidden.insert(QStringLiteral("ai_prompt"));
    for (const AutomationRule &rule : rules) {
        if (!rule.isEnabled)
            continue;
        const bool onView = std::any_of(rule.triggers.begin(), rule.triggers.end(),
                                        [](const AutomationConfiguredTrigger &t) { return t.trigger == RuleTrigger::onView; });
        // Without a condition test no rule applies, as calling an empty std::function would throw.
        // The condition is evaluated last, only for enabled rules that fire on view.
        if (!onView || !holds || !holds(rule.condition, asset))
            continue;
        // Order decides: hide then show leaves the field visible, show then hide leaves it hidden.
        // Other kinds of action are passed over.
        for (const RuleAction &action : rule.actions) {
            if (const auto *show = action.as<RuleAction_ShowField>())
                hidden.remove(show->fieldName);
            else if (const auto *hide = action.as<RuleAction_HideField>())
                hidden.insert(hide->fieldName);
        }
    }
    return hidden;
}

QList<TagGroup> superTagGroups(const QList<TagGroup> &groups, const Asset &asset, bool showSuperTags)
{
    QList<TagGroup> kept;
    if (!showSuperTags)
        return kept;
    for (const TagGroup &group : groups) {
        if (!group.showInDetails)
            continue;
        // A group the asset has no entry for reads as empty here, so it is kept only when marked
        // alwaysShowInDetails.
        if (group.alwaysShowInDetails || !asset.groupedTags.value(group.id).isEmpty())
            kept.append(group);
    }
    // Groups with the same displayOrder keep the order of the input list.
    std::stable_sort(kept.begin(), kept.end(), [](const TagGroup &a, const TagGroup &b) { return a.displayOrder < b.displayOrder; });
    return kept;
}

// ---- relationships

QString jsonText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound keeps the conversion well within qint64 range: 12.0 gives 12, while 1e15 takes
        // the general form, 1e+15.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined: break;
    }
    return {};
}


QList<RelationshipItem> parseRelationshipItems(const QByteArray &body)
{
    QList<RelationshipItem> items;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return items;
    for (const QJsonValue &element : doc.array()) {
        const QJsonObject object = element.toObject();
        if (!object.value(QStringLiteral("relationship")).isObject() || !object.value(QStringLiteral("asset")).isObject())
            continue;
        const QJsonObject relationship = object.value(QStringLiteral("relationship")).toObject();
        const QJsonValue id = object.value(QStringLiteral("asset")).toObject().value(QStringLiteral("id"));
        RelationshipItem item;
        // A null id has to be caught here, because jsonText would turn it into the non-empty text
        // "null" and the item would be kept.
        item.id = id.isUndefined() || id.isNull() ? QString() : jsonText(id);
        if (item.id.isEmpty())
            continue;
        const QJsonValue type = relationship.value(QStringLiteral("relationship_type"));
        // An absent or null type leaves the default "child" in place, which decides how the
        // summary counts the item.
        if (!type.isUndefined() && !type.isNull())
            item.type = jsonText(type);
        const QJsonValue role = relationship.value(QStringLiteral("role"));
        if (!role.isUndefined() && !role.isNull())
            item.role = jsonText(role);
        items.append(item);
    }
    return items;
}

RelationshipSummary summarizeRelationships(const QList<RelationshipItem> &incoming, const QList<RelationshipItem> &outgoing)
{
    RelationshipSummary summary;
    // The preview skips repeats but the counts do not. Incoming a and b with outgoing a and c give
    // a total of 4, the previews a, b, c and a hidden count of 1.
    auto preview = [&](const QString &id) {
        if (summary.previewIds.size() < 3 && !summary.previewIds.contains(id))
            summary.previewIds.append(id);
    };
    const QString child = QStringLiteral("child");
    for (const RelationshipItem &item : incoming) {
        (item.type == child ? summary.sources : summary.references) += 1;
        preview(item.id);
    }
    for (const RelationshipItem &item : outgoing) {
        // The role matters only for outgoing child items, and its case is ignored; without a role
        // the item counts as derived.
        if (item.type != child)
            summary.references += 1;
        else if (item.role.value_or(QString()).toLower() == QStringLiteral("archive"))
            summary.archives += 1;
        else
            summary.derived += 1;
        preview(item.id);
    }
    return summary;
}

// ---- links

QString linkText(const Link &link, const QString &key)
{
    // The first pair with the key wins. An absent key and a stored empty string give the same
    // result.
    for (const auto &[k, v] : link)
        if (k == key)
            return jsonText(v);
    return {};
}

Link makeLink(const QString &label, const QString &url, const QString &downloadUrl)
{
    Link link{{QStringLiteral("label"), label}, {QStringLiteral("url"), url}};
    // An empty download address leaves the key out, so writeLinks does not store an empty one.
    if (!downloadUrl.isEmpty())
        link.append({QStringLiteral("download_url"), downloadUrl});
    return link;
}

namespace {

// Keys in the order they were stored: QJsonObject sorts them, so the object's text is walked.
Link linkFromObject(const QJsonObject &object, const QByteArray &source)
{
    QList<QPair<qsizetype, QString>> positions;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key is searched with its JSON quotes, so url is not found inside the key
        // download_url.
        const QByteArray quoted = QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        positions.append({source.indexOf(quoted), it.key()});
    }
    std::stable_sort(positions.begin(), positions.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Link link;
    for (const auto &[position, key] : positions)
        link.append({key, object.value(key)});
    return link;
}

} // namespace

ParsedLinks parseLinks(const std::optional<QString> &text)
{
    ParsedLinks parsed;
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return parsed;
    // Text that opens like JSON but fails to parse falls through; it cannot start with http, so it
    // ends up unreadable. An empty list parses and gives no links without that mark.
    if (trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char('{'))) {
        QJsonParseError error;
        const QByteArray bytes = trimmed.toUtf8();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError) {
            if (doc.isObject()) {
                parsed.links.append(linkFromObject(doc.object(), bytes));
                return parsed;
            }
            // Each element is found in the text by its own compact form, so key order survives.
            for (const QJsonValue &element : doc.array())
                if (element.isObject())
                    parsed.links.append(linkFromObject(element.toObject(), QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact)));
            return parsed;
        }
    }
    if (trimmed.startsWith(QStringLiteral("http"))) {
        parsed.links.append(Link{{QStringLiteral("label"), labelForBareUrl(trimmed)}, {QStringLiteral("url"), trimmed}});
        return parsed;
    }
    parsed.unreadable = true;
    return parsed;
}

namespace {

QByteArray jsonValueText(const QJsonValue &value)
{
    // QJsonDocument takes a list or an object, so the value is wrapped in a list and the two
    // brackets are cut off again.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

QString writeLinks(const QList<Link> &links)
{
    static const QStringList first{QStringLiteral("label"), QStringLiteral("url"), QStringLiteral("download_url")};
    QByteArray out("[");
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (i)
            out += ',';
        out += '{';
        bool any = false;
        // Puts the comma ahead of each pair but the first, whichever of the two passes below
        // writes it.
        auto put = [&](const QString &key, const QJsonValue &value) {
            if (any)
                out += ',';
            any = true;
            out += jsonValueText(key) + ':' + jsonValueText(value);
        };
        // The outer loop runs over the fixed keys, so they set the order: note, url, label comes
        // out as label, url, note. A fixed key the link lacks is not written.
        for (const QString &key : first)
            for (const auto &[k, v] : links[i])
                if (k == key)
                    put(k, v);
        for (const auto &[k, v] : links[i])
            if (!first.contains(k))
                put(k, v);
        out += '}';
    }
    out += ']';
    return QString::fromUtf8(out);
}

namespace {

QString capitalised(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

QString labelForBareUrl(const QString &url)
{
    const QUrl parsed(url);
    QString host = parsed.isValid() ? parsed.host() : QString();
    if (host.isEmpty())
        return QStringLiteral("Source");
    host.replace(host.indexOf(QStringLiteral("www.")), host.contains(QStringLiteral("www.")) ? 4 : 0, QString());
    const QStringList parts = host.split(QLatin1Char('.'));
    // This picks the part before the last, where autoLabel picks the first: host parts blog,
    // example, org give Example here and Blog there. A one-part host is returned without a
    // capital.
    if (parts.size() >= 2)
        return capitalised(parts.at(parts.size() - 2));
    return host;
}

std::optional<QString> autoLabel(const QString &typedUrl)
{
    QString url = typedUrl.trimmed();
    if (url.isEmpty())
        return std::nullopt;
    // Without a scheme QUrl would read a typed host as a path and report no host.
    if (!url.startsWith(QStringLiteral("http://")) && !url.startsWith(QStringLiteral("https://")))
        url.prepend(QStringLiteral("https://"));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    const QString host = parsed.host().toLower();
    // The whole host is the fallback when every part is www or empty.
    QString part = host;
    for (const QString &p : host.split(QLatin1Char('.')))
        if (!p.isEmpty() && p != QStringLiteral("www")) {
            part = p;
            break;
        }
    return capitalised(part);
}

bool isOpenableUrl(const QString &url)
{
    // No scheme is added here, so a bare host that autoLabel accepts is not openable.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QString iconHost(const QString &url)
{
    if (url.isEmpty())
        return {};
    const QString host = QUrl(url).host().toLower();
    if (host.isEmpty())
        return {};
    // Media served from a site's delivery hosts shows the site's own icon.
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("pinimg.com"), QStringLiteral("pinterest.com")},
        {QStringLiteral("twimg.com"), QStringLiteral("x.com")},
        {QStringLiteral("fbcdn.net"), QStringLiteral("facebook.com")},
        {QStringLiteral("flickr.com"), QStringLiteral("flickr.com")},
        {QStringLiteral("discordapp.net"), QStringLiteral("discord.com")},
        {QStringLiteral("githubusercontent.com"), QStringLiteral("github.com")},
        {QStringLiteral("googleusercontent.com"), QStringLiteral("google.com")},
    };
    // The fragment may sit anywhere in the host, so subdomains match too; the first matching entry
    // wins.
    for (const auto &[fragment, site] : table)
        if (host.contains(fragment))
            return site;
    return host;
}

QPointF linkEditorPosition(const QRectF &anchor, const QSizeF &window)
{
    constexpr double w = 320, h = 300, margin = 12;
    // The editor goes on the side of the anchor with more room. In a 1000 × 700 window, an anchor
    // from x 800 to 840 has its centre right of 500, so left is 800 - 320 - 12 = 468.
    double left = anchor.center().x() > window.width() / 2 ? anchor.left() - w - margin : anchor.right() + margin;
    double top = anchor.top();
    if (left < margin)
        left = margin;
    if (left + w > window.width() - margin)
        left = window.width() - w - margin;
    if (top < margin)
        top = margin;
    // If that anchor's top is 500, 500 + 300 passes the limit of 688 and top moves up to 700 - 300
    // - 12 = 388.
    if (top + h > window.height() - margin)
        top = window.height() - h - margin;
    return {left, top};
}

} // namespace asset_details
