/*
 * Builds the filter bar's chips from what a picker reports, and reads chips back into captions and
 * start lists. A builder that takes the current chips looks for one of its kind through
 * `existing`, directly or through `idFor`, and reuses its id, so a changed filter keeps its
 * identity. The builders that answer an optional give nullopt when nothing is selected, before any
 * chip is filled. Labels come from the localised texts, while types, modes and values stay fixed
 * strings that `caption` and `startLists` compare against. No state is kept between calls.
 */
#include "features/center_filter/logic/filter_chips.h"

#include "localization/app_localizations.h"

namespace FilterChips {

namespace {

QString stamp(qint64 nowMs)
{
    return QString::number(nowMs);
}

// The prefix and the time are used only when no chip of the type exists: with prefix
// "shape_advanced_" and `nowMs` 1000, the new id is "shape_advanced_1000".
QString idFor(const QList<ActiveCenterFilter> &chips, const QString &type, const QString &prefix, qint64 nowMs)
{
    const ActiveCenterFilter *old = existing(chips, type);
    return old ? old->id : prefix + stamp(nowMs);
}

// An all-of list outranks an excluded one, so a set with both reads " (Strict)". A set with only
// any-of entries gets no ending.
QString setEnding(const QStringList &all, const QStringList &excluded)
{
    if (!all.isEmpty())
        return QStringLiteral(" (Strict)");
    if (!excluded.isEmpty())
        return QStringLiteral(" (Excl)");
    return {};
}

} // namespace

// The pointer leads into the caller's list, so it holds only while that list lives and is not
// changed. It is null when no chip matches, which callers must check. The wider match works one
// way: asking for "Favorite" does not find "favorite".
const ActiveCenterFilter *existing(const QList<ActiveCenterFilter> &chips, const QString &type)
{
    const bool favorite = type == QLatin1String("favorite");
    for (const ActiveCenterFilter &chip : chips)
        if (chip.type == type || (favorite && chip.type == QLatin1String("Favorite")))
            return &chip;
    return nullptr;
}

QString caption(const ActiveCenterFilter &chip)
{
    // A colour chip returns here, so the count in the label that `colors` writes does not reach
    // the caption.
    if (chip.type == QLatin1String("color"))
        return chip.mode && !chip.mode->isEmpty() ? chip.mode->toUpper() : QStringLiteral("ANY");
    // These kinds carry a value meant for the program, such as "true" or a comma-joined list, and
    // their label already says it in words. Both spellings of favourite are listed because the
    // comparison is case-sensitive.
    static const QStringList labelOnly = {QStringLiteral("reaction"), QStringLiteral("favorite"), QStringLiteral("Favorite")};
    if (!chip.value.isEmpty() && chip.value != QLatin1String("custom") && !labelOnly.contains(chip.type))
        return chip.label + QStringLiteral(": ") + chip.value;
    return chip.label;
}

QColor colorFromHex(const QString &text)
{
    // Six digits get an opaque alpha in front: "#1A2B3C" becomes "FF1A2B3C". Eight digits are read
    // as they stand, alpha first.
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    // Text that is empty or not hexadecimal fails the conversion and gives an invalid QColor, so
    // callers can test `isValid()`.
    return ok ? QColor::fromRgba(argb) : QColor();
}

QString hexOf(const QColor &color)
{
    // The mask drops the alpha byte that `rgb()` sets, and the padding keeps leading zeros: red 0,
    // green 10, blue 255 gives "#000AFF". Alpha is therefore lost on a round trip through
    // `colorFromHex`.
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

ActiveCenterFilter favorite(const QList<ActiveCenterFilter> &chips, bool favoritesOnly, const AppLocalizations &texts,
                            qint64 nowMs)
{
    ActiveCenterFilter chip;
    chip.id = idFor(chips, QStringLiteral("favorite"), QStringLiteral("favorite_filter_id_"), nowMs);
    chip.type = QStringLiteral("favorite");
    chip.label = favoritesOnly ? texts.favoriteChipYes() : texts.favoriteChipNo();
    chip.value = favoritesOnly ? QStringLiteral("true") : QStringLiteral("false");
    return chip;
}

ActiveCenterFilter rating(const QList<ActiveCenterFilter> &chips, int stars, const QString &mode, const AppLocalizations &texts)
{
    ActiveCenterFilter chip;
    const ActiveCenterFilter *old = existing(chips, QStringLiteral("rating"));
    // Unlike the other kinds, a new rating chip has a fixed id without a time, so this function
    // needs no `nowMs`.
    chip.id = old ? old->id : QStringLiteral("rating_filter_id");
    chip.type = QStringLiteral("rating");
    chip.mode = mode;
    const MessageArgs n{{QStringLiteral("n"), QString::number(stars)}};
    // The unrated mode ignores `stars` and returns early; otherwise the value would become a
    // number and the label would name a count of stars.
    if (mode == QLatin1String("unrated")) {
        chip.value = QStringLiteral("unrated");
        chip.label = texts.ratingChipUnrated();
        return chip;
    }
    chip.value = QString::number(stars);
    // Any mode not named here, an empty one included, takes the minimum wording, while `chip.mode`
    // keeps the text as given.
    if (mode == QLatin1String("exact"))
        chip.label = fillMessage(texts.ratingChipExact(), n);
    else if (mode == QLatin1String("max"))
        chip.label = fillMessage(texts.ratingChipMax(), n);
    else if (mode == QLatin1String("neq"))
        chip.label = fillMessage(texts.ratingChipNeq(), n);
    else
        chip.label = fillMessage(texts.ratingChipMin(), n);
    return chip;
}

std::optional<ActiveCenterFilter> reaction(const QStringList &reactions, const QString &mode, const AppLocalizations &texts,
                                           qint64 nowMs)
{
    // These two modes are complete filters without any reaction named, so an empty list must not
    // remove the chip for them.
    const bool hasMode = mode == QLatin1String("is_empty") || mode == QLatin1String("is_not_empty");
    if (reactions.isEmpty() && !hasMode)
        return std::nullopt;
    const MessageArgs list{{QStringLiteral("list"), reactions.join(QStringLiteral(", "))}};
    ActiveCenterFilter chip;
    // No chip list is passed in, so the id is made from the time on each call.
    chip.id = QStringLiteral("reaction_filter_id_") + stamp(nowMs);
    chip.type = QStringLiteral("reaction");
    // The order decides the label: the two modes about presence and the special entries "any" and
    // "none" come before the modes that list reactions. With mode "eq" and a list holding "any",
    // the label is the general one and not the list.
    if (mode == QLatin1String("is_not_empty") || reactions.contains(QStringLiteral("any")))
        chip.label = texts.reactionChipAny();
    else if (mode == QLatin1String("is_empty") || reactions.contains(QStringLiteral("none")))
        chip.label = texts.reactionChipNone();
    else if (mode == QLatin1String("neq"))
        chip.label = fillMessage(texts.reactionChipNeq(), list);
    else if (mode == QLatin1String("not_in"))
        chip.label = fillMessage(texts.reactionChipNotIn(), list);
    else if (mode == QLatin1String("eq"))
        chip.label = fillMessage(texts.reactionChipEq(), list);
    else
        chip.label = fillMessage(texts.reactionChipContains(), list);
    // The value joins with a bare comma, while the label's list above uses a comma and a space for
    // reading.
    chip.value = reactions.join(QLatin1Char(','));
    chip.mode = mode;
    chip.reactions = reactions;
    return chip;
}

std::optional<ActiveCenterFilter> colors(const QList<ActiveCenterFilter> &chips, const QList<QColor> &picked,
                                         const QString &mode, int tolerance, const AppLocalizations &texts, qint64 nowMs)
{
    if (picked.isEmpty())
        return std::nullopt;
    // The value and the `colors` field are both filled from these texts, so they name the same
    // colours in the picked order; duplicates are not removed.
    QStringList hexes;
    for (const QColor &c : picked)
        hexes.append(hexOf(c));
    ActiveCenterFilter chip;
    chip.id = idFor(chips, QStringLiteral("color"), QStringLiteral("color_multi_"), nowMs);
    chip.type = QStringLiteral("color");
    chip.label = texts.colorFilterChip(hexes.size()) + QStringLiteral(" (") + mode.toUpper() + QStringLiteral(")");
    chip.value = hexes.join(QLatin1Char(','));
    chip.colors = hexes;
    chip.mode = mode;
    chip.tolerance = tolerance;
    return chip;
}

namespace {

// The tag and folder chips: one count of the three lists with the ending of the set's logic.
std::optional<ActiveCenterFilter> setChip(const QList<ActiveCenterFilter> &chips, const QString &type, const QString &prefix,
                                          const QString &countText, const QStringList &any, const QStringList &all,
                                          const QStringList &excluded, qint64 nowMs)
{
    // All three lists must be empty for the chip to go; a set with only exclusions is still a
    // filter. The lists themselves are stored by the callers, because tags and folders use
    // different fields.
    if (any.isEmpty() && all.isEmpty() && excluded.isEmpty())
        return std::nullopt;
    ActiveCenterFilter chip;
    chip.id = idFor(chips, type, prefix, nowMs);
    chip.type = type;
    chip.label = countText + setEnding(all, excluded);
    return chip;
}

} // namespace

std::optional<ActiveCenterFilter> tags(const QList<ActiveCenterFilter> &chips, const QStringList &any, const QStringList &all,
                                       const QStringList &excluded, const AppLocalizations &texts, qint64 nowMs)
{
    // The count adds up the three lists: two any-of tags and one all-of tag read as 3 with the
    // ending " (Strict)". An id present in two lists counts twice.
    auto chip = setChip(chips, QStringLiteral("tag"), QStringLiteral("tag_advanced_"),
                        texts.tagFilterChip(any.size() + all.size() + excluded.size()), any, all, excluded, nowMs);
    if (chip) {
        chip->anyTagIds = any;
        chip->allTagIds = all;
        chip->excludeTagIds = excluded;
    }
    return chip;
}

std::optional<ActiveCenterFilter> folders(const QList<ActiveCenterFilter> &chips, const QStringList &any,
                                          const QStringList &all, const QStringList &excluded,
                                          const AppLocalizations &texts, qint64 nowMs)
{
    auto chip = setChip(chips, QStringLiteral("folder"), QStringLiteral("folder_advanced_"),
                        texts.folderFilterChip(any.size() + all.size() + excluded.size()), any, all, excluded, nowMs);
    // The lists are copied only when `setChip` made a chip; dereferencing the empty optional would
    // be undefined.
    if (chip) {
        chip->anyFolderIds = any;
        chip->allFolderIds = all;
        chip->excludeFolderIds = excluded;
    }
    return chip;
}

QString shapeName(const QString &key, const AppLocalizations &texts)
{
    // Only the comparison is in lower case; an unknown key goes back with its own spelling.
    const QString lowered = key.toLower();
    if (lowered == QLatin1String("horizontal"))
        return texts.shapeHorizontal();
    if (lowered == QLatin1String("vertical"))
        return texts.shapeVertical();
    if (lowered == QLatin1String("square"))
        return texts.shapeSquare();
    if (lowered == QLatin1String("custom"))
        return texts.shapeCustom();
    return key;
}

std::optional<ActiveCenterFilter> shapes(const QList<ActiveCenterFilter> &chips, const QStringList &selected,
                                         const AppLocalizations &texts, qint64 nowMs)
{
    if (selected.isEmpty())
        return std::nullopt;
    ActiveCenterFilter chip;
    chip.id = idFor(chips, QStringLiteral("shape"), QStringLiteral("shape_advanced_"), nowMs);
    chip.type = QStringLiteral("shape");
    // One shape by its name; several as a count, always the plural ("1 Shape" never shows).
    chip.label = selected.size() == 1 ? shapeName(selected.first(), texts)
                                      : fillMessage(texts.shapeFilterChipForms().other,
                                                    {{QStringLiteral("n"), QString::number(selected.size())}});
    // The selected shapes are any-of alternatives. The other two lists are set to empty ones, so
    // the optionals hold a value and do not stay unset.
    chip.anyShapes = selected;
    chip.allShapes = QStringList();
    chip.excludeShapes = QStringList();
    return chip;
}

std::optional<ActiveCenterFilter> types(const QList<ActiveCenterFilter> &chips, const QStringList &included,
                                        const QStringList &excluded, const AppLocalizations &texts, qint64 nowMs)
{
    // Included and excluded extensions are counted together, so two included and one excluded give
    // the types label with 3.
    const qsizetype n = included.size() + excluded.size();
    if (n == 0)
        return std::nullopt;
    ActiveCenterFilter chip;
    chip.id = idFor(chips, QStringLiteral("type"), QStringLiteral("type_advanced_"), nowMs);
    chip.type = QStringLiteral("type");
    // A single included extension is its own label: "png" reads ".png". In the next branch
    // `included` must be empty, so `excluded` holds exactly one entry and `first()` is valid
    // there.
    if (n == 1 && !included.isEmpty())
        chip.label = QStringLiteral(".") + included.first();
    else if (n == 1)
        chip.label = texts.typeFilterChipExcluded(1, {{QStringLiteral("ext"), excluded.first()}});
    else if (included.isEmpty())
        chip.label = texts.typeFilterChipExcluded(double(n));
    else
        chip.label = texts.typeFilterChipTypes(double(n));
    chip.includeMimeTypes = QStringList();
    chip.excludeMimeTypes = QStringList();
    chip.includeExtensions = included;
    chip.excludeExtensions = excluded;
    return chip;
}

SetLists startLists(const QList<ActiveCenterFilter> &chips, const QString &type)
{
    SetLists lists;
    const ActiveCenterFilter *chip = existing(chips, type);
    // With no chip of the type the picker opens with three empty lists.
    if (!chip)
        return lists;
    // Each list is an optional in the chip; an unset one is read as empty, so the picker gets
    // plain lists.
    if (type == QLatin1String("tag")) {
        lists = {chip->anyTagIds.value_or(QStringList()), chip->allTagIds.value_or(QStringList()),
                 chip->excludeTagIds.value_or(QStringList())};
    } else if (type == QLatin1String("folder")) {
        lists = {chip->anyFolderIds.value_or(QStringList()), chip->allFolderIds.value_or(QStringList()),
                 chip->excludeFolderIds.value_or(QStringList())};
    } else if (type == QLatin1String("shape")) {
        lists = {chip->anyShapes.value_or(QStringList()), chip->allShapes.value_or(QStringList()),
                 chip->excludeShapes.value_or(QStringList())};
    }
    // This also serves types without a branch above, whose lists are still empty here. The value
    // is taken whole as one entry and is not split at commas: a tag chip with value "abc" and no
    // lists opens with "abc" as its any-of list.
    if (lists.any.isEmpty() && lists.all.isEmpty() && lists.excluded.isEmpty() && !chip->value.isEmpty())
        lists.any = {chip->value};
    return lists;
}

} // namespace FilterChips
