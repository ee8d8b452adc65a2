/*
 * Cuts a copy of a manifest down to the chosen folders, leaving the input as it is. Two sets steer
 * the filter: the chosen ids decide over assets and folder rules, while the larger set from
 * folderIdsWithAncestors decides which folder entries stay, so that a kept folder still has its
 * parents. manifestList and manifestText turn a missing or wrongly typed field into an empty list
 * or no value, which spares the loops a check per field.
 */
#include "qimport_manifest_filter.h"

#include "core/utils/app_exception.h"

#include <QHash>
#include <QSet>

// Returns a reference into `object` or to a shared static empty list, so `object` has to outlive
// the result.
const QimportManifest &manifestList(const QimportManifest &object, const char *key)
{
    static const QimportManifest empty = QimportManifest::array();
    if (!object.is_object())
        return empty;
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

std::optional<QString> manifestText(const QimportManifest &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

namespace {

// `values` kept where they name a chosen folder, in their order.
QimportManifest narrowed(const QimportManifest &values, const QSet<QString> &chosen)
{
    // Entries that are not texts are dropped and repeats stay: ["a", 7, "b", "a"] with only "a"
    // chosen gives ["a", "a"].
    QimportManifest out = QimportManifest::array();
    for (const QimportManifest &v : values)
        if (v.is_string() && chosen.contains(QString::fromStdString(v.get<std::string>())))
            out.push_back(v);
    return out;
}

} // namespace

QStringList folderIdsWithAncestors(const QimportManifest &folders, const QStringList &selected)
{
    QHash<QString, QString> parentOf; // an empty text: no parent
    for (const QimportManifest &folder : folders) {
        const std::optional<QString> id = manifestText(folder, "external_id");
        if (id)
            parentOf.insert(*id, manifestText(folder, "parent_external_id").value_or(QString()));
    }
    QStringList out;
    QSet<QString> seen;
    for (const QString &start : selected) {
        QString id = start;
        // `seen` ends a cycle and also skips shared ancestors. With b under a and c under b,
        // selecting c and then b gives c, b, a: the walk from b stops at once, its ancestors being
        // listed already. An unknown id has no parent entry, so its walk ends after itself.
        while (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
            id = parentOf.value(id);
        }
    }
    return out;
}

QimportManifest filterQimportManifestToSelection(const QimportManifest &manifest, const QStringList &selected)
{
    const QSet<QString> chosen(selected.begin(), selected.end());
    const QimportManifest &folders = manifestList(manifest, "folders");
    for (const QimportManifest &f : folders)
        if (!f.is_object())
            throw AppException(QStringLiteral("A folder entry of the manifest is not an object"));
    const QStringList keptList = folderIdsWithAncestors(folders, selected);
    const QSet<QString> kept(keptList.begin(), keptList.end());
    QimportManifest keptFolders = QimportManifest::array();
    for (const QimportManifest &f : folders) {
        const std::optional<QString> id = manifestText(f, "external_id");
        if (id && kept.contains(*id))
            keptFolders.push_back(f);
    }

    QimportManifest assets = QimportManifest::array();
    for (const QimportManifest &a : manifestList(manifest, "assets")) {
        const QimportManifest &ids = manifestList(a, "folder_external_ids");
        if (!a.is_object() || ids.empty()) {
            assets.push_back(a);
            continue;
        }
        // Tested against the chosen ids, not their ancestors: with only b chosen, an asset in a
        // and b keeps b, and one in b's parent a alone is dropped.
        QimportManifest left = narrowed(ids, chosen);
        if (left.empty())
            continue;
        QimportManifest asset = a;
        asset["folder_external_ids"] = std::move(left);
        assets.push_back(std::move(asset));
    }

    QimportManifest smartFolders = QimportManifest::array();
    for (const QimportManifest &s : manifestList(manifest, "smart_folders")) {
        if (!s.is_object()) {
            smartFolders.push_back(s);
            continue;
        }
        QimportManifest rules = QimportManifest::array();
        for (const QimportManifest &rule : manifestList(s, "rules")) {
            // A missing "field" compares unequal to "folder" too, so such a rule passes unchanged.
            if (!rule.is_object() || manifestText(rule, "field") != QStringLiteral("folder")) {
                rules.push_back(rule);
                continue;
            }
            QimportManifest left = narrowed(manifestList(rule, "values"), chosen);
            if (left.empty())
                continue;
            QimportManifest copy = rule;
            copy["values"] = std::move(left);
            rules.push_back(std::move(copy));
        }
        if (rules.empty())
            continue;
        QimportManifest copy = s;
        copy["rules"] = std::move(rules);
        smartFolders.push_back(std::move(copy));
    }

    // Assigning to an existing key keeps its place in the ordered JSON; a key that was absent is
    // added at the end, with an empty list.
    QimportManifest out = manifest;
    out["folders"] = std::move(keptFolders);
    out["assets"] = std::move(assets);
    out["smart_folders"] = std::move(smartFolders);
    return out;
}
