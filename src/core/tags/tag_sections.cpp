/*
 * Builds the sections of the tag popups and keeps their recent tags and expansion flags across
 * sessions. The section build reads the engine's lists one after another and hands them to a pure
 * function that arranges them. The two stateful classes each store one JSON text in the settings:
 * they start loading it in their constructor, replace their state only when the whole text
 * decodes, and log failures instead of passing them on. Recent uses go into a buffer first and
 * reach the visible list and the settings only on commit, which waits for the load.
 */
#include "core/tags/tag_sections.h"
#include "core/utils/signal_wait.h"

#include "api/tags/read.h"
#include "core/utils/app_exception.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace {

// Keeps titles unique: a title already present keeps its position and gets the new tags, any other
// is appended.
void setSection(TagSections &sections, const QString &title, QList<Tag> tags)
{
    for (auto &section : sections) {
        if (section.first == title) {
            section.second = std::move(tags);
            return;
        }
    }
    sections.append({title, std::move(tags)});
}

void addSeen(QSet<QString> &seen, const QList<Tag> &tags)
{
    for (const Tag &tag : tags)
        seen.insert(tag.id);
}

QString joined(const QStringList &ids)
{
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString tagInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    // Upper-casing can lengthen the text, hence the size test: "ß" becomes "SS" and goes to "#".
    // "apple" gives "A"; "éclair" and "7up" give "#".
    const QString initial = name.left(1).toUpper();
    if (initial.size() == 1 && initial.at(0) >= QLatin1Char('A') && initial.at(0) <= QLatin1Char('Z'))
        return initial;
    return QStringLiteral("#");
}

TagSections assembleTagSections(const QList<Tag> &starred, const QList<std::pair<QString, QList<Tag>>> &groups,
                                const QList<Tag> &uncategorized, const QList<Tag> &all)
{
    TagSections sections;
    // Ids already placed in a named section. They only keep a tag out of the letter sections: a
    // starred tag still shows in its groups too. With t1 starred, a group People holding t1 and
    // t2, and t3 "Rome" in neither, the result is Starred [t1], People [t1, t2], R [t3].
    QSet<QString> seen;
    if (!starred.isEmpty()) {
        setSection(sections, TagSectionTitles::starred, starred);
        addSeen(seen, starred);
    }
    for (const auto &[name, tags] : groups) {
        if (!tags.isEmpty()) {
            setSection(sections, name, tags);
            addSeen(seen, tags);
        }
    }
    if (!uncategorized.isEmpty()) {
        setSection(sections, TagSectionTitles::uncategorized, uncategorized);
        addSeen(seen, uncategorized);
    }
    // Letter sections stand in the order in which `all` first needs them; only the tags inside
    // each are sorted.
    TagSections letters;
    for (const Tag &tag : all) {
        if (seen.contains(tag.id))
            continue;
        const QString initial = tagInitial(tag.name);
        auto it = std::find_if(letters.begin(), letters.end(), [&](const auto &s) { return s.first == initial; });
        if (it == letters.end())
            letters.append({initial, {tag}});
        else
            it->second.append(tag);
    }
    for (auto &letter : letters) {
        // Stable, so names that differ only in case keep their order from `all`.
        std::stable_sort(letter.second.begin(), letter.second.end(), [](const Tag &a, const Tag &b) {
            return a.name.toLower() < b.name.toLower();
        });
        setSection(sections, letter.first, letter.second);
    }
    return sections;
}

QCoro::Task<TagSections> buildTagSections()
{
    const QList<Tag> starred = co_await api::getStarredTags();
    QList<std::pair<QString, QList<Tag>>> groups;
    const QList<TagGroup> allGroups = co_await api::getAllTagGroups();
    // One engine call per group, each awaited before the next, which keeps group order: three
    // groups make seven reads in all.
    for (const TagGroup &group : allGroups) {
        QList<Tag> tags = co_await api::getTagsInGroup(group.id);
        groups.append({group.name, std::move(tags)});
    }
    const QList<Tag> uncategorized = co_await api::getUncategorizedTags();
    const QList<Tag> all = co_await api::getAllTags();
    co_return assembleTagSections(starred, groups, uncategorized, all);
}

// ---- RecentTags

RecentTags::RecentTags(QObject *parent) : QObject(parent)
{
    // The task is not awaited; a QCoro task starts at once and runs on by itself, and waitLoaded
    // tells when it is done.
    load();
}

QCoro::Task<void> RecentTags::load()
{
    QPointer<RecentTags> self(this);
    qCDebug(lcState).noquote() << "[RecentTags] Loading stored tags...";
    try {
        const auto stored = co_await SettingsRepository().getSetting(QString::fromLatin1(kSettingKey));
        if (!self)
            co_return;
        if (!stored) {
            qCDebug(lcState).noquote() << "[RecentTags] No stored tags found.";
        } else {
            QJsonParseError error{};
            const auto doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isArray())
                throw AppException(QStringLiteral("stored recent tags are not a JSON array"));
            // Collected apart from m_state, so a bad item late in the array leaves the current
            // list untouched.
            QStringList ids;
            for (const QJsonValue &item : doc.array()) {
                if (!item.isString())
                    throw AppException(QStringLiteral("stored recent tags hold a value that is not a text"));
                ids.append(item.toString());
            }
            qCDebug(lcState).noquote() << "[RecentTags] Loaded " + QString::number(ids.size()) + " tags: " + joined(ids);
            m_state = ids;
            emit stateChanged();
        }
    } catch (const std::exception &e) {
        qCDebug(lcState).noquote() << "Failed to load recent tags: " + errorText(e);
    }
    // Reached after a failed or empty load as well; otherwise commitUsage would wait forever. The
    // signal is sent for the first finished load only.
    if (self && !m_loaded) {
        m_loaded = true;
        emit loadCompleted();
    }
}

void RecentTags::recordUsage(const QString &tagId)
{
    qCDebug(lcState).noquote() << "[RecentTags] Recording usage for tag: " + tagId;
    // One removal is enough, since this is the only place that adds ids and it keeps each one
    // once.
    m_buffer.removeOne(tagId);
    m_buffer.prepend(tagId);
}

QCoro::Task<void> RecentTags::waitLoaded()
{
    QPointer<RecentTags> self(this);
    // The flag has to be tested before waiting: loadCompleted is not sent again, so a wait begun
    // after it would not end.
    while (self && !self->m_loaded)
        co_await quonta::nextSignal(self.data(), &RecentTags::loadCompleted);
}

QCoro::Task<void> RecentTags::commitUsage()
{
    QPointer<RecentTags> self(this);
    // Without this wait a load that finishes later would replace the committed list with the
    // stored one.
    co_await waitLoaded();
    if (!self)
        co_return;
    qCDebug(lcState).noquote() << "[RecentTags] Committing usage buffer: " + joined(m_buffer);
    if (m_buffer.isEmpty())
        co_return;
    QStringList next = m_state;
    qCDebug(lcState).noquote() << "[RecentTags] Current state before commit: " + joined(next);
    // Walks from the oldest use to the newest, so the newest ends up in front. State [a, b, c]
    // with buffer [d, b] becomes [b, a, c], then [d, b, a, c].
    for (auto it = m_buffer.crbegin(); it != m_buffer.crend(); ++it) {
        next.removeOne(*it);
        next.prepend(*it);
    }
    // Nothing suspends between reading the buffer and clearing it, so no use is lost; uses
    // recorded later wait for the next commit.
    m_buffer.clear();
    // Cuts the oldest ids: 20 kept plus 3 new ones make 23, and the last 3 go.
    if (next.size() > kMaxRecent)
        next = next.mid(0, kMaxRecent);
    m_state = next;
    emit stateChanged();
    qCDebug(lcState).noquote() << "[RecentTags] New state after commit: " + joined(m_state);
    // Not awaited, so commitUsage ends before the write does. The save is static and owns its copy
    // of the ids, so it does not need this object to stay alive.
    save(m_state);
}

QCoro::Task<void> RecentTags::save(QStringList ids)
{
    try {
        const QString json = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
        co_await SettingsRepository().setSetting(QString::fromLatin1(kSettingKey), json);
    } catch (const std::exception &e) {
        qCDebug(lcState).noquote() << "Failed to save recent tags: " + errorText(e);
    }
}

// ---- TagExpansion

TagExpansion::TagExpansion(QObject *parent) : QObject(parent)
{
    load();
}

QCoro::Task<void> TagExpansion::load()
{
    QPointer<TagExpansion> self(this);
    try {
        const auto stored = co_await SettingsRepository().getSetting(QString::fromLatin1(kSettingKey));
        // With nothing stored the map stays empty, and isExpanded answers with the caller's
        // fallback.
        if (!self || !stored)
            co_return;
        QJsonParseError error{};
        const auto doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw AppException(QStringLiteral("stored expansion states are not a JSON object"));
        // Filled apart from m_state, so one value that is not a boolean rejects the whole text and
        // changes nothing.
        QHash<QString, bool> next;
        const QJsonObject object = doc.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isBool())
                throw AppException(QStringLiteral("expansion state of %1 is not a boolean").arg(it.key()));
            next.insert(it.key(), it.value().toBool());
        }
        m_state = std::move(next);
        emit stateChanged();
    } catch (const std::exception &e) {
        qCDebug(lcState).noquote() << "Failed to load tag expansion states: " + errorText(e);
    }
}

QCoro::Task<void> TagExpansion::setExpanded(QString key, bool expanded)
{
    auto next = m_state;
    next.insert(key, expanded);
    m_state = next;
    emit stateChanged();
    QJsonObject object;
    // The setting holds all flags in one object, so each change writes the full map. Members are
    // not used after the co_await below, which is why no QPointer is needed here.
    for (auto it = next.constBegin(); it != next.constEnd(); ++it)
        object.insert(it.key(), it.value());
    try {
        co_await SettingsRepository().setSetting(QString::fromLatin1(kSettingKey),
                                                 QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &e) {
        qCDebug(lcState).noquote() << "Failed to save tag expansion states: " + errorText(e);
    }
}
