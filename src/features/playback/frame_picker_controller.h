// The frame picker's state and operations: the asset's video in a player of the dialog's own,
// paused, a scrub position, and "Use Frame", which has the engine make that frame the asset's
// thumbnail (and its previews) and then reloads the asset's pictures everywhere.
#pragma once

#include "core/utils/property_notifier.h"
#include "mpv_player.h"

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class PlayerRegistry;

class FramePickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by FramePickerDialog::show")
    Q_PROPERTY(MpvPlayer *player READ player CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QString positionLabel READ positionLabel NOTIFY positionLabelChanged)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY durationLabelChanged)

public:
    struct Dependencies {
        // The window's scope: its registry holds the player; a save refreshes the asset there.
        AppScope *scope = nullptr;
        // Where the player opens the asset; empty: the library's file, or for an encrypted
        // original the engine's loopback URL with the library's session.
        std::function<QCoro::Task<std::optional<QString>>(Asset)> mediaLocation;
        // The engine's extraction; empty: setThumbnailFromVideoFrame.
        std::function<QCoro::Task<void>(QString assetId, double seconds)> setThumbnail;
        // After a successful extraction; empty: AssetActions::refreshAsset with cache invalidation.
        std::function<QCoro::Task<void>(QString assetId)> refresh;
    };

    FramePickerController(Asset asset, Dependencies dependencies, QObject *parent = nullptr);
    ~FramePickerController() override;

    MpvPlayer *player() const { return m_player; }
    bool saving() const { return m_saving; }
    double duration() const { return m_duration; }
    double position() const { return m_position; }
    bool dragging() const { return m_dragging; }
    QString positionLabel() const { return timeLabel(m_position); }
    QString durationLabel() const { return timeLabel(m_duration); }
    bool isOpen() const { return m_open; }
    // Whole minutes ":" two-digit seconds, seconds rounded down; minutes never wrap into hours.
    static QString timeLabel(double seconds);

    // Opens the media paused; completes when the player has it (or could not open it, which is
    // only logged: "Use Frame" still asks the engine, whose refusal is then shown).
    QCoro::Task<void> load();
    // The bar moved to `seconds`: shown at once, and the player seeks there.
    Q_INVOKABLE void scrub(double seconds);
    Q_INVOKABLE void endScrub();
    // Extracts the frame at the position. Ignored while saving.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveFrame();
    // The dialog closed: the player leaves the registry and is released. Ignored while saving.
    Q_INVOKABLE void close();
    // Closed from outside (the barrier, the window), also while saving.
    Q_INVOKABLE void closeFromOutside();

signals:
    void savingChanged();
    void durationChanged();
    void positionChanged();
    void draggingChanged();
    void positionLabelChanged();
    void durationLabelChanged();
    // After a successful save (the dialog closes and toasts); `failed` with the engine's words.
    void saved();
    void failed(const QString &error);
    void closeRequested();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void releasePlayer();
    void onDuration();
    void onPosition();

    Asset m_asset;
    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    QPointer<PlayerRegistry> m_registry;
    QPointer<MpvPlayer> m_player;
    bool m_open = true;
    bool m_saving = false;
    bool m_dragging = false;
    double m_duration = 1.0;
    double m_position = 0.0;
    PropertyNotifier m_notifier;
};
