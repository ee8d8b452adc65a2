// The panel toggle's picture in its 28 x 28 box: a window outline, the pane on its side (strong
// while the panel shows, faint while it is hidden) and the line that divides it off.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PanelIconPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // True for the library panel (left), false for the details panel (right).
    Q_PROPERTY(bool leftSide READ leftSide WRITE setLeftSide NOTIFY leftSideChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit PanelIconPainter(QQuickItem *parent = nullptr);

    bool leftSide() const { return m_left; }
    void setLeftSide(bool left);
    bool active() const { return m_active; }
    void setActive(bool active);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void leftSideChanged();
    void activeChanged();
    void colorChanged();

private:
    bool m_left = true;
    bool m_active = true;
    QColor m_color = Qt::white;
};
