// The working selections of the filter pickers, as immutable values: each operation answers a
// new value. Tags and folders share one three-way selection (included, excluded, any/all logic);
// shapes keep one set; types two sets of extensions; the reaction picker a list and a mode.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An insertion-ordered set of texts.
class OrderedSet {
public:
    OrderedSet() = default;
    explicit OrderedSet(const QStringList &items);
    bool contains(const QString &item) const { return m_items.contains(item); }
    OrderedSet with(const QString &item) const;    // appended when absent
    OrderedSet without(const QString &item) const;
    const QStringList &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Same members, whatever their order.
    bool operator==(const OrderedSet &other) const;

private:
    QStringList m_items;
};

enum class SetLogic { any, all };

struct SetPickResult {
    QStringList any;
    QStringList all;
    QStringList exclude;
    bool operator==(const SetPickResult &) const = default;
};

// The tag and folder pickers' selection, with the view state the tag picker shares between its
// parts (the group shown, the search text).
struct SetSelection {
    OrderedSet included;
    OrderedSet excluded;
    SetLogic logic = SetLogic::any;
    QString selectedGroupId; // empty: all tags; "__uncategorized__": tags of no group
    QString searchQuery;

    // All-of ids alone seed an all-of selection; otherwise any-of then all-of ids (each once)
    // an any-of one. The group and the search are cleared.
    static SetSelection initWith(const QStringList &all, const QStringList &any, const QStringList &exclude);
    // A left click cycles neutral ↔ included (an excluded item goes straight to included), a
    // right click neutral ↔ excluded (an included item goes straight to excluded).
    SetSelection toggled(const QString &id, bool rightClick) const;
    // Whether the toggle includes an item that was not included: a use worth remembering.
    static bool includesNew(const SetSelection &before, const SetSelection &after, const QString &id);
    SetPickResult result() const;

    bool operator==(const SetSelection &) const = default;
};

struct ShapeSelection {
    OrderedSet included;
    static ShapeSelection initWith(const QStringList &any, const QStringList &all);
    ShapeSelection toggled(const QString &key) const;
    // Whether a key is one of the seven presets ("Horizontal" … "9:16").
    static bool isPreset(const QString &key);
    static const QStringList &presets();
    // Whether the selection holds a key that is not a preset.
    bool customActive() const;
    bool operator==(const ShapeSelection &) const = default;
};

struct TypeSelection {
    OrderedSet included;
    OrderedSet excluded;
    QString searchQuery;
    // Extensions first; a list left empty takes the extensions of its MIME types.
    static TypeSelection initWith(const QStringList &includedExtensions, const QStringList &excludedExtensions,
                                  const QStringList &includedMimeTypes, const QStringList &excludedMimeTypes);
    TypeSelection toggled(const QString &extension, bool rightClick) const;
    bool operator==(const TypeSelection &) const = default;
};

// The reaction picker's condition.
struct ReactionCondition {
    QStringList reactions;
    QString mode;
    // Picking an emoji: a chosen one goes; otherwise "any" and "none" go, the two emptiness
    // modes become "contains", and the emoji is appended.
    ReactionCondition picked(const QString &emoji) const;
    // "is_not_empty" holds "any" alone, "is_empty" "none" alone; another mode drops those markers.
    ReactionCondition withMode(const QString &mode) const;
    bool operator==(const ReactionCondition &) const = default;
};

// A MIME type's extension, for seeding a type chip that names MIME types: a table of the common
// ones, else the subtype without "+…" and "x-".
QString extensionFromMime(const QString &mimeType);
// A count as the shape rows show it: below 1000 whole, else thousands with one decimal and "k".
QString formatShortCount(qint64 count);
