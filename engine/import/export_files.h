// Writing files into a folder outside the library for an export: names made safe, a taken name
// numbered, and nothing ever written over a file that is there.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qe {

// `name` as one file name: separators and control characters become "_", and a name that is
// empty, "." or ".." becomes `fallback`.
std::string safeExportName(const std::string &name, const std::string &fallback = "export");

// "name.ext" -> "name (n).ext"; a name without an extension (or whose only dot leads) gets the
// number at its end.
std::string numberedName(const std::string &name, int n);

// A hidden temporary file in `folder`, opened for writing, removed by the object unless
// published.
class ExportTemporary {
public:
    explicit ExportTemporary(const std::filesystem::path &folder);
    ~ExportTemporary();
    ExportTemporary(const ExportTemporary &) = delete;
    ExportTemporary &operator=(const ExportTemporary &) = delete;
    const std::filesystem::path &path() const { return m_path; }
    int fd() const { return m_fd; }
    void write(const void *data, size_t size);
    // Flushes and closes the file, then gives it `name` in its folder (numbered while taken) and
    // returns the path it got. Throws Failure.
    std::filesystem::path publish(const std::string &name);

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_published = false;
};

// Makes the folder `name` in `parent`, numbered while taken (never merged into one that is
// there). Throws Failure.
std::filesystem::path makeNumberedFolder(const std::filesystem::path &parent, const std::string &name);

// Copies `source` into the temporary file, calling `progress` with the share copied and
// stopping (false) when `keepGoing` says so.
bool copyIntoTemporary(const std::filesystem::path &source, ExportTemporary &out, const std::function<bool(double)> &keepGoing);

} // namespace qe
