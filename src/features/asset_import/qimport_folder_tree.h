// The folders of a manifest as the review dialog shows them: a tree with a three-state check
// per folder, every folder chosen at first. Rows are the tree walked depth first (a folder
// before its children), siblings sorted by name by character code, so "Zebra" comes before
// "apple".
#pragma once

#include "core/utils/property_notifier.h"
#include "qimport_manifest_filter.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

struct ManifestFolderNode {
    QString externalId;
    QString name;
    int assetCount = 0; // the assets naming this folder (one naming it twice counts twice)
    std::vector<ManifestFolderNode *> children;
    bool isSelected = true;

    // true, false, or nothing for a folder partly chosen.
    std::optional<bool> selectionValue() const;
    void setSubtreeSelected(bool selected);
    // The node's id when it is chosen, then its descendants', depth first.
    void collectSelectedIds(QStringList &ids) const;
};

class QimportFolderTreeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the manifest review")
    // { externalId, name, assetCount, depth, indent, state: "checked" | "unchecked" | "partial" }
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    // A folder's rows are indented by this per level, up to kMaxIndent.
    static constexpr int kIndentStep = 24;
    static constexpr int kMaxIndent = 200;

    explicit QimportFolderTreeModel(QObject *parent = nullptr);
    ~QimportFolderTreeModel() override;

    // Builds the tree anew, every folder chosen. Entries that are not objects with a text
    // "external_id" are left out of the tree.
    void setManifest(const QimportManifest &manifest);
    // The chosen folders' ids, depth first from the roots.
    const QStringList &selectedIds() const { return m_selectedIds; }

    QVariantList rows() const;
    bool isEmpty() const { return m_roots.empty(); }
    // The row's check: a fully chosen folder clears its subtree, any other chooses it whole.
    Q_INVOKABLE void toggle(const QString &externalId);

signals:
    void rowsChanged();
    void isEmptyChanged();
    void selectionChanged();

private:
    void refreshSelectedIds();

    std::vector<std::unique_ptr<ManifestFolderNode>> m_nodes;
    std::vector<ManifestFolderNode *> m_roots;
    QStringList m_selectedIds;
    PropertyNotifier m_notifier;
};
