// Fills a library with synthetic assets (names, sizes, times a minute apart, dimensions, titles,
// some ratings), 50 folders (ten roots with children) holding every asset once, and 200 tags each
// on every 67th asset. Shared by the benchmarks that need a large library.
#pragma once

#include "store/library.h"

//
// Made realistic, the library is closer to one a user keeps: one asset in five carries no
// tag, every asset has a five-colour palette, modified times lie scattered over five years
// before the import, and one asset in ten is referenced (outside the library) where the
// rest are managed.
struct BuildOptions {
    bool realistic = false;
};

void buildLibrary(qe::Library &lib, int count, const BuildOptions &options = {});
