// How tags are shown: grouped list or chips, light or solid colours, sidebar counts and the
// hover card. Answers with its defaults at once and loads the stored values in the background.
#pragma once

#include "core/settings/settings_store.h"

#include <QObject>
#include <QProperty>

enum class TagDisplayStyle { groupedList, chips };
enum class TagVisualMode { light, solid };

struct TagSettingsState {
    TagDisplayStyle displayStyle = TagDisplayStyle::groupedList;
    TagVisualMode visualMode = TagVisualMode::light;
    bool showSidebarCounts = true;
    bool showTagHoverCard = true;
    double hoverCardDelayMs = 600.0;
    bool hoverCardPlayVideo = true;
    double hoverCardVolume = 0.5;
    bool operator==(const TagSettingsState &) const = default;
};

class TagSettingsNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(TagSettingsState state READ state NOTIFY stateChanged BINDABLE bindableState)

public:
    // Starts the background load.
    explicit TagSettingsNotifier(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    TagSettingsState state() const { return m_state.value(); }
    QBindable<TagSettingsState> bindableState() { return &m_state; }
    // Back to the defaults, then loads again (library switch, settings reset).
    void invalidate();
    // Settles when the background load that is running has ended (at once when none is).
    QCoro::Task<void> loaded();

    // Each publishes at once, then stores; a failed write is logged, the field shows the stored
    // value again and writeFailed names the key (the caller sees no failure).
    QCoro::Task<void> setDisplayStyle(TagDisplayStyle value);
    QCoro::Task<void> setVisualMode(TagVisualMode value);
    QCoro::Task<void> toggleSidebarCount(bool value);
    QCoro::Task<void> toggleTagHoverCard(bool value);
    QCoro::Task<void> setHoverCardDelay(double value);
    QCoro::Task<void> toggleHoverCardPlayVideo(bool value);
    QCoro::Task<void> setHoverCardVolume(double value);
    // "library.show_tag_count" was stored by the library panel's settings: shown here too,
    // nothing written.
    void followStoredSidebarCounts(bool value);

signals:
    void stateChanged();
    void loadFinished();
    // A write failed; the shown value went back to the stored one.
    void writeFailed(const QString &key);

private:
    enum Field : unsigned {
        DisplayStyle = 1 << 0,
        VisualMode = 1 << 1,
        SidebarCounts = 1 << 2,
        HoverCard = 1 << 3,
        HoverDelay = 1 << 4,
        PlayVideo = 1 << 5,
        Volume = 1 << 6,
    };
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<void> publishThenStore(Field field, TagSettingsState next, QString key, QString text);

    std::shared_ptr<SettingsStore> m_store;
    quint64 m_generation = 0;
    bool m_loading = false;
    // Fields the user set while the load ran: the load does not overwrite them.
    unsigned m_setDuringLoad = 0;
    // The values the store holds, as far as this notifier knows (loaded, then each write that held).
    TagSettingsState m_stored;
    Q_OBJECT_BINDABLE_PROPERTY(TagSettingsNotifier, TagSettingsState, m_state, &TagSettingsNotifier::stateChanged)
};
