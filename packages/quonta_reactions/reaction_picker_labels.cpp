/*
 * Builds the picker's texts from a plain map and looks up category texts, with the key name
 * standing in for a missing one.
 */
#include "reaction_picker_labels.h"

QString ReactionPickerLabels::category(ReactionCategoryKey key) const
{
    const auto it = categoryNames.constFind(key);
    return it != categoryNames.constEnd() ? *it : keyName(key);
}

ReactionPickerLabels ReactionPickerLabels::fromMap(const QVariantMap &map)
{
    // A field absent from the map becomes an empty string.
    ReactionPickerLabels labels;
    labels.title = map.value(QStringLiteral("title")).toString();
    labels.searchHint = map.value(QStringLiteral("searchHint")).toString();
    labels.clear = map.value(QStringLiteral("clear")).toString();
    labels.noResults = map.value(QStringLiteral("noResults")).toString();
    labels.recent = map.value(QStringLiteral("recent")).toString();
    labels.skinTone = map.value(QStringLiteral("skinTone")).toString();
    const QVariantMap names = map.value(QStringLiteral("categoryNames")).toMap();
    // Only names present in the map are inserted, so a text given as empty stays empty in
    // category(), while an absent one falls back.
    for (ReactionCategoryKey key : kReactionCategoryKeys)
        if (names.contains(keyName(key)))
            labels.categoryNames.insert(key, names.value(keyName(key)).toString());
    return labels;
}
