// The hover behaviour of one asset card: when it counts as hovered, when its hover layer shows,
// and what makes it give way (a grid zoom, an internal drag, another asset's open overlay,
// another card becoming the hovered one). The view animates its lift towards `raised`.
#pragma once

#include "core/utils/connection_list.h"
#include "core/settings/view_settings.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetHoverScope;

// The window's hover settings, none while they load (or without a scope); every hover reader
// has its own stand-in values for that time.
std::optional<PreviewSettingsState> loadedPreviewSettings(AppScope *scope);

class HoverableCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool showOverlay READ showOverlay NOTIFY showOverlayChanged)
    Q_PROPERTY(bool pointerInside READ pointerInside NOTIFY pointerInsideChanged)
    // Where the lift animation runs: forward (true) or in reverse.
    Q_PROPERTY(bool raised READ raised NOTIFY raisedChanged)
    // True while the grid's zoom is being changed: the card then ignores the pointer.
    Q_PROPERTY(bool zooming READ zooming NOTIFY zoomingChanged)
    // The hover delay runs: the layer shows when it ends, unless the hover ended first.
    Q_PROPERTY(bool debutPending READ debutPending NOTIFY debutPendingChanged)
    // Whether one of the card's hover overlays is open, as its hover layer says (read when no
    // `anyOverlayShowing` dependency is given).
    Q_PROPERTY(bool overlayShowing READ overlayShowing WRITE setOverlayShowing NOTIFY overlayShowingChanged)

public:
    // What the state reads beyond the window's hover state; empty members read the scope.
    struct Dependencies {
        // The viewer's hover settings, none while they load.
        std::function<std::optional<PreviewSettingsState>()> previewSettings;
        // Whether one of this card's own hover overlays shows (they keep the card hovered).
        std::function<bool()> anyOverlayShowing;
    };

    explicit HoverableCardState(QObject *parent = nullptr);
    ~HoverableCardState() override;

    void setDependencies(Dependencies deps) { m_deps = std::move(deps); }

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    bool hovered() const { return m_hovered; }
    bool showOverlay() const { return m_showOverlay; }
    bool pointerInside() const { return m_pointerInside; }
    bool raised() const { return m_raised; }
    bool zooming() const { return m_zooming; }
    bool debutPending() const { return m_hoverTimer.isActive(); }
    bool overlayShowing() const { return m_overlayShowing; }
    void setOverlayShowing(bool value);

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    // A double tap ends the hover before the owner opens the asset.
    Q_INVOKABLE void endHoverForDoubleTap() { onHoverChanged(false); }
    // The hover layer closed its overlay: the hover ends unless the pointer is still inside.
    Q_INVOKABLE void overlayClosed();
    // An internal drag started while the card is hovered.
    Q_INVOKABLE void dragStarted();

signals:
    void scopeChanged();
    void assetIdChanged();
    void hoveredChanged();
    void showOverlayChanged();
    void pointerInsideChanged();
    void raisedChanged();
    void zoomingChanged();
    void debutPendingChanged();
    void overlayShowingChanged();
    // The card asks its three hover overlays to hide.
    void hideOverlaysRequested();

private:
    void onHoverChanged(bool value);
    void follow();
    void clearForZoom();
    // Stops the delay, hides the layers and drops the lift and every flag.
    void giveWay();
    // Clears the window's hovered asset while it is still this card's.
    void releaseHoveredAsset();
    void onHoveredAssetChanged();
    void onPickerChanged();
    bool otherOverlayOpen() const;
    bool pickerOpenHere() const;
    std::optional<PreviewSettingsState> previewSettings() const;
    void setHovered(bool value);
    void setShowOverlay(bool value);
    void setPointerInside(bool value);
    void setRaised(bool value);
    void clearFlags();
    void startDebut(int ms);
    void stopDebut();

    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    QString m_assetId;
    bool m_hovered = false;
    bool m_showOverlay = false;
    bool m_pointerInside = false;
    bool m_raised = false;
    bool m_zooming = false;
    // What the pointer handler last said, also while hovering was suspended: the card under a
    // pointer that stood still through a zoom takes the hover when the zoom settles.
    bool m_pointerOver = false;
    bool m_pickerWasHere = false;
    bool m_overlayShowing = false;
    QTimer m_hoverTimer;
    ConnectionList m_connections;
};
