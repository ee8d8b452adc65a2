/*
 * Turns emoji test data into entries and answers searches over them. The parser walks the text
 * once, carrying the current group and subgroup from the header lines down to the emoji lines
 * below. The catalog then drops the favourite heart and repeated characters, and keeps one list of
 * everything beside one list per category. The bundled data and the shared catalog are built on
 * first use and kept, so references to them stay valid while the program runs.
 */
#include "reaction_catalog.h"

#include "reaction_semantics.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>

Q_LOGGING_CATEGORY(lcReactions, "quonta.reactions")

namespace {

std::optional<ReactionCategoryKey> categoryOfGroup(QStringView group)
{
    static const QHash<QString, ReactionCategoryKey> groups = {
        {QStringLiteral("Smileys & Emotion"), ReactionCategoryKey::smileysAndEmotion},
        {QStringLiteral("People & Body"), ReactionCategoryKey::peopleAndBody},
        {QStringLiteral("Animals & Nature"), ReactionCategoryKey::animalsAndNature},
        {QStringLiteral("Food & Drink"), ReactionCategoryKey::foodAndDrink},
        {QStringLiteral("Travel & Places"), ReactionCategoryKey::travelAndPlaces},
        {QStringLiteral("Activities"), ReactionCategoryKey::activities},
        {QStringLiteral("Objects"), ReactionCategoryKey::objects},
        {QStringLiteral("Symbols"), ReactionCategoryKey::symbols},
        {QStringLiteral("Flags"), ReactionCategoryKey::flags},
    };
    const auto it = groups.constFind(group.toString());
    if (it == groups.constEnd())
        return std::nullopt; // the "Component" group holds swatches, not emoji
    return *it;
}

bool isSkinTone(char32_t codePoint)
{
    return codePoint >= 0x1F3FB && codePoint <= 0x1F3FF;
}

// "grinning face" -> "grinning_face", "flag: United States" -> "flag_united_states".
QString shortNameOf(const QString &name)
{
    QString out;
    bool gap = false;
    for (QChar c : name.toLower()) {
        if (c.isLetterOrNumber()) {
            // The underscore is written only once another letter or digit arrives, so a run such
            // as ": " yields a single one and none ends up at the start or the end.
            if (gap && !out.isEmpty())
                out += QLatin1Char('_');
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

// The names a skin-tone form's base may go by: "kiss: person, person, light skin tone, …"
// belongs to "kiss: person, person" or, failing that, to "kiss".
QStringList baseNamesOf(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1String(": "));
    if (colon < 0)
        return {};
    const QString head = name.left(colon);
    QStringList rest;
    for (const QString &part : name.mid(colon + 2).split(QLatin1String(", ")))
        if (!part.endsWith(QLatin1String("skin tone")))
            rest.append(part);
    QStringList names;
    // The fuller name goes first because the parser takes the first match. "woman: light skin
    // tone, red hair" gives "woman: red hair", then "woman"; "waving hand: light skin tone" has
    // nothing left beside the tone and gives just "waving hand".
    if (!rest.isEmpty())
        names.append(head + QLatin1String(": ") + rest.join(QLatin1String(", ")));
    names.append(head);
    return names;
}

// Keeps the first entry of each character in the given order. The heart goes in both of its
// spellings, since isFavorite normalises before it compares.
QList<EmojiEntry> deduped(const QList<EmojiEntry> &entries)
{
    QList<EmojiEntry> out;
    QSet<QString> kept;
    for (const EmojiEntry &entry : entries) {
        if (ReactionSemantics::isFavorite(entry.character) || kept.contains(entry.character))
            continue;
        kept.insert(entry.character);
        out.append(entry);
    }
    return out;
}

} // namespace

// Reads the enumerator's spelling from Qt's meta-object data, so renaming an enumerator also
// changes the keys that hosts use for category names. A value outside the enum gives an empty
// string.
QString keyName(ReactionCategoryKey key)
{
    return QString::fromLatin1(QMetaEnum::fromType<ReactionCategoryKey>().valueToKey(int(key)));
}

QString toString(ReactionCategoryKey key)
{
    return QStringLiteral("ReactionCategoryKey.") + keyName(key);
}

// Order matters: a skin-tone form finds its base only if the base stood earlier in the text,
// because byName holds just the entries already taken. Lines that don't fit the format are skipped
// without stopping the parse.
EmojiDataSet EmojiDataSet::parse(const QByteArray &text)
{
    // "1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light skin tone"
    static const QRegularExpression line(
        QStringLiteral(R"(^([0-9A-Fa-f ]+);\s*([a-z-]+)\s*#\s*\S+\s+E\d+\.\d+\s+(.+)$)"));
    EmojiDataSet data;
    // Holds positions, not pointers, since appending to m_entries may move the entries in memory.
    QHash<QString, qsizetype> byName; // names of the entries taken, for their skin-tone forms
    std::optional<ReactionCategoryKey> category;
    QString subcategory;

    for (const QByteArray &rawLine : text.split('\n')) {
        const QString row = QString::fromUtf8(rawLine).trimmed();
        if (row.startsWith(QLatin1String("# group:"))) {
            // 8 is the length of "# group:". An unknown group leaves category empty, which skips
            // its emoji lines until the next group header.
            category = categoryOfGroup(QStringView(row).mid(8).trimmed());
            continue;
        }
        if (row.startsWith(QLatin1String("# subgroup:"))) {
            subcategory = row.mid(11).trimmed();
            continue;
        }
        // The header tests have to come before this one: headers also start with '#' and would be
        // dropped here as comments.
        if (!category || row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        const auto match = line.match(row);
        if (!match.hasMatch() || match.captured(2) != QLatin1String("fully-qualified"))
            continue;

        QString character;
        bool toned = false;
        bool valid = true;
        for (const QString &hex : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const char32_t cp = hex.toUInt(&ok, 16);
            // 0x10FFFF is the last Unicode code point. One bad value discards the whole line, so
            // no entry is made from part of a sequence.
            if (!ok || cp > 0x10FFFF) {
                valid = false;
                break;
            }
            toned = toned || isSkinTone(cp);
            character += QString::fromUcs4(&cp, 1);
        }
        if (!valid || character.isEmpty())
            continue;
        const QString name = match.captured(3).trimmed();

        // A toned form becomes a variant of the first base name found and gets no entry of its
        // own. If no base is known, it falls through and is listed as an ordinary entry.
        if (toned) {
            bool attached = false;
            for (const QString &base : baseNamesOf(name)) {
                const auto it = byName.constFind(base);
                if (it != byName.constEnd()) {
                    data.m_entries[*it].skinVariations.append({character, name});
                    attached = true;
                    break;
                }
            }
            if (attached)
                continue;
        }

        EmojiEntry entry;
        entry.character = character;
        entry.name = name;
        entry.shortName = shortNameOf(name);
        entry.shortNames = {entry.shortName};
        entry.category = *category;
        entry.subcategory = subcategory;
        // The size before the append is the index the entry is about to get. Should a name occur
        // twice, later skin-tone forms attach to the newer entry.
        byName.insert(name, data.m_entries.size());
        data.m_entries.append(entry);
    }
    return data;
}

const EmojiDataSet &EmojiDataSet::bundled()
{
    // The static's initialiser runs once, on the first call. If the resource can't be opened, the
    // empty set is what every later call gets too; opening is not tried again.
    static const EmojiDataSet data = [] {
        QFile file(QStringLiteral(":/quonta/reactions/emoji-test.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcReactions) << "The bundled emoji data is missing";
            return EmojiDataSet();
        }
        return parse(file.readAll());
    }();
    return data;
}

ReactionCatalog::ReactionCatalog(const EmojiDataSet &data)
    : m_all(deduped(data.entries()))
{
    for (ReactionCategoryKey key : kReactionCategoryKeys) {
        QList<EmojiEntry> inCategory;
        for (const EmojiEntry &entry : data.entries())
            if (entry.category == key)
                inCategory.append(entry);
        // Each category is deduplicated by itself, so a character listed under two groups shows in
        // both but once in m_all. The enum value is the array index, which relies on the
        // enumerators running from 0 without gaps.
        m_categories[size_t(key)] = deduped(inCategory);
    }
}

const ReactionCatalog &ReactionCatalog::shared()
{
    static const ReactionCatalog catalog(EmojiDataSet::bundled());
    return catalog;
}

// The key must be one of the nine enumerators, as the array access does not check its index.
const QList<EmojiEntry> &ReactionCatalog::forCategory(ReactionCategoryKey key) const
{
    return m_categories[size_t(key)];
}

QList<EmojiEntry> ReactionCatalog::search(const QString &query, std::optional<ReactionCategoryKey> category) const
{
    const QList<EmojiEntry> &base = category ? forCategory(*category) : m_all;
    const QString needle = query.trimmed().toLower();
    // A query of nothing but spaces counts as no query and returns the whole base list.
    if (needle.isEmpty())
        return base;
    QList<EmojiEntry> found;
    for (const EmojiEntry &entry : base) {
        // The needle is already in lower case, so each field is lowered to match it. Searching the
        // short name lets "waving_hand" find "waving hand", which the plain name would miss.
        bool hit = entry.character.toLower().contains(needle) || entry.name.toLower().contains(needle)
                   || entry.shortName.toLower().contains(needle) || entry.subcategory.toLower().contains(needle);
        for (qsizetype i = 0; !hit && i < entry.shortNames.size(); ++i)
            hit = entry.shortNames[i].toLower().contains(needle);
        if (hit)
            found.append(entry);
    }
    return found;
}

// A linear scan with exact comparison: nothing is trimmed or normalised, and skin-tone forms
// stored as variants of an entry are not looked at.
std::optional<EmojiEntry> ReactionCatalog::resolve(const QString &character) const
{
    for (const EmojiEntry &entry : m_all)
        if (entry.character == character)
            return entry;
    return std::nullopt;
}
