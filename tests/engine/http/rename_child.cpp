// Renames assets of a library as a second process would, and dies at the step it is given, as a
// killed or crashed engine does: no unwinding, no undo, its locks dropped by the system.
//   engine_rename_child <library folder> <step> <index> <pattern> <asset id>...
//   engine_rename_child <library folder> <step> <index> --one <new name> <asset id>
// Steps: journal, aside, into-place, rows, committed. Exits 0 when the rename ran to its end.
#include "store/asset_edit.h"
#include "store/batch_edit.h"
#include "store/library.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    const std::string stepName = argv[2];
    const size_t index = std::stoul(argv[3]);
    qe::BatchRenameStep step = qe::BatchRenameStep::journalWritten;
    if (stepName == "aside")
        step = qe::BatchRenameStep::movedAside;
    else if (stepName == "into-place")
        step = qe::BatchRenameStep::movedIntoPlace;
    else if (stepName == "rows")
        step = qe::BatchRenameStep::rowsWritten;
    else if (stepName == "committed")
        step = qe::BatchRenameStep::committed;
    else if (stepName != "journal")
        return 2;
    try {
        auto lib = qe::Library::open(argv[1]);
        qe::setBatchRenameStepHookForTests([&](qe::BatchRenameStep reached, size_t at) {
            if (reached == step && at == index)
                ::kill(::getpid(), SIGKILL);
        });
        if (std::string(argv[4]) == "--one") {
            if (argc != 7)
                return 2;
            qe::renameAssetFile(*lib, argv[6], argv[5]);
            return 0;
        }
        qe::BatchRenameRequest request;
        request.mode = qe::BatchRenameMode::pattern;
        request.pattern = argv[4];
        for (int i = 5; i < argc; ++i)
            request.assetIds.push_back(argv[i]);
        qe::applyBatchRename(*lib, request);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
