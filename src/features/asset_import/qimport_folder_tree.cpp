/*
 * Turns the manifest's flat folder list into a tree, keeps which folders are chosen and flattens
 * the tree into rows for the view. setManifest() makes the nodes, which m_nodes owns, while roots
 * and children are plain pointers into it. toggle() changes a whole subtree and then rebuilds the
 * cached list of selected ids, which the dialog's start() compares with the folder count. The
 * shown check is not stored but computed from the nodes' own flags, bottom up. Traversals use
 * explicit stacks, so deep nesting can't exhaust the call stack.
 */
#include "qimport_folder_tree.h"

#include <QHash>
#include <algorithm>

void ManifestFolderNode::setSubtreeSelected(bool selected)
{
    std::vector<ManifestFolderNode *> stack{this};
    while (!stack.empty()) {
        ManifestFolderNode *node = stack.back();
        stack.pop_back();
        node->isSelected = selected;
        stack.insert(stack.end(), node->children.begin(), node->children.end());
    }
}

namespace {

// Every node under `roots` with its depth, a node before its children, siblings in order.
template<typename Node, typename Fn>
void walk(const std::vector<Node *> &roots, Fn &&fn)
{
    std::vector<std::pair<Node *, int>> stack;
    // Pushed in reverse because the last entry is popped first: roots A (with child C) and B are
    // visited as A at depth 0, C at 1, B at 0.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        fn(*node, depth);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
}

// The sort is stable, so folders of the same name keep their manifest order.
void sortByName(std::vector<ManifestFolderNode *> &nodes)
{
    // By UTF-16 code, as the names are compared elsewhere: upper case before lower case.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ManifestFolderNode *a, const ManifestFolderNode *b) { return a->name.compare(b->name, Qt::CaseSensitive) < 0; });
}

// The check of every node under `roots`, children before their parents, without recursion
// (a manifest may nest folders very deep).
QHash<const ManifestFolderNode *, std::optional<bool>> selectionValues(const std::vector<const ManifestFolderNode *> &roots)
{
    std::vector<const ManifestFolderNode *> order;
    walk(roots, [&](const ManifestFolderNode &node, int) { order.push_back(&node); });
    QHash<const ManifestFolderNode *, std::optional<bool>> values;
    // Read backwards, the parent-first order reaches every child before its parent, so the
    // children's values are already in the hash.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ManifestFolderNode &node = **it;
        if (node.children.empty()) {
            values.insert(&node, node.isSelected);
            continue;
        }
        bool allTrue = true;
        bool anyChosen = false;
        for (const ManifestFolderNode *child : node.children) {
            const std::optional<bool> v = values.value(child);
            // An empty optional is neither true nor false here: a partly checked child prevents
            // allTrue and also counts as chosen.
            allTrue = allTrue && v == true;
            anyChosen = anyChosen || v != false;
        }
        // A folder holding assets must be selected itself to be shown checked. Unselected with 3
        // assets and all children checked it is partial; with 0 assets it is checked. A selected
        // folder with an unchecked child is partial.
        if (allTrue && (node.isSelected || node.assetCount == 0))
            values.insert(&node, true);
        else if (node.isSelected || anyChosen)
            values.insert(&node, std::nullopt);
        else
            values.insert(&node, false);
    }
    return values;
}

} // namespace

std::optional<bool> ManifestFolderNode::selectionValue() const
{
    return selectionValues({this}).value(this);
}

void ManifestFolderNode::collectSelectedIds(QStringList &ids) const
{
    // Only a node's own flag counts: an empty folder shown as checked merely through its children
    // is not listed.
    walk(std::vector<const ManifestFolderNode *>{this}, [&](const ManifestFolderNode &node, int) {
        if (node.isSelected)
            ids.append(node.externalId);
    });
}

QimportFolderTreeModel::QimportFolderTreeModel(QObject *parent) : QObject(parent) {}

QimportFolderTreeModel::~QimportFolderTreeModel() = default;

void QimportFolderTreeModel::setManifest(const QimportManifest &manifest)
{
    m_roots.clear();
    m_nodes.clear();
    // Assets counted per folder id: an asset listing folders A and B adds one to both. The counts
    // are direct ones; subfolders are not added to their parents.
    QHash<QString, int> counts;
    for (const QimportManifest &asset : manifestList(manifest, "assets"))
        for (const QimportManifest &id : manifestList(asset, "folder_external_ids"))
            if (id.is_string())
                ++counts[QString::fromStdString(id.get<std::string>())];

    QHash<QString, ManifestFolderNode *> byId;
    // Parents are linked in a second pass, since a folder may be listed before its parent.
    std::vector<std::pair<ManifestFolderNode *, std::optional<QString>>> made;
    for (const QimportManifest &folder : manifestList(manifest, "folders")) {
        const std::optional<QString> id = manifestText(folder, "external_id");
        if (!id)
            continue;
        auto node = std::make_unique<ManifestFolderNode>();
        node->externalId = *id;
        node->name = manifestText(folder, "name").value_or(QString());
        node->assetCount = counts.value(*id);
        byId.insert(*id, node.get()); // a later folder of the same id takes the index
        made.emplace_back(node.get(), manifestText(folder, "parent_external_id"));
        m_nodes.push_back(std::move(node));
    }
    // A parent link that would close a cycle is dropped: that folder is shown at the top.
    QHash<const ManifestFolderNode *, ManifestFolderNode *> attachedTo;
    for (auto &[node, parentId] : made) {
        // A parent id that no folder carries gives null, and the folder goes to the top.
        ManifestFolderNode *parent = parentId ? byId.value(*parentId) : nullptr;
        // Climbs the links made so far. If A names B and B names A, A is put under B first; then
        // B's climb from A reaches B itself, so B becomes a root. Links already made never form a
        // cycle, so the climb ends.
        for (ManifestFolderNode *up = parent; up; up = attachedTo.value(up))
            if (up == node) {
                parent = nullptr;
                break;
            }
        if (parent) {
            parent->children.push_back(node);
            attachedTo.insert(node, parent);
        } else {
            m_roots.push_back(node);
        }
    }
    sortByName(m_roots);
    for (const auto &node : m_nodes)
        sortByName(node->children);
    // Rebuilt before anyone is notified, so that listeners read the ids of the new tree.
    refreshSelectedIds();
    m_notifier.publish(*this);
    emit selectionChanged();
}

void QimportFolderTreeModel::refreshSelectedIds()
{
    m_selectedIds.clear();
    for (const ManifestFolderNode *root : m_roots)
        root->collectSelectedIds(m_selectedIds);
}

QVariantList QimportFolderTreeModel::rows() const
{
    QVariantList out;
    // Computed once for the whole tree; asking each node for its selectionValue() would walk its
    // subtree again for every row.
    const auto values = selectionValues({m_roots.begin(), m_roots.end()});
    walk(m_roots, [&](const ManifestFolderNode &node, int depth) {
        const std::optional<bool> value = values.value(&node);
        // The indent stops growing at kMaxIndent, while the depth is passed on uncapped.
        out.append(QVariantMap{{QStringLiteral("externalId"), node.externalId},
                               {QStringLiteral("name"), node.name},
                               {QStringLiteral("assetCount"), node.assetCount},
                               {QStringLiteral("depth"), depth},
                               {QStringLiteral("indent"), std::min(depth * kIndentStep, kMaxIndent)},
                               {QStringLiteral("state"), !value ? QStringLiteral("partial")
                                                         : *value ? QStringLiteral("checked")
                                                                  : QStringLiteral("unchecked")}});
    });
    return out;
}

void QimportFolderTreeModel::toggle(const QString &externalId)
{
    ManifestFolderNode *found = nullptr;
    walk(m_roots, [&](ManifestFolderNode &node, int) {
        // Ids may repeat in a manifest; the first node in row order is taken, and the walk simply
        // runs on to its end.
        if (!found && node.externalId == externalId)
            found = &node;
    });
    if (!found)
        return;
    // Unchecked and partial both become fully selected; only a folder shown as checked is cleared,
    // along with everything below it.
    found->setSubtreeSelected(found->selectionValue() != true);
    refreshSelectedIds();
    m_notifier.publish(*this);
    emit selectionChanged();
}
