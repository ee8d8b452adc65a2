// What a card's hover layer is to its card: the hover previews build one (the card's
// `hoverLayer` component, an item deriving from this) and the card hands it the asset and its
// measures, reads whether an overlay of it is open, asks it to hide them, and hears when one
// closed. The grid's cards know nothing else of the previews.
#pragma once

#include "card_asset.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class GridCellActions;
Q_MOC_INCLUDE("grid_cell_actions.h")

class CardHoverLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(CardAsset asset READ asset WRITE setAsset NOTIFY assetChanged)
    Q_PROPERTY(GridCellActions *actions READ actions WRITE setActions NOTIFY actionsChanged)
    // Below 0: the card's width.
    Q_PROPERTY(double buttonWidth READ buttonWidth WRITE setButtonWidth NOTIFY buttonWidthChanged)
    Q_PROPERTY(bool suppressHoverPlayback READ suppressHoverPlayback WRITE setSuppressHoverPlayback NOTIFY suppressHoverPlaybackChanged)
    // What a trigger's blur samples: the card's content.
    Q_PROPERTY(QQuickItem *backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    // Set by the layer: one of its previews has its overlay open.
    Q_PROPERTY(bool anyOverlayShowing READ anyOverlayShowing WRITE setAnyOverlayShowing NOTIFY anyOverlayShowingChanged)

public:
    explicit CardHoverLayer(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    AppScope *scope() const;
    void setScope(AppScope *scope);
    CardAsset asset() const { return m_asset; }
    void setAsset(const CardAsset &asset);
    GridCellActions *actions() const;
    void setActions(GridCellActions *actions);
    double buttonWidth() const { return m_buttonWidth; }
    void setButtonWidth(double width);
    bool suppressHoverPlayback() const { return m_suppressHoverPlayback; }
    void setSuppressHoverPlayback(bool value);
    QQuickItem *backdrop() const { return m_backdrop; }
    void setBackdrop(QQuickItem *item);
    bool anyOverlayShowing() const { return m_anyOverlayShowing; }
    void setAnyOverlayShowing(bool value);

signals:
    void scopeChanged();
    void assetChanged();
    void actionsChanged();
    void buttonWidthChanged();
    void suppressHoverPlaybackChanged();
    void backdropChanged();
    void anyOverlayShowingChanged();
    // The card asks every preview of the layer to hide its overlay.
    void hideRequested();
    // A preview's overlay was removed.
    void closed();

private:
    QPointer<AppScope> m_scope;
    CardAsset m_asset;
    QPointer<GridCellActions> m_actions;
    double m_buttonWidth = -1;
    bool m_suppressHoverPlayback = false;
    QPointer<QQuickItem> m_backdrop;
    bool m_anyOverlayShowing = false;
};
