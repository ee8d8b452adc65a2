// Turning names and paths that arrive from outside into paths the engine can safely use.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>

namespace qe {

// A lower-case extension of letters and digits only (with its dot), or "" when the name has
// none or an unusable one. Never contains a separator.
std::string safeExtension(const std::filesystem::path &name);
// The extension a managed copy of `name` is stored under: that of safeExtension, except the
// sealed ending, which alone tells every reader a file is encrypted and so is never a plain
// file's (the sealed copy gets it on top).
std::string storedExtension(const std::filesystem::path &name);
// A single path component made from an outside name: separators, control characters and
// leading dots removed, length bounded. Never empty, never "." or "..".
std::string safeFileName(const std::string &name);

// Resolves an import source: absolute, symbolic links followed, and a regular file. Throws
// Failure with a message for the user otherwise. Files inside `library` are refused, so the
// library cannot import its own database or caches, except files directly inside `staging`
// (the library's folder of temporary copies waiting to be imported), when given.
// Refuses what is no file to import: not a regular file, a file of the kernel's own file systems
// (process, system and device state), or one whose size cannot be read.
void requireImportableFile(const std::filesystem::path &file, const std::string &rawPath);

std::filesystem::path resolveImportSource(const std::string &rawPath, const std::filesystem::path &library,
                                          const std::filesystem::path &staging = {});

// Copies `from` to `to` through a uniquely named temporary file beside `to`, flushed to disk
// before the rename. Nothing is left at `to` or beside it when the copy fails or `cancelled`
// turns true. Returns the bytes copied.
uint64_t copyFileDurably(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<bool()> &cancelled = {});

} // namespace qe
