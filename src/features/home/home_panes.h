// The home page's row of resizable panes: the current pane set (HomeSplitController, replaced
// whole when the page's flags change, sizes changed in place by drags and saved widths) and the
// item that lays the three pane items out side by side from it (HomePaneRow), with 1 px
// dividers between them that QML draws and drags.
#pragma once

#include "features/home/logic/home_layout.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class HomeSplitController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home page for each pane set")

public:
    HomeSplitController(QList<HomeLayout::PaneArea> areas, QObject *parent = nullptr);

    const QList<HomeLayout::PaneArea> &areas() const { return m_areas; }
    // The index of the area shown in `slot`, or -1.
    int indexOf(HomeLayout::PaneSlot slot) const;
    // A fixed area's new size, kept inside its limits; nothing for a flexible one.
    void setSize(int index, double size);

signals:
    void areasChanged();

private:
    QList<HomeLayout::PaneArea> m_areas;
};

class HomePaneRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeSplitController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The items of the three places; the row sets their position, size and visibility.
    Q_PROPERTY(QQuickItem *primarySidebarPane READ primarySidebarPane WRITE setPrimarySidebarPane NOTIFY primarySidebarPaneChanged)
    Q_PROPERTY(QQuickItem *centerPane READ centerPane WRITE setCenterPane NOTIFY centerPaneChanged)
    Q_PROPERTY(QQuickItem *detailsPane READ detailsPane WRITE setDetailsPane NOTIFY detailsPaneChanged)
    // The x of each divider's 1 px line, left to right.
    Q_PROPERTY(QList<qreal> dividers READ dividers NOTIFY dividersChanged)

public:
    struct PaneGeometry {
        HomeLayout::PaneSlot slot;
        double x = 0;
        double width = 0;
        double size = 0; // the area's own size (the flexible pane: its width)
    };

    explicit HomePaneRow(QQuickItem *parent = nullptr);

    HomeSplitController *controller() const { return m_controller; }
    void setController(HomeSplitController *controller);
    QQuickItem *primarySidebarPane() const { return m_panes[0]; }
    void setPrimarySidebarPane(QQuickItem *item) { setPane(0, item); }
    QQuickItem *centerPane() const { return m_panes[1]; }
    void setCenterPane(QQuickItem *item) { setPane(1, item); }
    QQuickItem *detailsPane() const { return m_panes[2]; }
    void setDetailsPane(QQuickItem *item) { setPane(2, item); }
    const QList<qreal> &dividers() const { return m_dividers; }

    // The panes of the last layout, left to right.
    const QList<PaneGeometry> &geometry() const { return m_geometry; }

    // A drag of divider `index` by `delta` pixels from where it began.
    Q_INVOKABLE void beginDividerDrag(int index);
    Q_INVOKABLE void dragDivider(int index, double delta);

signals:
    void controllerChanged();
    void primarySidebarPaneChanged();
    void centerPaneChanged();
    void detailsPaneChanged();
    void dividersChanged();
    // After a layout, once the panes hold their new geometry.
    void laidOut();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void setPane(int slot, QQuickItem *item);

    QPointer<HomeSplitController> m_controller;
    QPointer<QQuickItem> m_panes[3];
    QList<qreal> m_dividers;
    QList<PaneGeometry> m_geometry;
    QList<double> m_dragStart;
    bool m_announcePending = false;
};
