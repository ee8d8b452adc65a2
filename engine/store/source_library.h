// Another library's database, read for a merge: its folders, tags and assets. The file is opened
// read only with its schema's functions not trusted, and nothing in it is trusted: every value
// read is checked before it names a file or reaches the open library.
#pragma once

#include "engine_types_assets.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qe {

struct SourceFolder {
    std::string id;
    std::string name;
    std::optional<std::string> parentId;
    bool locked = false;
};

struct TagLink {
    std::string tagId;
    std::string groupKey;
};

struct SourceAsset {
    Asset record;
    std::vector<TagLink> tags;
    std::vector<std::string> folderIds;
};

struct SourceLibrary {
    std::filesystem::path folder;
    std::vector<SourceFolder> folders;                  // parents before their children
    std::set<std::string> protectedFolders;             // locked folders and everything below them
    std::vector<std::string> protectedRoots;            // names of the outermost locked folders
    std::map<std::string, Tag> tags;                    // by source id
    std::map<std::string, std::string> groupNames;      // tag group id -> name
    std::vector<SourceAsset> assets;                    // visible, untrashed, newest first
    std::map<std::string, std::string> hiddenAssets;    // id -> file name, assets of protected folders
};

// Fails "Not a Quonta library" for a file that is not a library of a schema this engine reads.
SourceLibrary readSourceLibrary(const std::filesystem::path &dbPath);

} // namespace qe
