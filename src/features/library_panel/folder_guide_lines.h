// The guide lines of a folder row, one column per ancestor, as one item: a row at depth six made
// eighteen QML items and their bindings, and a search keystroke rebinds every row in view.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class FolderGuideLines : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
    Q_PROPERTY(bool isLast READ isLast WRITE setIsLast NOTIFY isLastChanged)
    // Per ancestor from the top: whether its line goes on down (it has siblings below).
    Q_PROPERTY(QList<bool> ancestorLines READ ancestorLines WRITE setAncestorLines NOTIFY ancestorLinesChanged)
    // Per ancestor: its line's colour ("#aarrggbb"), or "" for `plainColor`.
    Q_PROPERTY(QStringList ancestorColors READ ancestorColors WRITE setAncestorColors NOTIFY ancestorColorsChanged)
    Q_PROPERTY(QColor plainColor READ plainColor WRITE setPlainColor NOTIFY plainColorChanged)

public:
    static constexpr qreal kColumnWidth = 16;

    explicit FolderGuideLines(QQuickItem *parent = nullptr);

    int depth() const { return m_depth; }
    void setDepth(int depth);
    bool isLast() const { return m_isLast; }
    void setIsLast(bool isLast);
    QList<bool> ancestorLines() const { return m_lines; }
    void setAncestorLines(const QList<bool> &lines);
    QStringList ancestorColors() const { return m_colors; }
    void setAncestorColors(const QStringList &colors);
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
    void depthChanged();
    void isLastChanged();
    void ancestorLinesChanged();
    void ancestorColorsChanged();
    void plainColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template<class T>
    void change(T &member, const T &value, void (FolderGuideLines::*told)());

    int m_depth = 0;
    bool m_isLast = false;
    QList<bool> m_lines;
    QStringList m_colors;
    QColor m_plain;
};
