// Whether thumbnails are decoded for quality or for speed and memory, and the decoded-image
// cache limits that follow from it.
#pragma once

#include "core/settings/settings_store.h"

#include <QObject>
#include <QProperty>
#include <functional>

enum class ThumbnailRenderingMode { quality, performance };

class ThumbnailRenderingModeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(ThumbnailRenderingMode state READ state NOTIFY stateChanged BINDABLE bindableState)

public:
    static constexpr auto kStorageKey = "desktop.thumbnail_rendering_mode";

    // Starts with `quality` and reads the stored mode in the background.
    explicit ThumbnailRenderingModeNotifier(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    ThumbnailRenderingMode state() const { return m_state.value(); }
    QBindable<ThumbnailRenderingMode> bindableState() { return &m_state; }
    // Back to `quality` and reads the store again (library switch).
    void invalidate();
    // Settles when the running read of the stored mode has ended.
    QCoro::Task<void> restored();

    // Shows the mode at once, then stores it; a failed write reaches the caller.
    QCoro::Task<void> setMode(ThumbnailRenderingMode mode);

signals:
    void stateChanged();
    void restoreFinished();

private:
    QCoro::Task<void> restore(quint64 generation);

    std::shared_ptr<SettingsStore> m_store;
    quint64 m_generation = 0;
    bool m_restoring = false;
    bool m_setDuringRestore = false;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ThumbnailRenderingModeNotifier, ThumbnailRenderingMode, m_state,
                                         ThumbnailRenderingMode::quality, &ThumbnailRenderingModeNotifier::stateChanged)
};

QCoro::Task<void> setThumbnailRenderingMode(ThumbnailRenderingModeNotifier &notifier, ThumbnailRenderingMode mode);

// Sizes the process's decoded-image cache by the rendering mode.
class ThumbnailImageCachePolicy {
public:
    struct Limits {
        qint64 bytes;
        int entries;
        bool operator==(const Limits &) const = default;
    };
    static Limits limitsFor(ThumbnailRenderingMode mode);

    // `apply` sets the limits of the process's decoded-image cache (given by the composition root).
    explicit ThumbnailImageCachePolicy(std::function<void(Limits)> apply = {});
    // Does nothing for the mode applied last.
    void applyThumbnailImageCachePolicy(ThumbnailRenderingMode mode);

private:
    std::function<void(Limits)> m_apply;
    std::optional<ThumbnailRenderingMode> m_applied;
};
