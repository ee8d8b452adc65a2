// The flow canvas's graph and view: the nodes and locked connections of the projected draft, each
// node's place (kept across edits while its id lives, moved by a drag), the selection, and the
// view's transform (pan, zoom within bounds, fit), a plain matrix so it is worked out and tested
// without a window. Nothing is created, deleted or rewired here: the graph follows the draft.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "flow_graph_projection.h"

#include <QMatrix4x4>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class RuleEditorState;
Q_MOC_INCLUDE("rule_editor_state.h")

struct FlowConnectionRow {
    FlowConnection connection;
    QPointF from;
    QPointF to;
    bool operator==(const FlowConnectionRow &) const = default;
};

class FlowNodeRows : public ListModel<FlowNode> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the flow's graph")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit FlowNodeRows(QObject *parent);
};

class FlowConnectionRows : public ListModel<FlowConnectionRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the flow's graph")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit FlowConnectionRows(QObject *parent);
};

class FlowGraphController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleEditorState *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(FlowNodeRows *nodes READ nodes CONSTANT)
    Q_PROPERTY(FlowConnectionRows *connections READ connections CONSTANT)
    Q_PROPERTY(QMatrix4x4 transform READ transform NOTIFY transformChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
    // Far out, the cards leave their texts out.
    Q_PROPERTY(bool detailed READ detailed NOTIFY detailedChanged)
    // The selected node's kind (0 trigger, 1 conditions, 2 action) and place; -1: none, also when
    // the selection no longer points into the draft.
    Q_PROPERTY(int selectedKind READ selectedKind NOTIFY selectedKindChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // The graph's bounds in its own coordinates (the minimap draws them).
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY boundsChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY primaryChanged)

public:
    static constexpr qreal kMinScale = 0.25;
    static constexpr qreal kMaxScale = 2.0;
    static constexpr qreal kDetailScale = 0.45;

    explicit FlowGraphController(QObject *parent = nullptr);

    RuleEditorState *editor() const;
    void setEditor(RuleEditorState *editor);
    FlowNodeRows *nodes() const { return m_nodes; }
    FlowConnectionRows *connections() const { return m_connections; }
    QMatrix4x4 transform() const;
    qreal scale() const { return m_scale; }
    bool detailed() const { return m_scale >= kDetailScale; }
    int selectedKind() const;
    int selectedIndex() const;
    QRectF bounds() const;
    QColor primary() const { return m_primary; }
    void setPrimary(const QColor &primary);
    QPointF offset() const { return m_offset; }

    // Loads a graph; nodes keep the places they have here (exportPositions) while their ids live.
    void load(const FlowGraph &graph);
    QHash<QString, QPointF> exportPositions() const;

    // The view's size; the first one with room fits the graph, once.
    Q_INVOKABLE void setViewport(qreal width, qreal height);
    Q_INVOKABLE void fit();
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    // Zooms by `factor` about the view point (x, y), within the bounds.
    Q_INVOKABLE void zoomAt(qreal factor, qreal x, qreal y);
    // Centres the view on a point of the graph (a minimap's click).
    Q_INVOKABLE void centreOn(qreal graphX, qreal graphY);
    // Moves a node by a distance in view pixels.
    Q_INVOKABLE void moveNode(const QString &id, qreal dx, qreal dy);
    Q_INVOKABLE void select(int kind, int index);
    Q_INVOKABLE void clearSelection() { select(-1, 0); }

signals:
    void editorChanged();
    void transformChanged();
    void scaleChanged();
    void detailedChanged();
    void selectedKindChanged();
    void selectedIndexChanged();
    void boundsChanged();
    void primaryChanged();
    // The graph was fitted to the view the first time it had room.
    void ready();

private:
    void project();
    void publishConnections();
    void publish() { m_notifier.publish(*this); }

    QPointer<RuleEditorState> m_editor;
    QMetaObject::Connection m_draftChanged;
    QMetaObject::Connection m_recordsChanged;
    FlowNodeRows *m_nodes;
    FlowConnectionRows *m_connections;
    QList<FlowConnection> m_links;
    std::optional<FlowSelection> m_selection;
    QColor m_primary = QColor(0x67, 0x50, 0xA4);
    qreal m_scale = 1.0;
    QPointF m_offset;
    QSizeF m_viewport;
    bool m_fitted = false;
    PropertyNotifier m_notifier;
};
