// The plain image viewer's knowledge of the image's saved regions: the names of the region
// assets under the pointer in a small label beside it (none while the image's editor holds a
// draft), and the double click that opens the regions tool on a region instead of zooming.
#pragma once

#include "core/utils/property_notifier.h"
#include "widgets/asset_view_state.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class RegionEditorController;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class RegionViewerHoverState : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int sourceWidth READ sourceWidth WRITE setSourceWidth NOTIFY sourceWidthChanged)
    Q_PROPERTY(int sourceHeight READ sourceHeight WRITE setSourceHeight NOTIFY sourceHeightChanged)
    // The viewer's layout box (the picture contained in it) and the viewer it is shown in; the
    // transform between them is the viewer's zoom, pan, flips and rotation.
    Q_PROPERTY(QQuickItem *layoutBox READ layoutBox WRITE setLayoutBox NOTIFY layoutBoxChanged)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    // The names under the pointer, empty when no label shows.
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    // The label's top-left corner in the viewer.
    Q_PROPERTY(QPointF labelPosition READ labelPosition NOTIFY labelPositionChanged)

public:
    explicit RegionViewerHoverState(QObject *parent = nullptr);
    ~RegionViewerHoverState() override;

    int sourceWidth() const { return m_sourceWidth; }
    void setSourceWidth(int w);
    int sourceHeight() const { return m_sourceHeight; }
    void setSourceHeight(int h);
    QQuickItem *layoutBox() const { return m_layoutBox; }
    void setLayoutBox(QQuickItem *item);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *item);
    QString label() const { return m_label; }
    QPointF labelPosition() const { return m_labelPosition; }

    // The pointer at `position` in the viewer; `leave` when it has left it.
    Q_INVOKABLE void hoverAt(QPointF position);
    Q_INVOKABLE void leave();
    // The viewer's transform changed under a resting pointer.
    Q_INVOKABLE void relayout() { rebuild(); }
    // A double click at `position` in the viewer: true when it opened (or, during a draft,
    // swallowed) a region, so the viewer does not zoom.
    Q_INVOKABLE bool beginEditAt(QPointF position);

signals:
    void sourceWidthChanged();
    void sourceHeightChanged();
    void layoutBoxChanged();
    void viewChanged();
    void labelChanged();
    void labelPositionChanged();

private:
    void follow() override;
    void assetChanged() override;
    void rebuild();
    std::optional<QMatrix4x4> viewTransform() const;
    QSizeF sourceSize() const { return QSizeF(m_sourceWidth, m_sourceHeight); }

    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    QPointer<QQuickItem> m_layoutBox;
    QPointer<QQuickItem> m_view;
    std::optional<QPointF> m_hover;
    QPointer<RegionEditorController> m_editor;
    std::shared_ptr<AsyncProvider<QList<SpatialSelection>>> m_selections;
    std::shared_ptr<AsyncProvider<RegionAssetsBySelection>> m_regionAssets;
    QString m_label;
    QPointF m_labelPosition;
    PropertyNotifier m_notifier;
};
