// The window's one workbench layout: which panel is active, the vertical mode, each panel's
// height and extent. It reads the stored layout once, applies every change at once and writes
// the layout back 180 ms after the last change; a change still pending when it goes (the
// window closes) is written then. Both hosts and the workbench's views read the same state, so
// the layout survives asset changes and library switches.
#pragma once

#include "features/media_workbench/model/media_workbench_model.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class AppScope;
class PreferencesStore;

// The layout under "desktop.media_workbench.layout.v1" of the app-wide preferences. Without a
// store nothing is read and nothing written.
class MediaWorkbenchPreferences {
public:
    static constexpr auto kKey = "desktop.media_workbench.layout.v1";

    explicit MediaWorkbenchPreferences(std::shared_ptr<PreferencesStore> store) : m_store(std::move(store)) {}

    MediaWorkbenchState load() const;
    // Throws AppException when the preferences cannot be written.
    void save(const MediaWorkbenchState &state) const;

private:
    std::shared_ptr<PreferencesStore> m_store;
};

class MediaWorkbenchController : public QObject {
    Q_OBJECT

public:
    static constexpr int kSaveDelayMs = 180;

    // The window's controller, a child of its scope made on first use over the scope's
    // app-wide preferences.
    static MediaWorkbenchController &of(AppScope &scope);

    MediaWorkbenchController(MediaWorkbenchPreferences store, QObject *parent = nullptr);
    ~MediaWorkbenchController() override;

    const MediaWorkbenchState &state() const { return m_state; }

    void selectPanel(const QString &panelId);
    void setVerticalMode(MediaWorkbenchVerticalMode mode);
    void toggleCollapsed();
    void toggleMaximized();
    void toggleHorizontalExtent(const MediaWorkbenchPanelDescriptor &panel);
    // Grows (positive delta) or shrinks the panel within maxHeight and opens it expanded.
    void resizeBy(const MediaWorkbenchPanelDescriptor &panel, double delta, double maxHeight);

signals:
    void stateChanged();

private:
    void applyStored();
    void update(MediaWorkbenchState next);
    void flush();

    MediaWorkbenchPreferences m_store;
    MediaWorkbenchState m_state;
    std::optional<MediaWorkbenchState> m_pending;
    QTimer m_saveTimer;
    bool m_touched = false;
};
