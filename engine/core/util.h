// Small helpers the engine modules share.
#pragma once

#include <filesystem>
#include <string>

namespace qe {

std::string uuidV4();
// UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string nowIso();
int64_t nowMillis();

// Replaces `path` with `content`: written to a temporary file in the same folder,
// flushed to disk, then renamed over the old file.
void writeFileAtomically(const std::filesystem::path &path, const std::string &content);
std::string readFile(const std::filesystem::path &path);

// True when `candidate`, with '..' and symbolic links resolved, lies inside `root`.
bool isInside(const std::filesystem::path &root, const std::filesystem::path &candidate);

} // namespace qe
