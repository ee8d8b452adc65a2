// What a rename of many files writes down before it moves the first one, so that a process that
// dies midway (killed, crashed, the power gone) leaves neither temporary names nor rows naming
// files that moved: the next opening of the library puts every file back where its row says,
// or, when the rows were committed, leaves the renamed files as they are.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qe {

class Library;

struct RenameJournalEntry {
    int64_t seq = 0;
    std::filesystem::path from;
    std::filesystem::path temp;
    std::filesystem::path to;
    std::string newStoredPath; // the row's file path once the rename is committed
    // The file itself, so that recovery tells it from another file of the rename on the same name
    // (one folder: one file system).
    ino_t inode = 0;
};

// One running rename's journal: written and flushed to disk when made, and locked while the
// object lives, so another process opening the library leaves a running rename alone.
class RenameJournal {
public:
    // Throws when the journal cannot be written; then nothing has moved yet.
    RenameJournal(const Library &lib, const std::vector<RenameJournalEntry> &entries);
    ~RenameJournal(); // releases the lock; the file stays for recovery unless discarded
    RenameJournal(const RenameJournal &) = delete;
    RenameJournal &operator=(const RenameJournal &) = delete;

    // The rename is over (committed, or every file moved back): the journal goes.
    void discard();

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// Moves a file, never over another one (false when `to` is taken or the move fails; errno says).
bool moveNoReplace(const std::filesystem::path &from, const std::filesystem::path &to);

// The inode of `path` itself (a link is not followed); none when it is not there.
std::optional<ino_t> fileIdentity(const std::filesystem::path &path);

// Puts every file of a rename back under its old name, whichever step the rename stopped at;
// false when one could not go back (its old name taken by another file, which stays).
bool putBackRenamedFiles(const std::vector<RenameJournalEntry> &entries);

// Finishes what renames interrupted in this library left behind. Called when the library opens;
// a rename still running in another process is left alone. Whatever cannot be put back stays
// journaled and is tried again at the next opening; nothing is ever written over.
void recoverInterruptedRenames(Library &lib);

} // namespace qe
