// Moments inside an asset's media (temporal events with their landmarks), analysis curves
// (signals and their samples) and the tags given to one region or moment (scoped tags).
//
// Every read answers an unknown asset, or one a locked folder hides, as empty or absent; every
// write to such an asset fails "Asset not found: <id>". Updates raise the record's revision.
#pragma once

#include "engine_types_semantic_media.h"
#include "store/library.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

// Events by start, each with its landmarks by sort order, then time.
std::vector<TemporalEventAggregate> listTemporalEventAggregates(Library &lib, const std::string &assetId);
std::optional<TemporalEventAggregate> findTemporalEventAggregate(Library &lib, const std::string &eventId);

// The event and its landmarks in one transaction. Refused for an extent before 0 or ending
// before it starts, and for a blank kind.
TemporalEventAggregate createTemporalEventBundle(Library &lib, const NewTemporalEventBundle &bundle);
TemporalEvent updateTemporalEvent(Library &lib, const TemporalEventUpdate &update);
// False for an unknown id; its landmarks and the scoped tags of both go with it.
bool deleteTemporalEvent(Library &lib, const std::string &eventId);

TemporalLandmark addTemporalLandmark(Library &lib, const NewTemporalLandmark &landmark);
TemporalLandmark updateTemporalLandmark(Library &lib, const TemporalLandmarkUpdate &update);
// False for an unknown id; an event that preferred it prefers none after.
bool deleteTemporalLandmark(Library &lib, const std::string &landmarkId);
TemporalEvent setPreferredSyncLandmark(Library &lib, const std::string &eventId, const std::optional<std::string> &landmarkId);

// Signals in the order they were made.
std::vector<TemporalSignal> listTemporalSignals(Library &lib, const std::string &assetId);
// Samples with startUs <= time <= endUs in time order; past `maxSamples` they are thinned evenly
// over the window, the first and the last kept.
std::vector<TemporalSignalSample> listTemporalSignalSamples(Library &lib, const std::string &signalId, int64_t startUs,
                                                            int64_t endUs, uint32_t maxSamples);
// What analysis writes; nothing in the interface does yet, so tests and benchmarks seed through these.
void insertTemporalSignal(Library &lib, const TemporalSignal &signal);
void insertTemporalSignalSamples(Library &lib, const std::string &signalId, const std::vector<TemporalSignalSample> &samples);

// One assignment per scope and tag: a second of the same pair answers the stored one. The
// scope's record must belong to the assignment's asset and the tag must exist.
ScopedTagAssignment createScopedTagAssignment(Library &lib, const NewScopedTagAssignment &assignment);
bool deleteScopedTagAssignment(Library &lib, const std::string &assignmentId);
std::vector<ScopedTagAssignment> listScopedTagAssignments(Library &lib, const SemanticScopeRef &scope);

} // namespace qe
