// The guide lines of a folder row, one column per ancestor, as one item: a row at depth six made
// eighteen QML items and their bindings, and a search keystroke rebinds every row in view.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FolderGuideLines : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY linesChanged)
    Q_PROPERTY(bool isLast READ isLast WRITE setIsLast NOTIFY linesChanged)
    // Per ancestor from the top: whether its line goes on down (it has siblings below).
    Q_PROPERTY(QVariantList ancestorLines READ ancestorLines WRITE setAncestorLines NOTIFY linesChanged)
    // Per ancestor: its line's colour ("#aarrggbb"), or "" for `plainColor`.
    Q_PROPERTY(QVariantList ancestorColors READ ancestorColors WRITE setAncestorColors NOTIFY linesChanged)
    Q_PROPERTY(QColor plainColor READ plainColor WRITE setPlainColor NOTIFY linesChanged)

public:
    static constexpr qreal kColumnWidth = 16;

    explicit FolderGuideLines(QQuickItem *parent = nullptr);

    int depth() const { return m_depth; }
    void setDepth(int depth);
    bool isLast() const { return m_isLast; }
    void setIsLast(bool isLast);
    QVariantList ancestorLines() const { return m_lines; }
    void setAncestorLines(const QVariantList &lines);
    QVariantList ancestorColors() const { return m_colors; }
    void setAncestorColors(const QVariantList &colors);
    QColor plainColor() const { return m_plain; }
    void setPlainColor(const QColor &color);

    // The rectangles drawn, in this item's coordinates, each with its colour.
    struct Line {
        QRectF rect;
        QColor color;
        bool operator==(const Line &) const = default;
    };
    QList<Line> lines() const;

signals:
    void linesChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    int m_depth = 0;
    bool m_isLast = false;
    QVariantList m_lines;
    QVariantList m_colors;
    QColor m_plain;
};
