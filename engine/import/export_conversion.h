// Exports that copy or convert assets into a folder on disk, in two steps: a plan (each item
// ready or excluded with its reason), then a job that runs the plan's items in turn in the
// background while the caller reads it again. Requests and replies are JSON texts.
//
// A plan belongs to the library that was open when it was made and expires after 30 minutes. A
// job keeps its state until its library closes; closing the library stops its unfinished jobs
// (the running item "interrupted", its temporary file removed, what was written kept).
#pragma once

#include <string>

namespace qe {

std::string prepareExportConversion(const std::string &requestJson);
std::string startExportConversion(const std::string &planId, bool allowExcluded);
std::string readExportConversion(const std::string &jobId);
std::string cancelExportConversion(const std::string &jobId);
// Adds a converted image the job could not add to the library again; with `allowDuplicate`
// a duplicate is imported anyway.
std::string retryExportConversionSave(const std::string &jobId, const std::string &assetId, bool allowDuplicate);

// The size an output gets from a source of width × height under a rule: never enlarged, each
// side at least 1, and for video even and at least 2.
struct ExportResize {
    int fitWidth = 0, fitHeight = 0; // 0: no box
    int longestEdge = 0;
    int scalePercent = 0;
};
std::pair<int, int> exportOutputSize(const ExportResize &rule, int width, int height, bool video = false);

} // namespace qe
