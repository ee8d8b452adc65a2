// What imports and relinks report on their streams, and the flag each running one holds so
// that cancelRunningImports reaches it.
#pragma once

#include "store/library.h"

#include "engine_types.h"

#include <atomic>
#include <memory>
#include <string>

namespace qe {

struct RunningImport {
    RunningImport();
    ~RunningImport();
    RunningImport(const RunningImport &) = delete;
    RunningImport &operator=(const RunningImport &) = delete;
    bool cancelled() const { return flag->load(); }
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
};

namespace import_items {
// Item texts are always valid UTF-8, whatever bytes a file name brought in.
ImportStreamItem progressItem(const Library &lib, double progress, const std::string &message, const char *state);
} // namespace import_items

} // namespace qe
