// Fills a library with synthetic assets (names, sizes, times a minute apart, dimensions, titles,
// some ratings), 50 folders (ten roots with children) holding every asset once, and 200 tags each
// on every 67th asset. Shared by the benchmarks that need a large library.
#pragma once

#include "store/library.h"

void buildLibrary(qe::Library &lib, int count);
