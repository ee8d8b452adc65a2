// A saved board's miniature on its card: its items as light rounded boxes fitted into the card.
#pragma once

#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class SavedBoardPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QRectF> itemRects READ itemRects WRITE setItemRects NOTIFY itemRectsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SavedBoardPreview(QQuickItem *parent = nullptr);
    QList<QRectF> itemRects() const { return m_rects; }
    void setItemRects(const QList<QRectF> &rects);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void itemRectsChanged();
    void colorChanged();

private:
    QList<QRectF> m_rects;
    QColor m_color;
};
