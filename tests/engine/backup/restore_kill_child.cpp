// Opens the library given on the command line and restores one of its recovery points, stopping
// for good in the middle of the copy into the live database so the test can kill it there.
#include "engine_harness.h"

#include "backup/recovery_points.h"
#include "core/app_state.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    harness::installPostBox();
    qe::AppState::instance().setAppDataDir(argv[1]);
    qe::AppState::instance().loadLibrary(argv[2]);
    qe::backup::RestoreSteps steps;
    steps.pagesPerStep = 1;
    steps.afterStep = [] {
        std::puts("copying");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    qe::backup::restoreRecoveryPoint(*qe::AppState::instance().library(), argv[3], steps);
    return 1;
}
