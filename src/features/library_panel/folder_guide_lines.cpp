/*
 * Draws the elbow and pass-through lines beside a folder row straight in the scene graph. Each
 * setter goes through one helper that stores, signals and schedules a repaint; at the next sync
 * the paint step asks for the wanted rectangles and fits its child nodes to them.
 */
#include "folder_guide_lines.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

FolderGuideLines::FolderGuideLines(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode for the item.
    setFlag(ItemHasContents, true);
}

template<class T>
void FolderGuideLines::change(T &member, const T &value, void (FolderGuideLines::*told)())
{
    if (member == value)
        return;
    // Stored before the signal, so a handler reading the property back gets the new value.
    member = value;
    emit(this->*told)();
    update();
}

void FolderGuideLines::setDepth(int depth) { change(m_depth, depth, &FolderGuideLines::depthChanged); }
void FolderGuideLines::setIsLast(bool isLast) { change(m_isLast, isLast, &FolderGuideLines::isLastChanged); }
void FolderGuideLines::setAncestorLines(const QList<bool> &lines) { change(m_lines, lines, &FolderGuideLines::ancestorLinesChanged); }
void FolderGuideLines::setAncestorColors(const QStringList &colors) { change(m_colors, colors, &FolderGuideLines::ancestorColorsChanged); }
void FolderGuideLines::setPlainColor(const QColor &color) { change(m_plain, color, &FolderGuideLines::plainColorChanged); }

void FolderGuideLines::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the height enters the rectangles; a new position or width leaves them as they are.
    if (newGeometry.height() != oldGeometry.height())
        update();
}

QList<FolderGuideLines::Line> FolderGuideLines::lines() const
{
    QList<Line> out;
    const qreal h = height();
    for (int i = 0; i < m_depth; ++i) {
        const QString text = i < m_colors.size() ? m_colors.at(i) : QString();
        const QColor tone = text.isEmpty() ? m_plain : QColor::fromString(text);
        // Each column's line stands in its middle; the folder's own column turns to it.
        const qreal x = i * kColumnWidth + kColumnWidth / 2;
        // At depth 3 and height 28 the last column has x = 40: the vertical runs to 14 when last,
        // else to 28, and the horizontal spans 40 to 48 at y = 14.
        if (i == m_depth - 1) {
            out.append({QRectF(x, 0, 1, m_isLast ? h / 2 : h), tone});
            out.append({QRectF(x, h / 2, kColumnWidth / 2, 1), tone});
        } else if (i < m_lines.size() && m_lines.at(i)) {
            out.append({QRectF(x, 0, 1, h), tone});
        }
    }
    return out;
}

QSGNode *FolderGuideLines::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QList<Line> wanted = lines();
    QSGNode *root = old ? old : new QSGNode;
    // The rectangles are kept and only the missing ones made, as a reused row changes depth.
    int have = root->childCount();
    while (have < wanted.size()) {
        root->appendChildNode(window()->createRectangleNode());
        ++have;
    }
    while (have > wanted.size()) {
        QSGNode *last = root->lastChild();
        // Removing a child only detaches it, so it must be deleted too.
        root->removeChildNode(last);
        delete last;
        --have;
    }
    QSGNode *node = root->firstChild();
    for (const Line &line : wanted) {
        // The cast holds because only rectangle nodes are ever appended to this root.
        auto *rect = static_cast<QSGRectangleNode *>(node);
        rect->setRect(line.rect);
        rect->setColor(line.color);
        node = node->nextSibling();
    }
    return root;
}
