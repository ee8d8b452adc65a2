// Edits of many assets in one request: their file names by one rule (text added, text replaced,
// a naming pattern; then a letter case), checked as a whole before anything is renamed, and one
// text field changed the same way on all of them.
#pragma once

#include "store/library.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qe {

enum class BatchRenameMode { add, replace, pattern };
enum class BatchLetterCase { none, lower, upper, title };

struct BatchRenameRequest {
    std::vector<std::string> assetIds;
    BatchRenameMode mode = BatchRenameMode::add;
    std::string text;
    bool before = false; // "add": the text goes before the current name
    std::string find;
    std::string replaceWith;
    std::string pattern;
    int64_t startNumber = 1;
    int padding = 1; // 1 to 3
    BatchLetterCase letterCase = BatchLetterCase::none;
};

struct BatchRenameItem {
    std::string assetId;
    std::string originalFilename;
    std::string newFilename;
    bool changed = false;
    std::optional<std::string> error;
};

struct BatchRenamePreview {
    std::vector<BatchRenameItem> items; // one per distinct id, in request order
    bool hasErrors = false;
    int64_t changed = 0;
};

// What the names would become; renames nothing.
BatchRenamePreview previewBatchRename(Library &lib, const BatchRenameRequest &request);

// Thrown by applyBatchRename when an item has an error: nothing was renamed.
struct BatchRenameBlocked : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Renames every changed file in its folder and the rows in one transaction, all or nothing:
// on any failure every file is moved back and no row changes. The number of assets renamed.
int64_t applyBatchRename(Library &lib, const BatchRenameRequest &request);

// Called before each file move of a batch rename; a throw fails the rename there (tests).
void setBatchRenameMoveHookForTests(std::function<void(const std::filesystem::path &from, const std::filesystem::path &to)> hook);

// The points a batch rename passes: its journal on disk; a file moved under its temporary name
// (one per cycle of names, a swap's included) and a file moved under its new name, each by its
// place among such moves; the rows written, not yet committed; the rows committed, the journal
// not yet gone.
enum class BatchRenameStep { journalWritten, movedAside, movedIntoPlace, rowsWritten, committed };
// Called at each step (tests: a throw fails the rename there; a child process dies there). The
// one-file rename passes the journal, its move and the commit as a batch rename of one does.
void setBatchRenameStepHookForTests(std::function<void(BatchRenameStep step, size_t index)> hook);
// A rename has reached a step (calls the hook, if any).
void reachedBatchRenameStep(BatchRenameStep step, size_t index);

enum class BatchTextField { title, description, notes };
enum class BatchTextOperation { append, prepend, replace, replaceText, clear };

struct BatchTextRequest {
    std::vector<std::string> assetIds;
    BatchTextField field = BatchTextField::title;
    BatchTextOperation operation = BatchTextOperation::append;
    std::optional<std::string> value;
    std::string separator = " ";
    std::optional<std::string> find;
};

// Changes the field of every visible asset named (unknown and hidden ids are skipped) in one
// transaction with the search index; the number of assets whose value changed.
int64_t applyBatchText(Library &lib, const BatchTextRequest &request);

// The item errors, as clients know them.
namespace batch_errors {
inline constexpr const char *kNotFound = "Asset not found";
inline constexpr const char *kMissing = "Managed file is missing";
inline constexpr const char *kTaken = "A file with this name already exists";
inline constexpr const char *kNoFind = "Enter text to find";
inline constexpr const char *kEmpty = "The resulting filename is empty";
inline constexpr const char *kNoPattern = "Enter a naming pattern";
inline constexpr const char *kUnknownToken = "Pattern contains an unknown token";
inline constexpr const char *kRefused = "The filename contains a character that is not allowed";
inline constexpr const char *kTooLong = "The filename is too long";
inline constexpr const char *kSealedEnding = "A filename cannot end in .qrx";
} // namespace batch_errors

} // namespace qe
