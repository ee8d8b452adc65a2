// The searchable emoji catalog in nine categories, over the Unicode emoji test data that the
// package carries (fully-qualified emoji only, in the data's own order; skin-tone forms hang
// under the emoji they modify).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace ReactionCategoryKeyNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(ReactionCategoryKey)
enum class ReactionCategoryKey {
    smileysAndEmotion,
    peopleAndBody,
    animalsAndNature,
    foodAndDrink,
    travelAndPlaces,
    activities,
    objects,
    symbols,
    flags,
};
Q_ENUM_NS(ReactionCategoryKey)
} // namespace ReactionCategoryKeyNs
using ReactionCategoryKeyNs::ReactionCategoryKey;

inline constexpr std::array<ReactionCategoryKey, 9> kReactionCategoryKeys = {
    ReactionCategoryKey::smileysAndEmotion, ReactionCategoryKey::peopleAndBody,
    ReactionCategoryKey::animalsAndNature, ReactionCategoryKey::foodAndDrink,
    ReactionCategoryKey::travelAndPlaces, ReactionCategoryKey::activities,
    ReactionCategoryKey::objects, ReactionCategoryKey::symbols,
    ReactionCategoryKey::flags,
};

QString keyName(ReactionCategoryKey key); // "foodAndDrink"
QString toString(ReactionCategoryKey key); // "ReactionCategoryKey.foodAndDrink"

struct EmojiVariant {
    QString character;
    QString name;
    friend bool operator==(const EmojiVariant &, const EmojiVariant &) = default;
};

struct EmojiEntry {
    QString character;
    QString name;
    QString shortName;
    QStringList shortNames;
    ReactionCategoryKey category = ReactionCategoryKey::smileysAndEmotion;
    QString subcategory;
    QList<EmojiVariant> skinVariations;
    friend bool operator==(const EmojiEntry &, const EmojiEntry &) = default;
};

// The emoji data in file order.
class EmojiDataSet {
public:
    // Reads the Unicode "emoji-test.txt" format.
    static EmojiDataSet parse(const QByteArray &emojiTestText);
    // The copy built into the package.
    static const EmojiDataSet &bundled();

    const QList<EmojiEntry> &entries() const { return m_entries; }

private:
    QList<EmojiEntry> m_entries;
};

class ReactionCatalog {
public:
    explicit ReactionCatalog(const EmojiDataSet &data);
    static const ReactionCatalog &shared();

    // Every emoji except the favourite heart, each character once.
    const QList<EmojiEntry> &all() const { return m_all; }
    const QList<EmojiEntry> &forCategory(ReactionCategoryKey key) const;
    // Case-blind substring search over the character, names and subcategory.
    QList<EmojiEntry> search(const QString &query, std::optional<ReactionCategoryKey> category = std::nullopt) const;
    // The entry whose character is exactly `character` (the heart never resolves).
    std::optional<EmojiEntry> resolve(const QString &character) const;

private:
    QList<EmojiEntry> m_all;
    std::array<QList<EmojiEntry>, kReactionCategoryKeys.size()> m_categories;
};
