// The state of one card's image hover overlay: whether its box is open and where, which
// pictures it draws, the zoom of the box, and the close rules (the pointer on the trigger or in
// the box holds it open; one close timer, the dismiss delay after the box was left, the jump
// delay when the pointer wandered off before it ever entered; none while an interaction in the box
// runs). While open it holds the window's overlay lock (`activeHoverOverlayAssetIdProvider`) and
// gives it back on close and when it goes. The video and sound overlays build on it.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/settings/view_settings.h"
#include "features/asset_grid/cards/card_asset.h"
#include "logic/hover_overlay_layout.h"
#include "logic/hover_preview_rules.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class AssetThumbnailSources;
class QQuickItem;
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")

class HoverImageOverlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(CardAsset asset READ asset WRITE setAsset NOTIFY assetChanged)
    // The card's top-left corner in window coordinates and its laid-out size.
    Q_PROPERTY(QPointF cardOffset READ cardOffset WRITE setCardOffset NOTIFY cardOffsetChanged)
    Q_PROPERTY(QSizeF cardSize READ cardSize WRITE setCardSize NOTIFY cardSizeChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The pointer position the box is placed against, window coordinates.
    Q_PROPERTY(QPointF anchor READ anchor NOTIFY anchorChanged)
    // Empty: none (the thumbnail stands in).
    Q_PROPERTY(QUrl primarySource READ primarySource NOTIFY primarySourceChanged)
    Q_PROPERTY(bool hasPrimary READ hasPrimary NOTIFY hasPrimaryChanged)
    Q_PROPERTY(QUrl placeholderSource READ placeholderSource NOTIFY placeholderSourceChanged)
    Q_PROPERTY(bool primaryIsAvif READ primaryIsAvif NOTIFY primaryIsAvifChanged)
    // The asset's pixel size; 800 × 600 when it has none.
    Q_PROPERTY(double mediaWidth READ mediaWidth NOTIFY mediaWidthChanged)
    Q_PROPERTY(double mediaHeight READ mediaHeight NOTIFY mediaHeightChanged)
    // The box's zoom: scale 1..10 and its translation, which keeps the picture over the box.
    Q_PROPERTY(double zoomScale READ zoomScale NOTIFY zoomScaleChanged)
    Q_PROPERTY(double zoomX READ zoomX NOTIFY zoomXChanged)
    Q_PROPERTY(double zoomY READ zoomY NOTIFY zoomYChanged)

public:
    struct Dependencies {
        // The viewer's hover settings, none while they load; empty: the scope's.
        std::function<std::optional<PreviewSettingsState>()> previewSettings;
        // The close timer: started with a delay, stopped with a negative one; empty: a QTimer.
        // A test clock calls `closeTimerFired` itself.
        std::function<void(int ms)> closeTimer;
        // The pictures of an opening overlay; empty: chosen from the scope's paths.
        std::function<HoverRules::PictureChoice(const Asset &)> pictures;
        // Told without waiting that the asset was opened; empty: the engine.
        std::function<void(const QString &assetId)> markOpened;
        // The content area the layout's content-panel mode reads; empty: the scope's metrics.
        std::function<QPointF()> contentArea; // x offset, width
    };

    explicit HoverImageOverlayState(QObject *parent = nullptr);
    ~HoverImageOverlayState() override;

    void setDependencies(Dependencies deps) { m_deps = std::move(deps); }

    AppScope *scope() const;
    void setScope(AppScope *scope);
    CardAsset asset() const { return m_asset; }
    void setAsset(const CardAsset &asset);
    QPointF cardOffset() const { return m_cardOffset; }
    void setCardOffset(QPointF offset);
    QSizeF cardSize() const { return m_cardSize; }
    void setCardSize(QSizeF size);
    bool isOpen() const { return m_open; }
    QPointF anchor() const { return m_anchor; }
    QUrl primarySource() const { return m_primary; }
    QUrl placeholderSource() const { return m_placeholder; }
    bool hasPrimary() const { return !m_primary.isEmpty(); }
    bool primaryIsAvif() const;
    double mediaWidth() const;
    double mediaHeight() const;
    double zoomScale() const { return m_zoom.m11(); }
    double zoomX() const { return m_zoom.dx(); }
    double zoomY() const { return m_zoom.dy(); }

    // The delay of the running close, or -1.
    int pendingCloseMs() const { return m_pendingCloseMs; }
    int interactionCount() const { return m_interactions; }
    bool closing() const { return m_pendingCloseMs >= 0; }
    bool overTrigger() const { return m_overTrigger; }
    bool overOverlay() const { return m_overOverlay; }

    // The pointer entered the trigger (window position): opens the box, or moves it.
    Q_INVOKABLE void showFullOverlay(QPointF position);
    // The pointer left the trigger.
    Q_INVOKABLE void hideFullOverlay();
    Q_INVOKABLE void overlayEntered();
    Q_INVOKABLE void overlayExited();
    // Pointer movement over the window outside the box while it is open.
    Q_INVOKABLE void outsideHover(QPointF windowPosition);
    // A scrub, zoom, pan or volume change in the box begins and ends: none closes it meanwhile,
    // and the last one's end closes it 500 ms later with the pointer elsewhere.
    Q_INVOKABLE void interactionStarted();
    Q_INVOKABLE void interactionEnded();
    // Removes the box now: the lock goes back, then `closed`.
    Q_INVOKABLE void close();
    // The box in the window for an area of the given size, beside `anchor`.
    Q_INVOKABLE QRectF boxRect(QSizeF area, QPointF anchor) const;
    Q_INVOKABLE void wheel(QPointF pointerInBox, double deltaY, QSizeF box);
    Q_INVOKABLE void pan(QPointF delta, QSizeF box);
    // Presentation mode over the shown picture, in `window`'s overlay; the page and its
    // controller go once it finished. False without a picture.
    Q_INVOKABLE bool openPresentation(QQuickItem *window);
    // Points a fallback thumbnail at this overlay's asset.
    Q_INVOKABLE void bindThumbnail(AssetThumbnailSources *sources) const;
    // The timer's end (the real timer calls it; a test clock too).
    void closeTimerFired();

signals:
    void scopeChanged();
    void assetChanged();
    void cardOffsetChanged();
    void cardSizeChanged();
    void openChanged();
    void anchorChanged();
    void primarySourceChanged();
    void placeholderSourceChanged();
    void hasPrimaryChanged();
    void primaryIsAvifChanged();
    void mediaWidthChanged();
    void mediaHeightChanged();
    void zoomScaleChanged();
    void zoomXChanged();
    void zoomYChanged();
    // The box was removed (not on the state's own end).
    void closed();

protected:
    // What an opening needs besides the box; false: it does not open (nothing is touched).
    virtual bool prepareOpening(const Asset &asset);
    // The close delay after the pointer left the box.
    virtual double exitDelayMs() const { return dismissDelayMs(); }
    // The close delay after the pointer wandered over the window outside the trigger's region.
    virtual double outsideDelayMs(bool boxEntered) const { return boxEntered ? dismissDelayMs() : jumpDelayMs(); }
    // What presentation mode opens at: the shown picture's path or address.
    virtual QString presentationPath() const;
    // Whether a second opening while open moves the box to the new pointer.
    virtual bool movesWhileOpen() const { return true; }
    // The box's size for an area: the picture's proportions by default.
    virtual HoverOverlayLayout boxLayout(const HoverLayoutInputs &in, QSizeF area) const;
    std::optional<PreviewSettingsState> previewSettings() const;
    double dismissDelayMs() const;
    double jumpDelayMs() const;
    const Dependencies &dependencies() const { return m_deps; }
    void publish() { m_notifier.publish(*this); }

private:
    void startCloseTimer(double ms);
    void cancelCloseTimer();
    // Removes the box; `notify` is false when the state itself goes.
    void removeOverlay(bool notify);
    HoverRules::PictureChoice choosePictures(const Asset &asset) const;
    void releaseLock();

    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    CardAsset m_asset;
    QPointF m_cardOffset;
    QSizeF m_cardSize;
    bool m_open = false;
    QPointF m_anchor;
    std::optional<QPointF> m_triggerPosition;
    bool m_overTrigger = false;
    bool m_overOverlay = false;
    bool m_hasEnteredOverlay = false;
    int m_pendingCloseMs = -1;
    int m_interactions = 0;
    QString m_lockedId; // the id this overlay set the lock to
    QUrl m_primary;
    QUrl m_placeholder;
    QTransform m_zoom;
    QTimer m_timer;
    PropertyNotifier m_notifier;
};
