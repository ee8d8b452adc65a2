// The grid's assets as positioned cells inside the grid's Flickable. The geometry of the whole
// list is computed once per input (mode, width, tile extent, the assets' sizes) by the pure
// layout functions; on every scroll only the cells whose tiles meet the viewport and the cache
// extent around it exist. Cells leaving that range go to a pool and come back for the next tiles
// that enter it, so scrolling creates no cell once the pool holds a screenful.
#pragma once

#include "core/utils/connection_list.h"
#include "grid_geometry.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AssetGridLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    // The widest cell (grid, masonry), the target row height (justified) or the row height (list).
    Q_PROPERTY(double tileExtent READ tileExtent WRITE setTileExtent NOTIFY tileExtentChanged)
    // The assets; each row's pixel size is read from the roles named below.
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString widthRole READ widthRole WRITE setWidthRole NOTIFY widthRoleChanged)
    Q_PROPERTY(QString heightRole READ heightRole WRITE setHeightRole NOTIFY heightRoleChanged)
    // Made for each cell; gets `index`, `tileWidth` and `tileHeight` when it declares them (they
    // may be required), again each time it is reused; a pooled cell has index -1.
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    // The visible part, in this item's coordinates (the Flickable's contentY minus this item's y).
    Q_PROPERTY(double viewportY READ viewportY WRITE setViewportY NOTIFY viewportYChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportHeightChanged)
    // Cells are kept this far above and below the visible part.
    Q_PROPERTY(double cacheExtent READ cacheExtent WRITE setCacheExtent NOTIFY cacheExtentChanged)
    // The cells that exist and show a tile now.
    Q_PROPERTY(int cellCount READ cellCount NOTIFY cellsChanged)

public:
    enum class Mode { List, Grid, Masonry, Justified };
    Q_ENUM(Mode)

    explicit AssetGridLayout(QQuickItem *parent = nullptr);
    ~AssetGridLayout() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    double tileExtent() const { return m_tileExtent; }
    void setTileExtent(double extent);
    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QString widthRole() const { return m_widthRole; }
    void setWidthRole(const QString &role);
    QString heightRole() const { return m_heightRole; }
    void setHeightRole(const QString &role);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    double viewportY() const { return m_viewportY; }
    void setViewportY(double y);
    double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);
    double cacheExtent() const { return m_cacheExtent; }
    void setCacheExtent(double extent);
    int cellCount() const { return int(m_cells.size()); }

    const PrecomputedTileLayout &tileLayout() const { return m_layout; }
    // The cell showing the asset at `index`, when it exists.
    Q_INVOKABLE QQuickItem *cellAt(int index) const { return m_cells.value(index); }
    // Lays out now instead of before the next frame.
    Q_INVOKABLE void forceLayout();
    // After the model put `count` rows in front of the ones it had (and before this item laid
    // them out): lays out now and answers how far the first tile that met the viewport moved
    // down, so the view can scroll by as much and keep it in place.
    Q_INVOKABLE double layoutRowsAddedAbove(int count);

signals:
    void modeChanged();
    void tileExtentChanged();
    void modelChanged();
    void widthRoleChanged();
    void heightRoleChanged();
    void delegateChanged();
    void viewportYChanged();
    void viewportHeightChanged();
    void cacheExtentChanged();
    void cellsChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void sizesChanged();
    void geometryInputsChanged();
    void relayout();
    void placeCells();
    // Asks for another placement once the window has shown the cells made now.
    void placeCacheBandAfterFrame();
    QQuickItem *takeCell(const TileGeometry &tile);
    void releaseCell(QQuickItem *cell);
    void releaseAll();

    Mode m_mode = Mode::Masonry;
    double m_tileExtent = 0;
    QPointer<QAbstractItemModel> m_model;
    ConnectionList m_modelConnections;
    QString m_widthRole = QStringLiteral("pixelWidth");
    QString m_heightRole = QStringLiteral("pixelHeight");
    QPointer<QQmlComponent> m_delegate;
    double m_viewportY = 0;
    double m_viewportHeight = 0;
    double m_cacheExtent = 250;

    QList<GridItemSize> m_sizes;
    bool m_sizesDirty = true;
    bool m_layoutDirty = true;
    PrecomputedTileLayout m_layout;
    QHash<int, QQuickItem *> m_cells; // asset index → the cell showing it
    QList<QQuickItem *> m_pool;
    bool m_cacheBandPending = false;
    QMetaObject::Connection m_cacheBandFrame;
};
