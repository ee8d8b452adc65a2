// Narrowing a decoded manifest to the folders the user chose before its import: the chosen
// folders with their ancestors, the assets that lie in a chosen folder (or in none), and the
// smart folders whose folder rules still name a chosen one. Every other key passes unchanged,
// in its place: the manifest is held with its keys in file order.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

using QimportManifest = nlohmann::ordered_json;

// `selected` in the order the folder tree reports it. Throws AppException for a folder entry
// that is not an object (a manifest the user must be told about, not one to cut blindly).
QimportManifest filterQimportManifestToSelection(const QimportManifest &manifest, const QStringList &selected);

// The chosen ids and every ancestor of each, in insertion order; a parent cycle ends the walk
// and an id that is no folder of the manifest is still kept.
QStringList folderIdsWithAncestors(const QimportManifest &folders, const QStringList &selected);

// The list under `key`: an empty list when absent, null or not a list.
const QimportManifest &manifestList(const QimportManifest &object, const char *key);
// The text under `key` of an object; nothing when absent or not a text.
std::optional<QString> manifestText(const QimportManifest &object, const char *key);
