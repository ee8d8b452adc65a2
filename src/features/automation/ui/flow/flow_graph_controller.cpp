/*
 * Keeps the flow canvas in step with the rule draft and holds the view's pan and zoom. A change of
 * the draft, the plug-in records, the selection or the primary colour runs project(), which
 * gathers the inputs, has projectQuontaFlowGraph() build a graph and passes it to load(). load()
 * fills the node rows, then derives the connection rows from them. The node rows are also the
 * store of dragged places: project() reads them back before they are replaced. Panning, zooming
 * and fitting change just m_scale and m_offset, then publish.
 */
#include "flow_graph_controller.h"

#include "core/providers/app_scope.h"
#include "plugins/plugin_availability.h"

#include "localization/app_localizations.h"
#include "rule_editor_state.h"

#include <algorithm>

namespace {

QString shapeName(FlowNodeShape shape)
{
    switch (shape) {
    case FlowNodeShape::hexagon: return QStringLiteral("hexagon");
    case FlowNodeShape::diamond: return QStringLiteral("diamond");
    // Leaves the switch, so the return below serves both the rectangle and a value outside the
    // enum.
    case FlowNodeShape::rectangle: break;
    }
    return QStringLiteral("rectangle");
}

} // namespace

// selectionKind goes out as the enum's number, the numbering selectedKind() returns and select()
// takes, so a delegate can hand its two selection roles straight to select().
FlowNodeRows::FlowNodeRows(QObject *parent)
    : ListModel<FlowNode>({{"nodeId", [](const FlowNode &n) { return QVariant(n.id); }},
                           {"nodeX", [](const FlowNode &n) { return QVariant(n.position.x()); }},
                           {"nodeY", [](const FlowNode &n) { return QVariant(n.position.y()); }},
                           {"nodeWidth", [](const FlowNode &n) { return QVariant(n.size.width()); }},
                           {"nodeHeight", [](const FlowNode &n) { return QVariant(n.size.height()); }},
                           {"shape", [](const FlowNode &n) { return QVariant(shapeName(n.shape)); }},
                           {"title", [](const FlowNode &n) { return QVariant(n.title); }},
                           {"subtitle", [](const FlowNode &n) { return QVariant(n.subtitle); }},
                           {"badge", [](const FlowNode &n) { return QVariant(n.badge); }},
                           {"icon", [](const FlowNode &n) { return QVariant(n.icon); }},
                           {"iconOutlined", [](const FlowNode &n) { return QVariant(n.iconOutlined); }},
                           {"accent", [](const FlowNode &n) { return QVariant(n.accent); }},
                           {"selectionKind", [](const FlowNode &n) { return QVariant(int(n.selection.kind)); }},
                           {"selectionIndex", [](const FlowNode &n) { return QVariant(n.selection.index); }},
                           {"selected", [](const FlowNode &n) { return QVariant(n.selected); }}},
                          [](const FlowNode &n) { return n.id; }, parent)
{
}

FlowConnectionRows::FlowConnectionRows(QObject *parent)
    : ListModel<FlowConnectionRow>({{"connectionId", [](const FlowConnectionRow &r) { return QVariant(r.connection.id); }},
                                    {"fromX", [](const FlowConnectionRow &r) { return QVariant(r.from.x()); }},
                                    {"fromY", [](const FlowConnectionRow &r) { return QVariant(r.from.y()); }},
                                    {"toX", [](const FlowConnectionRow &r) { return QVariant(r.to.x()); }},
                                    {"toY", [](const FlowConnectionRow &r) { return QVariant(r.to.y()); }},
                                    {"label", [](const FlowConnectionRow &r) { return QVariant(r.connection.label); }}},
                                   [](const FlowConnectionRow &r) { return r.connection.id; }, parent)
{
}

FlowGraphController::FlowGraphController(QObject *parent)
    : QObject(parent), m_nodes(new FlowNodeRows(this)), m_connections(new FlowConnectionRows(this))
{
    m_notifier.prime(*this);
}

RuleEditorState *FlowGraphController::editor() const { return m_editor; }

void FlowGraphController::setEditor(RuleEditorState *editor)
{
    if (m_editor == editor)
        return;
    // The former editor goes first; otherwise its draft would keep running project() here after
    // the switch. Disconnecting a handle that was never connected does nothing.
    disconnect(m_draftChanged);
    disconnect(m_recordsChanged);
    m_editor = editor;
    if (m_editor) {
        m_draftChanged = connect(&m_editor->draft(), &AutomationRuleDraftController::changed, this, &FlowGraphController::project);
        // The action nodes show what the installed records say of their capabilities.
        if (AppScope *scope = m_editor->scope()) {
            AsyncProvider<PluginRecordMap> *records = PluginAvailability::of(*scope).allPluginRecordsProvider();
            // Connected before read(), so a state change that read() sets off still reaches
            // project().
            m_recordsChanged = connect(records, &AsyncProviderBase::stateChanged, this, &FlowGraphController::project);
            records->read();
        }
    }
    emit editorChanged();
    // Runs for a null editor too, which empties the canvas.
    project();
}

void FlowGraphController::setPrimary(const QColor &primary)
{
    if (m_primary == primary)
        return;
    m_primary = primary;
    // Action accents are blended toward this colour during projection, so the stored nodes have to
    // be rebuilt.
    project();
    publish();
}

QMatrix4x4 FlowGraphController::transform() const
{
    QMatrix4x4 m;
    // The later call applies first to a point: view = graph * scale + offset. With scale 0.5 and
    // offset (100, 20), graph point (200, 80) shows at (200, 60). fit(), zoomAt() and centreOn()
    // solve this same equation for the offset.
    m.translate(float(m_offset.x()), float(m_offset.y()));
    m.scale(float(m_scale), float(m_scale));
    return m;
}

// Checked against the draft at each read, while m_selection itself stays as it was: with action 2
// selected and two actions left, this gives -1. The condition node is there for any draft, so its
// index is not checked.
int FlowGraphController::selectedKind() const
{
    if (!m_selection || !m_editor)
        return -1;
    const AutomationRuleDraftController &d = m_editor->draft();
    const FlowSelection &s = *m_selection;
    const bool valid = s.kind == FlowSelectionKind::selector || (s.kind == FlowSelectionKind::trigger && s.index < d.triggers().size())
                       || (s.kind == FlowSelectionKind::action && s.index < d.actions().size());
    return valid ? int(s.kind) : -1;
}

// A kind of 0 or more implies that m_selection is set, so the dereference needs no check of its
// own.
int FlowGraphController::selectedIndex() const { return selectedKind() < 0 ? -1 : m_selection->index; }

QRectF FlowGraphController::bounds() const
{
    // united() passes over a null rectangle, so the origin is not pulled into the result; without
    // nodes the result stays null.
    QRectF out;
    for (const FlowNode &n : m_nodes->items())
        out = out.united(QRectF(n.position, n.size));
    return out;
}

void FlowGraphController::project()
{
    if (!m_editor) {
        load({});
        return;
    }
    const AutomationRuleDraftController &d = m_editor->draft();
    FlowProjectionInput in;
    in.flowKey = d.seed().key;
    in.triggers = d.triggers();
    in.conditions = d.conditions();
    in.actions = d.actions();
    in.catalog = &d.catalog();
    if (AppScope *scope = m_editor->scope())
        in.plugins = pluginRecordsOrEmpty(*PluginAvailability::of(*scope).allPluginRecordsProvider());
    // Must be read before load() replaces the rows, or dragged nodes would fall back to their
    // default places.
    in.positions = exportPositions();
    // A selection that points past the draft's lists goes in as none, so the graph marks the same
    // node that selectedKind() reports.
    in.selection = selectedKind() < 0 ? std::nullopt : m_selection;
    in.primary = m_primary;
    load(projectQuontaFlowGraph(m_editor->texts(), in));
}

void FlowGraphController::load(const FlowGraph &graph)
{
    // Nodes come before connections because publishConnections() takes its boxes from m_nodes, not
    // from the graph. The links are kept so that moveNode() can work out new line ends without
    // projecting again.
    m_nodes->setItems(graph.nodes);
    m_links = graph.connections;
    publishConnections();
    publish();
}

void FlowGraphController::publishConnections()
{
    QHash<QString, QRectF> boxes;
    for (const FlowNode &n : m_nodes->items())
        boxes.insert(n.id, QRectF(n.position, n.size));
    QList<FlowConnectionRow> rows;
    for (const FlowConnection &c : m_links) {
        // A trigger at (100, 90) sized 190 by 132 and the condition node at (410, 170) sized 210
        // by 160 give a line from (290, 156) to (410, 250). An id without a node yields a null
        // box, hence an end at (0, 0).
        const QRectF from = boxes.value(c.from);
        const QRectF to = boxes.value(c.to);
        // From the source's "output" port (right edge) to the target's "input" port (left edge).
        rows.append({c, QPointF(from.right(), from.center().y()), QPointF(to.left(), to.center().y())});
    }
    m_connections->setItems(rows);
}

QHash<QString, QPointF> FlowGraphController::exportPositions() const
{
    QHash<QString, QPointF> out;
    for (const FlowNode &n : m_nodes->items())
        out.insert(n.id, n.position);
    return out;
}

void FlowGraphController::setViewport(qreal width, qreal height)
{
    m_viewport = QSizeF(width, height);
    // Until there is both room and a node, m_fitted stays false and a later call can still do the
    // first fit. After that a resize leaves the user's pan and zoom alone.
    if (!m_fitted && width > 0 && height > 0 && m_nodes->count() > 0) {
        m_fitted = true;
        fit();
        emit ready();
    }
}

void FlowGraphController::fit()
{
    // The margin of 48 is in graph units, so it shrinks and grows with the scale.
    const QRectF box = bounds().adjusted(-48, -48, 48, 48);
    if (box.isEmpty() || m_viewport.isEmpty())
        return;
    // The smaller ratio lets both sides fit: a box of 1000 by 548 in a view of 800 by 600 gives
    // 0.8 and about 1.09, so 0.8. The clamp can leave a very large graph partly outside the view.
    m_scale = std::clamp(std::min(m_viewport.width() / box.width(), m_viewport.height() / box.height()), kMinScale, kMaxScale);
    m_offset = QPointF(m_viewport.width() / 2, m_viewport.height() / 2) - box.center() * m_scale;
    publish();
}

void FlowGraphController::panBy(qreal dx, qreal dy)
{
    // The offset is in view pixels, so the distance is not divided by the scale, unlike in
    // moveNode().
    m_offset += QPointF(dx, dy);
    publish();
}

void FlowGraphController::zoomAt(qreal factor, qreal x, qreal y)
{
    const qreal next = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    const QPointF at(x, y);
    // Needs the old scale, so it comes before the assignment below. Zooming by 2 at (100, 50) from
    // scale 1 and offset (0, 0) gives offset (-100, -50), and the point stays under the cursor. At
    // a scale bound the offset comes out unchanged too.
    const QPointF graphPoint = (at - m_offset) / m_scale;
    m_scale = next;
    m_offset = at - graphPoint * m_scale;
    publish();
}

void FlowGraphController::centreOn(qreal graphX, qreal graphY)
{
    m_offset = QPointF(m_viewport.width() / 2, m_viewport.height() / 2) - QPointF(graphX, graphY) * m_scale;
    publish();
}

void FlowGraphController::moveNode(const QString &id, qreal dx, qreal dy)
{
    QList<FlowNode> nodes = m_nodes->items();
    // The drag comes in view pixels and positions are in graph units: 30 pixels at scale 0.5 move
    // the node by 60. An unknown id moves nothing.
    for (FlowNode &n : nodes)
        if (n.id == id)
            n.position += QPointF(dx, dy) / m_scale;
    m_nodes->setItems(nodes);
    publishConnections();
    publish();
}

void FlowGraphController::select(int kind, int index)
{
    // The clamp keeps the cast within the three enumerators. The index is stored as given;
    // selectedKind() compares it with the draft's list sizes. Projecting again refreshes the
    // nodes' selected flags.
    if (kind < 0)
        m_selection.reset();
    else
        m_selection = FlowSelection{FlowSelectionKind(std::clamp(kind, 0, 2)), index};
    project();
}
