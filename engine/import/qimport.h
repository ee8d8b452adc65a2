// Manifests (".qimport"): a JSON file that names folders, tags and files lying elsewhere on
// disk, read into the open library; and the library's tags written as such a file. The format
// is written down in docs/architecture.md.
//
// A manifest comes from elsewhere: it is size-capped before parsing, every field's type is
// checked, every asset path must be an absolute regular file, parent cycles are broken with an
// error line, and each asset goes in its own savepoint so a bad entry leaves nothing.
#pragma once

#include "engine_enums.h"
#include "engine_types_transfer.h"
#include "store/library.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qe {

struct QimportOptions {
    ImportMode mode = ImportMode::referenced;
    bool folders = true;
    bool tags = true;
    bool assets = true;
};

// Receives each stream item (a JSON object text: "ImportProgress" or "ImportError") in order.
using QimportEmitter = std::function<void(const std::string &json)>;

// Largest manifest read.
constexpr uint64_t kMaxManifestBytes = 64ull << 20;

// Throws Failure when the manifest as a whole cannot be used (unreadable, too large, not a
// JSON object, a list of the wrong type); a bad entry is reported as "ImportError" and skipped.
QimportSummary importQimport(const std::shared_ptr<Library> &lib, const std::filesystem::path &manifest,
                             const QimportOptions &options, const QimportEmitter &emit);

// Every tag of the library with its colour, description, groups and parents, as a manifest
// that importQimport reads back into the same tags.
std::string exportTagsAsQimport(Library &lib);

} // namespace qe
