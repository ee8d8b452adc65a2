// The tag popups' shared state: tags in sections, recently used tags, which sections are open,
// and the tags copied for pasting.
#pragma once

#include "core/app_settings/settings_repository.h"
#include "engine_types_tags.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QProperty>
#include <utility>

// Section title to tags, in insertion order.
using TagSections = QList<std::pair<QString, QList<Tag>>>;

namespace TagSectionTitles {
inline const QString starred = QStringLiteral("⭐ Starred Tags");
inline const QString uncategorized = QStringLiteral("📂 Uncategorized");
} // namespace TagSectionTitles

// Reads the engine's lists and builds the sections; any failed read fails the whole build.
QCoro::Task<TagSections> buildTagSections();
// The sections of already read lists: starred, each group's tags in group order, tags in no
// group, then letter sections of the tags none of those hold.
TagSections assembleTagSections(const QList<Tag> &starred, const QList<std::pair<QString, QList<Tag>>> &groups,
                                const QList<Tag> &uncategorized, const QList<Tag> &all);
// The letter section a tag goes to: its upper-cased initial when that is A to Z, else "#".
QString tagInitial(const QString &name);

// Recently used tag ids, newest first. Uses are buffered and committed when a popup closes.
class RecentTags : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList state READ state NOTIFY stateChanged)

public:
    static constexpr int kMaxRecent = 20;
    static constexpr auto kSettingKey = "recent_tags_list";

    // Starts loading the stored list at once.
    explicit RecentTags(QObject *parent = nullptr);

    QStringList state() const { return m_state; }
    const QStringList &usageBuffer() const { return m_buffer; }
    bool isLoaded() const { return m_loaded; }

    QCoro::Task<void> load();
    Q_INVOKABLE void recordUsage(const QString &tagId);
    QCoro::Task<void> commitUsage();

signals:
    void stateChanged();
    void loadCompleted();

private:
    QCoro::Task<void> waitLoaded();
    static QCoro::Task<void> save(QStringList ids);

    QStringList m_state;
    QStringList m_buffer;
    bool m_loaded = false;
};

// Which sections of the tag popups are expanded, by section key.
class TagExpansion : public QObject {
    Q_OBJECT

public:
    static constexpr auto kSettingKey = "tag_popup_expansion_states";

    explicit TagExpansion(QObject *parent = nullptr);

    const QHash<QString, bool> &state() const { return m_state; }
    Q_INVOKABLE bool isExpanded(const QString &key, bool fallback = true) const { return m_state.value(key, fallback); }

    QCoro::Task<void> load();
    // Shows the new flag at once; a failed save is logged and the flag stays shown.
    QCoro::Task<void> setExpanded(QString key, bool expanded);

signals:
    void stateChanged();

private:
    QHash<QString, bool> m_state;
};

class TagClipboard : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)

public:
    using QObject::QObject;
    const QList<Tag> &state() const { return m_tags; }
    bool isEmpty() const { return m_tags.isEmpty(); }
    void setTags(QList<Tag> tags)
    {
        m_tags = std::move(tags);
        emit stateChanged();
    }

signals:
    void stateChanged();

private:
    QList<Tag> m_tags;
};
