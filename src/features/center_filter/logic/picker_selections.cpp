/*
 * Holds what a user has ticked in a picker and works out the next selection for a click. A
 * selection is seeded by initWith from the lists of an existing filter, then replaced by what
 * toggled, picked or withMode returns, since these copy the value and change the copy. OrderedSet
 * lies under the tag, folder, shape and type selections, and its uniqueness lets a toggle rely on
 * a plain membership test. Two text helpers, for MIME types and short counts, stand apart from
 * this.
 */
#include "features/center_filter/logic/picker_selections.h"

#include <QSet>

OrderedSet::OrderedSet(const QStringList &items)
{
    for (const QString &item : items)
        if (!m_items.contains(item))
            m_items.append(item);
}

OrderedSet OrderedSet::with(const QString &item) const
{
    OrderedSet copy = *this;
    if (!copy.m_items.contains(item))
        copy.m_items.append(item);
    return copy;
}

OrderedSet OrderedSet::without(const QString &item) const
{
    OrderedSet copy = *this;
    copy.m_items.removeAll(item);
    return copy;
}

bool OrderedSet::operator==(const OrderedSet &other) const
{
    // Compared as hash sets, so ["a", "b"] equals ["b", "a"]. A caller that cares about the order
    // has to compare items() instead.
    return QSet<QString>(m_items.begin(), m_items.end()) == QSet<QString>(other.m_items.begin(), other.m_items.end());
}

SetSelection SetSelection::initWith(const QStringList &all, const QStringList &any, const QStringList &exclude)
{
    SetSelection s;
    s.excluded = OrderedSet(exclude);
    // All-of logic needs any-of to be empty. With any ["a"] and all ["b", "a"] the seed is a, b
    // under any-of logic, and two empty lists give any-of as well.
    if (!all.isEmpty() && any.isEmpty()) {
        s.included = OrderedSet(all);
        s.logic = SetLogic::all;
    } else {
        s.included = OrderedSet(any + all);
        s.logic = SetLogic::any;
    }
    return s;
}

SetSelection SetSelection::toggled(const QString &id, bool rightClick) const
{
    // Starting from a copy carries the logic, the group and the search text over. The membership
    // tests below read the old sets, so each click is judged by the state before it.
    SetSelection s = *this;
    if (!rightClick) {
        if (included.contains(id)) {
            s.included = included.without(id);
        } else {
            s.included = included.with(id);
            // Taking the id out of the other set here, and in the right-click branch, keeps a
            // toggled id from being included and excluded at once.
            s.excluded = excluded.without(id);
        }
    } else {
        if (excluded.contains(id)) {
            s.excluded = excluded.without(id);
        } else {
            s.excluded = excluded.with(id);
            s.included = included.without(id);
        }
    }
    return s;
}

bool SetSelection::includesNew(const SetSelection &before, const SetSelection &after, const QString &id)
{
    return !before.included.contains(id) && after.included.contains(id);
}

// Just one of `any` and `all` is filled, which is the form initWith reads back. With nothing
// included both are empty, so the all-of logic can't be told from the result.
SetPickResult SetSelection::result() const
{
    SetPickResult r;
    r.exclude = excluded.items();
    (logic == SetLogic::any ? r.any : r.all) = included.items();
    return r;
}

const QStringList &ShapeSelection::presets()
{
    static const QStringList keys = {QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Square"),
                                     QStringLiteral("4:3"), QStringLiteral("3:4"), QStringLiteral("16:9"),
                                     QStringLiteral("9:16")};
    return keys;
}

bool ShapeSelection::isPreset(const QString &key)
{
    return presets().contains(key);
}

ShapeSelection ShapeSelection::initWith(const QStringList &any, const QStringList &all)
{
    // There is no logic to choose here: all-of keys join the any-of keys in one set, any-of first
    // and duplicates once.
    return {OrderedSet(any + all)};
}

ShapeSelection ShapeSelection::toggled(const QString &key) const
{
    return {included.contains(key) ? included.without(key) : included.with(key)};
}

bool ShapeSelection::customActive() const
{
    for (const QString &key : included.items())
        if (!isPreset(key))
            return true;
    return false;
}

TypeSelection TypeSelection::initWith(const QStringList &includedExtensions, const QStringList &excludedExtensions,
                                      const QStringList &includedMimeTypes, const QStringList &excludedMimeTypes)
{
    TypeSelection s;
    s.included = OrderedSet(includedExtensions);
    s.excluded = OrderedSet(excludedExtensions);
    // MIME types are a fallback, decided for each list on its own. with() drops repeats, so
    // "image/jpeg" and "image/jpg" seed a single "jpg".
    if (s.included.isEmpty())
        for (const QString &mime : includedMimeTypes)
            s.included = s.included.with(extensionFromMime(mime));
    if (s.excluded.isEmpty())
        for (const QString &mime : excludedMimeTypes)
            s.excluded = s.excluded.with(extensionFromMime(mime));
    return s;
}

TypeSelection TypeSelection::toggled(const QString &extension, bool rightClick) const
{
    TypeSelection s = *this;
    if (!rightClick) {
        if (included.contains(extension)) {
            s.included = included.without(extension);
        } else {
            s.included = included.with(extension);
            s.excluded = excluded.without(extension);
        }
    } else {
        if (excluded.contains(extension)) {
            s.excluded = excluded.without(extension);
        } else {
            s.excluded = excluded.with(extension);
            s.included = included.without(extension);
        }
    }
    return s;
}

ReactionCondition ReactionCondition::picked(const QString &emoji) const
{
    ReactionCondition c = *this;
    // Unpicking leaves the mode alone, even when the list becomes empty. Picking an emoji from
    // "is_not_empty" with ["any"] instead gives "contains" with just that emoji.
    if (c.reactions.contains(emoji)) {
        c.reactions.removeAll(emoji);
        return c;
    }
    c.reactions.removeAll(QStringLiteral("any"));
    c.reactions.removeAll(QStringLiteral("none"));
    if (c.mode == QLatin1String("is_empty") || c.mode == QLatin1String("is_not_empty"))
        c.mode = QStringLiteral("contains");
    c.reactions.append(emoji);
    return c;
}

// Emojis survive a change between ordinary modes, such as "contains" to "not_in", but not a visit
// to an emptiness mode, which replaces the list with its marker.
ReactionCondition ReactionCondition::withMode(const QString &newMode) const
{
    ReactionCondition c = *this;
    c.mode = newMode;
    if (newMode == QLatin1String("is_not_empty"))
        c.reactions = {QStringLiteral("any")};
    else if (newMode == QLatin1String("is_empty"))
        c.reactions = {QStringLiteral("none")};
    else if (c.reactions.contains(QStringLiteral("any")) || c.reactions.contains(QStringLiteral("none")))
        c.reactions.clear();
    return c;
}

QString extensionFromMime(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return QStringLiteral("unknown");
    static const QList<std::pair<const char *, const char *>> table = {
        {"image/jpeg", "jpg"}, {"image/jpg", "jpg"}, {"image/png", "png"}, {"image/gif", "gif"},
        {"image/webp", "webp"}, {"image/svg+xml", "svg"}, {"video/mp4", "mp4"}, {"video/quicktime", "mov"},
        {"video/x-matroska", "mkv"}, {"video/webm", "webm"}, {"application/pdf", "pdf"}, {"text/plain", "txt"},
        {"audio/mpeg", "mp3"}, {"audio/wav", "wav"}, {"audio/x-wav", "wav"}, {"application/zip", "zip"},
        {"application/x-zip-compressed", "zip"}, {"application/x-rar-compressed", "rar"},
        {"application/json", "json"}};
    const QString lowered = mimeType.toLower();
    for (const auto &[mime, ext] : table)
        if (lowered == QLatin1String(mime))
            return QString::fromLatin1(ext);
    // For types outside the table: "application/x-tar" gives "tar" and "application/atom+xml"
    // gives "atom". The suffix goes before the "x-" prefix, and a text without a slash is returned
    // unchanged.
    const qsizetype slash = mimeType.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return mimeType;
    QString sub = mimeType.mid(slash + 1);
    const qsizetype plus = sub.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        sub = sub.left(plus);
    if (sub.startsWith(QLatin1String("x-")))
        sub = sub.mid(2);
    return sub;
}

QString formatShortCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count);
    // 999 stays "999", 1000 becomes "1.0k" and 1234 becomes "1.2k". There is no larger unit, so a
    // million reads "1000.0k".
    return QString::number(double(count) / 1000.0, 'f', 1) + QLatin1Char('k');
}
