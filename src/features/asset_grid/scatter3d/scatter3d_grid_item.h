// The 3D scatter gallery inside the grid's Flickable. It reserves assets × depth spacing +
// viewport height of scroll range, so scrolling by the depth spacing brings every card one step
// nearer, and on every frame places only the cards of the scene's depth window. Cards are the
// delegate (which holds the grid's own cell), kept per asset id while they stay in the window
// and pooled when they leave it, so scrolling creates no card once the pool holds a scene.
#pragma once

#include "scatter3d_positioned_card.h"
#include "scatter3d_scene.h"
#include "scatter3d_view_rules.h"

#include "core/utils/connection_list.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class SliverPrecomputedScatter3DGrid : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The window's scope: the 3D settings, the selection and the hovered card.
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The grid's assets in display order (rows with the roles id, pixelWidth, pixelHeight).
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(bool squareCards READ squareCards WRITE setSquareCards NOTIFY squareCardsChanged)
    // Made for each card, a Scatter3DPositionedCard; gets `index` and `assetId`, then its scene entry.
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    // The grid's cell, made inside each card's `cellHolder` in the cell's own context (a bound
    // component made anywhere else is refused); gets `index`, `tileWidth` and `tileHeight`.
    Q_PROPERTY(QQmlComponent *cellDelegate READ cellDelegate WRITE setCellDelegate NOTIFY cellDelegateChanged)
    // The scroll view's offset and how far this item's top lies above the visible top.
    Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY scrollOffsetChanged)
    Q_PROPERTY(double viewportTop READ viewportTop WRITE setViewportTop NOTIFY viewportTopChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportHeightChanged)
    // The pointer relative to the visible top-left; (0, 0) when it is outside.
    Q_PROPERTY(QPointF hoverPosition READ hoverPosition WRITE setHoverPosition NOTIFY hoverPositionChanged)
    Q_PROPERTY(QPointF pointerAnchor READ pointerAnchor NOTIFY pointerAnchorChanged)
    // The settings as the scene reads them (clamped into the sliders' ranges).
    Q_PROPERTY(double depthSpacing READ depthSpacing NOTIFY depthSpacingChanged)
    // The backdrop's settings: "color", "image" or "video", its colour, source and overlay.
    Q_PROPERTY(QString backgroundType READ backgroundType NOTIFY backgroundTypeChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY backgroundSourceChanged)
    Q_PROPERTY(double overlayOpacity READ overlayOpacity NOTIFY overlayOpacityChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY cardCountChanged)
    Q_PROPERTY(double selectionProgress READ selectionProgress NOTIFY selectionProgressChanged)

public:
    explicit SliverPrecomputedScatter3DGrid(QQuickItem *parent = nullptr);
    ~SliverPrecomputedScatter3DGrid() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double zoom);
    bool squareCards() const { return m_squareCards; }
    void setSquareCards(bool square);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    QQmlComponent *cellDelegate() const { return m_cellDelegate; }
    void setCellDelegate(QQmlComponent *delegate);
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);
    double viewportTop() const { return m_viewportTop; }
    void setViewportTop(double top);
    double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);
    QPointF hoverPosition() const { return m_hoverPosition; }
    void setHoverPosition(QPointF position);
    QPointF pointerAnchor() const { return m_pointerAnchor; }
    double depthSpacing() const { return m_settings.depthSpacing; }
    QString backgroundType() const;
    QColor backgroundColor() const { return gallery3DColorFromHex(m_settings.background.colorHex); }
    QString backgroundSource() const { return m_settings.background.source; }
    double overlayOpacity() const { return m_settings.background.overlayOpacity; }
    int cardCount() const { return int(m_cards.size()); }
    double selectionProgress() const { return m_progress; }

    // The last scene, for the benchmark and the tests.
    const QList<Scatter3DSceneEntry> &scene() const { return m_scene; }

signals:
    void scopeChanged();
    void modelChanged();
    void zoomLevelChanged();
    void squareCardsChanged();
    void delegateChanged();
    void cellDelegateChanged();
    void scrollOffsetChanged();
    void viewportTopChanged();
    void viewportHeightChanged();
    void hoverPositionChanged();
    void pointerAnchorChanged();
    void depthSpacingChanged();
    void backgroundTypeChanged();
    void backgroundColorChanged();
    void backgroundSourceChanged();
    void overlayOpacityChanged();
    void cardCountChanged();
    void selectionProgressChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void readAssets();
    void readSettings();
    void readSelection();
    void updateHeight();
    void placeCards();
    Scatter3DPositionedCard *takeCard(const Scatter3DSceneEntry &entry);
    void releaseCard(const QString &assetId, Scatter3DPositionedCard *card);
    void dropCards();
    void clearHoverIfCurrent(const QString &assetId);
    void afterFrame(std::function<void()> step);

    QPointer<AppScope> m_scope;
    ConnectionList m_scopeConnections;
    QPointer<QAbstractItemModel> m_model;
    ConnectionList m_modelConnections;
    QPointer<QQmlComponent> m_delegate;
    QPointer<QQmlComponent> m_cellDelegate;
    QHash<QQuickItem *, QQuickItem *> m_cellOf; // card → the cell in it
    double m_zoomLevel = 0;
    bool m_squareCards = false;
    double m_scrollOffset = 0;
    double m_viewportTop = 0;
    double m_viewportHeight = 0;
    QPointF m_hoverPosition;
    QPointF m_pointerAnchor;

    Gallery3DSettings m_settings;
    QList<Scatter3DAsset> m_assets;
    std::optional<QString> m_selectedId;
    QElapsedTimer m_time;
    Scatter3DSelectionAnimator m_animator;
    double m_progress = 1;
    QList<Scatter3DSceneEntry> m_scene;
    QHash<QString, Scatter3DPositionedCard *> m_cards; // asset id → its card
    QList<Scatter3DPositionedCard *> m_pool;
    QMetaObject::Connection m_frameConnection;
};
