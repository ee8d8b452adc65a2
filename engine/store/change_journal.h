// What every committed write of a library changed, as the interface's LibraryChanges: built from
// the rows the write connection notes per commit, kept in the library's change journal in the
// same transaction and posted on the event feed once the commit holds. Another process's commits
// are read back from the journal on a short timer and posted the same way, so every window of
// the library hears every write, whichever process made it.
#pragma once

#include "engine_types_events.h"
#include "store/database.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qe {

class ChangeJournal final : public CommitObserver {
public:
    // How many commits the journal keeps; a reader further behind hears "many".
    static constexpr int64_t kKept = 1024;
    // How often another process's commits are looked for.
    static constexpr int kPollMs = 200;

    ChangeJournal(Database &db, std::string libraryId);
    ~ChangeJournal() override;
    ChangeJournal(const ChangeJournal &) = delete;
    ChangeJournal &operator=(const ChangeJournal &) = delete;

    // Records and posts "many" for a write the notes cannot follow (the file replaced by a
    // restore), so every process reads the library again.
    void recordMany();
    // Looks for other processes' commits now (the timer does it every kPollMs).
    void catchUp();

    std::vector<std::pair<std::string, std::vector<std::string>>> watchedColumns() const override;
    void beforeCommit(const CommitNotes &notes) override;
    void afterCommit() override;
    void afterRollback() override;

private:
    LibraryChanges build(const CommitNotes &notes);
    void append(const LibraryChanges &changes);
    void post(const LibraryChanges &changes) const;
    void watch();

    Database &m_db;
    const std::string m_libraryId;
    const std::string m_origin; // this journal's own commits, which it posted already
    std::optional<LibraryChanges> m_pending;

    std::mutex m_seenMutex;
    int64_t m_seen = 0; // the newest journal entry posted
    std::optional<int64_t> m_dataVersion;

    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_watcher;
};

// The set a change set says when it cannot name what changed.
LibraryChanges manyChanges();

} // namespace qe
