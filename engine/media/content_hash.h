// Content hashes of files: SHA-256 in lower-case hex.
#pragma once

#include <filesystem>
#include <string>

namespace qe {

std::string sha256File(const std::filesystem::path &file);
std::string sha256Hex(const void *data, size_t size);

} // namespace qe
