// Another asset manager's library (a folder, as a rule named "<name>.library") turned into a
// manifest (see qimport.h) that names its files where they lie, with their folders, tags,
// notes, source address and rating. The library is only read, never written.
//
// What is read: "metadata.json" (the folder tree under "folders", objects with "id", "name"
// and "children"; tag groups under "tagsGroups", objects with "name" and "tags"), "tags.json"
// (tag names under "historyTags" and "starredTags") and one "images/<id>.info" folder per item,
// holding "metadata.json" ("name", "ext", "tags", "folders", "annotation", "url", "star",
// "isDeleted") beside the file "<name>.<ext>".
//
// The library comes from elsewhere: every file read is size-capped and type-checked, nothing
// inside it may be a symbolic link, a file name that would leave its item folder is refused,
// repeated folder ids and over-deep trees are left out, and the written manifest must stay
// within what the manifest import reads.
#pragma once

#include <cstddef>
#include <filesystem>

namespace qe {

struct EagleConversion {
    size_t assets = 0;  // named in the manifest
    size_t skipped = 0; // deleted, unreadable or refused items
};

// Writes the manifest of `library` to `manifest` (replacing it whole). Throws Failure with a
// readable text when `library` is not such a library, or the manifest cannot be written.
EagleConversion convertEagleLibrary(const std::filesystem::path &library, const std::filesystem::path &manifest);

} // namespace qe
