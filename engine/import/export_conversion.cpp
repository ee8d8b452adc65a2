/*
 * Exports library assets into a folder, copied as they are or converted to another image or video
 * format. A JSON request is read strictly into a Request, which prepare() turns into a plan saying
 * for each asset what would come out or why it is excluded. start() uses up a plan and makes a job
 * from it, which a Runtime worker runs item by item while callers poll, cancel or, once it has
 * finished, retry adding an output to the library. Plans and jobs live in one Exports object
 * behind one mutex. The worker changes its own copy of an item and writes it back under that
 * mutex, so slow work runs unlocked.
 */
#include "import/export_conversion.h"

#include "abi/runtime.h"
#include "core/app_state.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "import/export_files.h"
#include "import/export_folder.h"
#include "import/importer.h"
#include "import/parallel.h"
#include "media/export_image.h"
#include "media/export_video.h"
#include "store/asset_store.h"
#include "store/library_keys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

// Works out one scale factor and applies it to both sides, so the aspect ratio holds apart from
// rounding. The first rule set wins, in the order fit, longest edge, percent. A 4000x3000 source
// with fit 1920x1080 gives min(0.48, 0.36) = 0.36, hence 1440x1080.
std::pair<int, int> exportOutputSize(const ExportResize &rule, int width, int height, bool video)
{
    // An unknown size goes back unchanged; the divisions below need both sides to be at least 1.
    if (width < 1 || height < 1)
        return {width, height};
    double r = 1;
    if (rule.fitWidth > 0 && rule.fitHeight > 0)
        r = std::min(double(rule.fitWidth) / width, double(rule.fitHeight) / height);
    else if (rule.longestEdge > 0)
        r = double(rule.longestEdge) / std::max(width, height);
    else if (rule.scalePercent > 0)
        r = rule.scalePercent / 100.0;
    // Output is not scaled above the source: 800x600 with a longest edge of 1600 gives 2, cut to
    // 1, and stays 800x600.
    r = std::clamp(r, 0.0, 1.0);
    // Rounding may reach 0 on very thin sources: 5000x2 at a longest edge of 1000 has r = 0.2 and
    // a height of 0.4, which is raised to 1.
    int w = std::max(1, int(std::round(width * r)));
    int h = std::max(1, int(std::round(height * r)));
    // Video sides are made even by rounding down, but not below 2: 853 becomes 852 and 1 becomes
    // 2. So an odd-sized video loses a pixel even when no resize rule is set.
    if (video) {
        w = std::max(w, 2) / 2 * 2;
        h = std::max(h, 2) / 2 * 2;
    }
    return {w, h};
}

namespace {

// Counted from Plan::made on the steady clock, so changes to the wall clock don't matter. Old
// plans are removed when prepare() or start() runs, not by a timer.
constexpr auto kPlanLifetime = std::chrono::minutes(30);
// 128 MiB, or 134217728 bytes. Encrypted sources are decrypted whole into memory for inspection
// and conversion, and planItem() excludes larger ones before that happens.
constexpr uint64_t kLargestEncryptedInput = 128ull << 20;

enum class Format { original, jpeg, png, webp, mp4, mov, mkv, webm, avi };
// The keys are the format names a request may use and, apart from "jpeg", also the extensions of
// the files written.
const std::map<std::string, Format> kFormats{{"original", Format::original}, {"jpeg", Format::jpeg}, {"png", Format::png},
                                             {"webp", Format::webp},         {"mp4", Format::mp4},   {"mov", Format::mov},
                                             {"mkv", Format::mkv},           {"webm", Format::webm}, {"avi", Format::avi}};

bool isImageFormat(Format f) { return f == Format::jpeg || f == Format::png || f == Format::webp; }
// Whatever is neither original nor listed in isImageFormat() counts as video, so a new image
// format has to be added there or it takes the video path.
bool isVideoFormat(Format f) { return f != Format::original && !isImageFormat(f); }

// Meant for formats that pass isVideoFormat(); any value without a case of its own comes out as
// mp4.
ExportVideoFormat videoFormatOf(Format f)
{
    switch (f) {
    case Format::mov: return ExportVideoFormat::mov;
    case Format::mkv: return ExportVideoFormat::mkv;
    case Format::webm: return ExportVideoFormat::webm;
    case Format::avi: return ExportVideoFormat::avi;
    default: return ExportVideoFormat::mp4;
    }
}

// The comparison is exact, so the type must already be in lower case, as planItem() makes it.
bool isConvertibleVideoMime(const std::string &mime)
{
    static const std::set<std::string> kTypes{"video/mp4",   "video/quicktime", "video/x-matroska", "video/webm",
                                              "video/x-msvideo", "video/avi",   "video/mpeg",       "video/mp2t",
                                              "video/x-flv", "video/ogg",       "video/x-ms-wmv",   "video/x-ms-asf"};
    return kTypes.count(mime) > 0;
}

// Looks the format up backwards in kFormats. Original would yield the word "original", which is
// why proposedName() deals with that format before calling this.
std::string extensionOf(Format f)
{
    for (const auto &[name, value] : kFormats)
        if (value == f)
            return f == Format::jpeg ? "jpg" : name;
    return {};
}

// The defaults stand for optional members a request leaves out. Format and quality are required by
// readRequest(), so their defaults don't reach a plan.
struct Recipe {
    Format format = Format::original;
    ExportResize resize;
    int quality = 90;
    // Handed to the image encoder only, as is the background; video conversions and plain copies
    // ignore both.
    std::optional<int64_t> targetBytes;
    std::array<int, 3> background{255, 255, 255};
    // Takes effect for image formats only; start() decides this per item through Item::saveState.
    bool saveToLibrary = false;
    std::optional<std::string> folderId;
    // Keyed by asset id. An entry replaces the recipe's whole resize rule for that asset; the two
    // are not merged.
    std::map<std::string, ExportResize> overrides;
};

// ---- the request, read strictly

[[noreturn]] void badRequest(const std::string &what)
{
    // Always throws. The checks below rely on that and go on to read the value without an else
    // branch.
    throw Failure("Invalid export request: " + what, EngineErrorCode::invalidEntry);
}

// The default limit is 1073741824, which fits an int, so the final cast loses nothing. A missing
// member arrives as null and is refused, since null is not an integer.
int positiveInt(const json &v, const std::string &what, int most = 1 << 30)
{
    if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > most)
        badRequest(what + " must be a whole number from 1 to " + std::to_string(most));
    return int(v.get<int64_t>());
}

// Absent and null members keep the defaults of ExportResize. More than one rule may be given;
// exportOutputSize() settles which one counts. It serves both the recipe, where the rules lie
// beside "format" and "quality", and the entries of "resize_overrides".
ExportResize readResize(const json &o, const std::string &what)
{
    if (!o.is_object())
        badRequest(what + " must be an object");
    ExportResize r;
    if (auto it = o.find("fit"); it != o.end() && !it->is_null()) {
        // Both sides of the box are required: [1920, 1080] passes, while a single number or a list
        // of three is refused.
        if (!it->is_array() || it->size() != 2)
            badRequest(what + ".fit must be two numbers");
        r.fitWidth = positiveInt((*it)[0], what + ".fit");
        r.fitHeight = positiveInt((*it)[1], what + ".fit");
    }
    if (auto it = o.find("longest_edge"); it != o.end() && !it->is_null())
        r.longestEdge = positiveInt(*it, what + ".longest_edge");
    // Capped at 100, in line with the rule that exports are not enlarged.
    if (auto it = o.find("scale_percent"); it != o.end() && !it->is_null())
        r.scalePercent = positiveInt(*it, what + ".scale_percent", 100);
    return r;
}

struct Request {
    std::vector<std::string> assetIds;
    fs::path destination;
    Recipe recipe;
};

// Stops at the first fault with a message naming the member. Only the form is checked here;
// whether the assets exist and the destination can be used is settled in Exports::prepare().
// Optional members may be null, which means the same as leaving them out.
Request readRequest(const std::string &text)
{
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception &e) {
        badRequest(std::string("not JSON: ") + e.what());
    }
    // Must come before the value() calls, which throw the JSON library's own type error on
    // anything but an object.
    if (!j.is_object())
        badRequest("not an object");
    Request r;
    // A missing member becomes null and so fails the type check below with the same message as a
    // wrong type. The const reference keeps the returned temporary alive.
    const json &ids = j.value("asset_ids", json());
    if (!ids.is_array() || ids.empty())
        badRequest("asset_ids must be a list of asset ids");
    // Ids must be unique because findItem() and the resize overrides address a job's items by
    // asset id alone.
    std::set<std::string> seen;
    for (const auto &id : ids) {
        if (!id.is_string() || id.get<std::string>().empty())
            badRequest("asset_ids must be texts");
        if (!seen.insert(id.get<std::string>()).second)
            badRequest("asset_ids names " + id.get<std::string>() + " twice");
        r.assetIds.push_back(id.get<std::string>());
    }
    const json &destination = j.value("destination", json());
    if (!destination.is_string())
        badRequest("destination must be a text");
    r.destination = pathFromText(destination.get<std::string>());
    const json &recipe = j.value("recipe", json());
    if (!recipe.is_object())
        badRequest("recipe must be an object");
    const json &format = recipe.value("format", json());
    if (!format.is_string() || !kFormats.count(format.get<std::string>()))
        badRequest("unknown format");
    r.recipe.format = kFormats.at(format.get<std::string>());
    r.recipe.resize = readResize(recipe, "recipe");
    // A missing quality turns into null here and is refused, so it is required for every format,
    // even for original, which does not use it.
    r.recipe.quality = positiveInt(recipe.value("quality", json()), "recipe.quality", 100);
    if (auto it = recipe.find("target_bytes"); it != recipe.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 1)
            badRequest("recipe.target_bytes must be a positive whole number");
        r.recipe.targetBytes = it->get<int64_t>();
    }
    if (auto it = recipe.find("background"); it != recipe.end() && !it->is_null()) {
        if (!it->is_array() || it->size() != 3)
            badRequest("recipe.background must be three numbers");
        for (size_t i = 0; i < 3; ++i) {
            const json &c = (*it)[i];
            if (!c.is_number_integer() || c.get<int64_t>() < 0 || c.get<int64_t>() > 255)
                badRequest("recipe.background must be three numbers from 0 to 255");
            r.recipe.background[i] = int(c.get<int64_t>());
        }
    }
    if (auto it = recipe.find("save_to_library"); it != recipe.end() && !it->is_null()) {
        if (!it->is_boolean())
            badRequest("recipe.save_to_library must be true or false");
        r.recipe.saveToLibrary = it->get<bool>();
    }
    if (auto it = recipe.find("folder_id"); it != recipe.end() && !it->is_null()) {
        if (!it->is_string())
            badRequest("recipe.folder_id must be a text");
        r.recipe.folderId = it->get<std::string>();
    }
    // The ids are not compared with asset_ids. An override for an asset outside the request is
    // read and checked but then not looked up.
    if (auto it = j.find("resize_overrides"); it != j.end() && !it->is_null()) {
        if (!it->is_object())
            badRequest("resize_overrides must be an object");
        for (const auto &[id, rule] : it->items())
            r.recipe.overrides[id] = readResize(rule, "resize_overrides." + id);
    }
    return r;
}

// ---- plans and jobs

struct Item {
    // One type serves plans and jobs: start() copies the plan's items and the job fills in the
    // second half. The id is kept even when the asset was not found, so the reply can still name
    // what was asked for.
    std::string assetId;
    std::string name; // the source's file name; empty for an asset the plan could not see
    // Set once the source is known to exist and to be within the size limit. The plan's reply
    // gives null instead for an excluded item.
    std::string outputName;
    // Unset means the item can be exported. It holds either a short code such as "notConvertible"
    // or the text of the exception that inspecting the file raised.
    std::optional<std::string> exclusion;
    // At first the planned output size. After a conversion runItem() replaces it with the size the
    // encoder reports.
    std::optional<std::pair<int, int>> dimensions;
    int64_t inputBytes = 0;
    bool hasAlpha = false;
    bool encrypted = false;
    // A job's
    std::string state = "pending";
    std::optional<std::string> error;
    std::optional<std::string> outputPath;
    std::optional<int64_t> outputBytes;
    // Unset when no save into the library applies. Otherwise it goes from "not_requested" through
    // "importing" to "saved", "duplicate" or "failed"; the last two can be retried.
    std::optional<std::string> saveState;
    std::optional<std::string> savedAssetId;
    std::optional<std::string> duplicateAssetId;
    std::optional<std::string> saveError;
};

// A checked request waiting to be started. The weak pointer keeps a waiting plan from holding a
// closed library in memory.
struct Plan {
    std::string id;
    std::string libraryId;
    std::weak_ptr<Library> lib;
    std::chrono::steady_clock::time_point made;
    fs::path destination;
    Recipe recipe;
    std::vector<Item> items;
};

// A started plan. Its items go from "pending" through "processing", and "publishing" if saved to
// the library, to "succeeded", "failed", "cancelled" or "interrupted"; excluded ones are
// "unavailable" from the outset. The mutex in Exports guards the fields shared with callers.
struct Job {
    std::string id;
    std::string libraryId;
    std::shared_ptr<Library> lib; // dropped when the job ends
    fs::path destination;
    Recipe recipe;
    std::vector<Item> items;
    std::string stage = "queued";
    bool finished = false;
    std::optional<std::string> error;
    // Share of the current item, from 0 to 1, not of the whole job. It is cleared after each item
    // and when the job ends.
    std::optional<double> processingProgress;
    // These two flags are atomic because the worker reads them between blocks of work without
    // taking the mutex.
    std::atomic<bool> cancelRequested{false};
    // Set when the job's library is no longer the open one. It takes precedence over a
    // cancellation when the end state is named.
    std::atomic<bool> interrupted{false};
    // Number from a running counter, by which dropOldJobs() tells older jobs from newer ones; the
    // ids are random.
    uint64_t order = 0;
    bool stopping() const { return cancelRequested || interrupted; }
};

// An unset size becomes JSON null, a set one a list such as [1440, 1080].
json dimensionsJson(const std::optional<std::pair<int, int>> &d)
{
    return d ? json::array({d->first, d->second}) : json();
}
template<class T> json orNull(const std::optional<T> &v) { return v ? json(*v) : json(); }

// Holds the plans and jobs and runs the jobs. The mutex is not recursive: helpers that say the
// caller holds it must not be called without it, and snapshot() and setProgress() must not be
// called with it.
class Exports {
public:
    static Exports &instance()
    {
        static Exports *exports = new Exports(); // outlives every worker
        return *exports;
    }

    // Inspects the sources without the lock, since reading and decrypting files can take long, and
    // takes it only to store the finished plan. Until then no other thread can see the plan, so
    // filling it needs no lock.
    std::string prepare(const Request &request)
    {
        auto lib = AppState::instance().library();
        checkExportDestination(*lib, request.destination);
        auto plan = std::make_shared<Plan>();
        plan->id = uuidV4();
        plan->libraryId = lib->id();
        plan->lib = lib;
        plan->made = std::chrono::steady_clock::now();
        plan->destination = request.destination;
        plan->recipe = request.recipe;
        for (const auto &id : request.assetIds)
            plan->items.push_back(planItem(*lib, id, request.recipe));
        json items = json::array();
        for (const auto &i : plan->items)
            items.push_back({{"source", {{"name", i.name}, {"asset_id", i.assetId}}},
                             {"exclusion", orNull(i.exclusion)},
                             {"dimensions", dimensionsJson(i.dimensions)},
                             {"input_bytes", i.inputBytes},
                             {"has_alpha", i.hasAlpha},
                             {"output_name", i.exclusion ? json() : json(i.outputName)}});
        const json reply = {{"id", plan->id}, {"items", std::move(items)}};
        std::lock_guard lock(m_mutex);
        dropExpiredPlans();
        m_plans[plan->id] = plan;
        // File names need not be valid UTF-8. The default handler would throw on them; this one
        // puts replacement characters in their place.
        return reply.dump(-1, ' ', false, json::error_handler_t::replace);
    }

    // Checks the plan, turns it into a job and hands that to a worker. It returns the job's first
    // snapshot without waiting for any item, though the worker may already have begun.
    std::string start(const std::string &planId, bool allowExcluded)
    {
        auto lib = AppState::instance().library();
        std::shared_ptr<Job> job;
        {
            // Held from looking the plan up to erasing it, so of two calls with the same plan id
            // only one gets a job and the other is told the plan was not found.
            std::lock_guard lock(m_mutex);
            dropExpiredPlans();
            auto it = m_plans.find(planId);
            // The id alone is not enough: the plan must come from the very Library object that is
            // open now, not from another object with the same id.
            if (it == m_plans.end() || it->second->libraryId != lib->id() || it->second->lib.lock() != lib)
                throw Failure("Export plan not found or expired: " + planId, EngineErrorCode::invalidEntry);
            const Plan &plan = *it->second;
            const bool anyExcluded =
                std::any_of(plan.items.begin(), plan.items.end(), [](const Item &i) { return i.exclusion.has_value(); });
            const bool anyReady =
                std::any_of(plan.items.begin(), plan.items.end(), [](const Item &i) { return !i.exclusion; });
            if (!anyReady)
                throw Failure("None of the plan's items can be exported", EngineErrorCode::invalidEntry);
            // Excluded items need the caller's explicit consent, so that a partial export doesn't
            // pass for a whole one.
            if (anyExcluded && !allowExcluded)
                throw Failure("The plan excludes some items: start it with the excluded items allowed", EngineErrorCode::invalidEntry);
            job = std::make_shared<Job>();
            job->id = uuidV4();
            job->libraryId = plan.libraryId;
            job->lib = lib;
            job->destination = plan.destination;
            job->recipe = plan.recipe;
            job->items = plan.items;
            // "unavailable" keeps run() from picking the item up, as it takes pending ones only,
            // and finishInterrupted() leaves that state alone too.
            for (auto &i : job->items) {
                if (i.exclusion) {
                    i.state = "unavailable";
                    i.error = i.exclusion;
                }
                // A set saveState is what later tells run() to add the output to the library, so
                // videos and plain copies are left without one even if saving was asked for.
                if (job->recipe.saveToLibrary && isImageFormat(job->recipe.format) && !i.exclusion)
                    i.saveState = "not_requested";
            }
            // Comes after the checks, so a refused start leaves the plan usable, and after the
            // copies, because `plan` refers to an object that may be freed by this line.
            m_plans.erase(it); // one job per plan
            dropOldJobs();
            job->order = ++m_jobsMade;
            m_jobs[job->id] = job;
        }
        // Submitted after the lock is released, because run() takes it as well. The captured
        // shared pointer keeps the job alive for the worker even if its map entry goes. If the
        // task is not accepted, the pending items end as "interrupted" and the caller still gets a
        // finished job.
        if (!Runtime::instance().submit([this, job] { run(*job); })) {
            std::lock_guard lock(m_mutex);
            finishInterrupted(*job);
        }
        return snapshot(job->id);
    }

    std::string snapshot(const std::string &jobId)
    {
        std::lock_guard lock(m_mutex);
        return snapshotLocked(findJob(jobId));
    }

    // Only raises a flag, so the reply may still show an item in progress; the worker notices at
    // its next check. A finished job is left as it is.
    std::string cancel(const std::string &jobId)
    {
        std::lock_guard lock(m_mutex);
        Job &job = findJob(jobId);
        if (!job.finished)
            job.cancelRequested = true;
        return snapshotLocked(job);
    }

    // Works in two locked steps with the import between them unlocked, so other jobs can go on and
    // be read meanwhile.
    std::string retrySave(const std::string &jobId, const std::string &assetId, bool allowDuplicate)
    {
        std::shared_ptr<Library> lib = AppState::instance().library();
        std::string output;
        std::optional<std::string> folderId;
        {
            std::lock_guard lock(m_mutex);
            Job &job = findJob(jobId);
            if (job.libraryId != lib->id())
                throw Failure("The export belongs to another library", EngineErrorCode::invalidEntry);
            if (!job.finished)
                throw Failure("The export is still running", EngineErrorCode::invalidEntry);
            Item *item = findItem(job, assetId);
            // Only an output that was written and whose save failed or met a duplicate qualifies.
            if (!item || !item->outputPath || !item->saveState || (*item->saveState != "failed" && *item->saveState != "duplicate"))
                throw Failure("Nothing to add to the library for this asset", EngineErrorCode::invalidEntry);
            // Also claims the item: a second retry arriving during the import finds "importing"
            // and is refused.
            item->saveState = "importing";
            output = *item->outputPath;
            folderId = job.recipe.folderId;
        }
        SaveOutcome outcome = saveToLibrary(lib, output, folderId, allowDuplicate);
        std::lock_guard lock(m_mutex);
        // Found afresh rather than kept from the first step, as dropOldJobs() may have erased the
        // job while the lock was free.
        Job &job = findJob(jobId);
        if (Item *item = findItem(job, assetId))
            applySave(*item, outcome);
        return snapshotLocked(job);
    }

    // The open library changed: plans of the one that closed go, its running jobs stop at their
    // next step. Jobs stay readable (a caller learns how they ended), the oldest finished ones of
    // closed libraries dropped past a few dozen.
    void libraryChanged(const std::shared_ptr<Library> &now)
    {
        const std::string openId = now ? now->id() : std::string();
        std::lock_guard lock(m_mutex);
        // Only plans of the library now open stay; with none open, the others have nothing left to
        // be started against.
        for (auto it = m_plans.begin(); it != m_plans.end();)
            it = it->second->libraryId == openId ? std::next(it) : m_plans.erase(it);
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            Job &job = *it->second;
            if (job.libraryId == openId) {
                ++it;
                continue;
            }
            // Finished jobs get the flag too. For them it marks that their library has closed,
            // which is what makes them eligible in dropOldJobs(); that runs when the next job
            // starts.
            job.interrupted = true;
            ++it;
        }
    }

private:
    // Capturing `this` is fine because the single instance is never destroyed. The registration
    // happens once, on the first use of any export call.
    Exports()
    {
        AppState::instance().onLibraryChanged([this](const std::shared_ptr<Library> &lib) { libraryChanged(lib); });
    }

    // The caller holds m_mutex. Only jobs both finished and flagged by libraryChanged() are
    // counted, so those of a library that stayed open are kept without limit.
    void dropOldJobs()
    {
        constexpr size_t kKeptClosedJobs = 32;
        std::vector<std::pair<uint64_t, std::string>> closed;
        for (const auto &[id, job] : m_jobs)
            if (job->finished && job->interrupted)
                closed.emplace_back(job->order, id);
        std::sort(closed.begin(), closed.end());
        // With 35 closed jobs the indexes 0, 1 and 2 pass the test and the three oldest go. Adding
        // on the left instead of subtracting on the right avoids unsigned wraparound when there
        // are fewer than 32.
        for (size_t n = 0; n + kKeptClosedJobs < closed.size(); ++n)
            m_jobs.erase(closed[n].second);
    }

    // The caller holds m_mutex. Both callers run it before touching the map, so start() cannot
    // find a plan past its lifetime.
    void dropExpiredPlans()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_plans.begin(); it != m_plans.end();)
            it = now - it->second->made > kPlanLifetime ? m_plans.erase(it) : std::next(it);
    }

    // The caller holds m_mutex, and the reference is to be used only while it does.
    Job &findJob(const std::string &id)
    {
        auto it = m_jobs.find(id);
        if (it == m_jobs.end())
            throw Failure("Export not found: " + id, EngineErrorCode::invalidEntry);
        return *it->second;
    }

    // The caller holds the lock. Null means the job has no such asset. The pointer leads into
    // job.items, whose length is fixed once start() has filled it.
    static Item *findItem(Job &job, const std::string &assetId)
    {
        for (auto &i : job.items)
            if (i.assetId == assetId)
                return &i;
        return nullptr;
    }

    // Runs the cheap checks first and opens the file last; the first reason found ends the search.
    // Errors while decrypting or inspecting become the item's exclusion, so one bad file does not
    // fail the whole plan.
    static Item planItem(Library &lib, const std::string &id, const Recipe &recipe)
    {
        Item item;
        item.assetId = id;
        const auto asset = findAssetById(lib, id); // absent, too, when a locked folder holds it
        if (!asset || asset->deletedAt) {
            item.exclusion = "missingSource";
            return item;
        }
        item.name = asset->filename;
        item.inputBytes = asset->fileSize;
        item.encrypted = qrx::isEncryptedPath(asset->filePath);
        const fs::path source = pathFromText(absoluteAssetPath(lib, *asset));
        // With an error code the check does not throw: a source that cannot be looked at counts as
        // missing.
        std::error_code ec;
        if (asset->isMissing || !fs::is_regular_file(source, ec)) {
            item.exclusion = "missingSource";
            return item;
        }
        // Comes before the format is considered, so it holds for plain copies as well.
        if (item.encrypted && uint64_t(asset->fileSize) > kLargestEncryptedInput) {
            item.exclusion = "encrypted_input_size_limit";
            return item;
        }
        std::string mime = asset->mimeType;
        std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const ExportResize rule = recipe.overrides.count(id) ? recipe.overrides.at(id) : recipe.resize;
        item.outputName = safeExportName(proposedName(asset->filename, recipe.format));
        // A copy keeps the size on record and ignores the resize rule. No type check is made, so
        // any kind of file can be exported this way.
        if (recipe.format == Format::original) {
            if (asset->width && asset->height)
                item.dimensions = std::pair{*asset->width, *asset->height};
            return item;
        }
        if (isVideoFormat(recipe.format))
            return planVideoItem(lib, *asset, source, mime, rule, recipe.format, std::move(item));
        if (mime != "image/jpeg" && mime != "image/png" && mime != "image/webp") {
            item.exclusion = "notConvertible";
            return item;
        }
        // The library's own record is asked first, which spares opening the file; facts.animated
        // below repeats the question for the file itself.
        if (asset->isAnimated) {
            item.exclusion = "animatedUnsupported";
            return item;
        }
        ExportImageFacts facts;
        std::string decrypted;
        try {
            if (item.encrypted) {
                const auto key = KeyVault::instance().key(lib.id());
                if (!key) {
                    // Checked when the item runs, once the key is there.
                    if (asset->width && asset->height)
                        item.dimensions = exportOutputSize(rule, *asset->width, *asset->height);
                    // A cautious guess while the file can't be read: JPEG has no alpha channel,
                    // PNG and WebP may have one.
                    item.hasAlpha = mime != "image/jpeg";
                    return item;
                }
                decrypted = decryptedBytes(*key, source);
                // The source is given either as a path or as bytes in memory, with the other left
                // empty.
                facts = inspectExportImage({{}, decrypted});
            } else {
                facts = inspectExportImage({source, {}});
            }
        } catch (const std::exception &e) {
            item.exclusion = e.what();
            return item;
        }
        if (facts.animated) {
            item.exclusion = "animatedUnsupported";
            return item;
        }
        if (!facts.unsupported.empty()) {
            item.exclusion = facts.unsupported;
            return item;
        }
        item.hasAlpha = facts.hasAlpha;
        // Uses the size found in the file, not the one on record.
        item.dimensions = exportOutputSize(rule, facts.width, facts.height);
        return item;
    }

    // The video half of planItem(), which has already filled in the name, the sizes and the output
    // name. The item is moved in and handed back. The MIME type must be in lower case.
    static Item planVideoItem(Library &lib, const Asset &asset, const fs::path &source, const std::string &mime,
                              const ExportResize &rule, Format format, Item item)
    {
        if (!isConvertibleVideoMime(mime)) {
            item.exclusion = "notConvertible";
            return item;
        }
        ExportVideoFacts facts;
        try {
            if (item.encrypted) {
                const auto key = KeyVault::instance().key(lib.id());
                if (!key) {
                    // Checked when the item runs, once the key is there.
                    if (asset.width && asset.height)
                        item.dimensions = exportOutputSize(rule, *asset.width, *asset.height, true);
                    return item;
                }
                const std::string decrypted = decryptedBytes(*key, source);
                // The target container is passed along, so the answer can depend on it and not
                // just on the source.
                facts = inspectExportVideo({{}, decrypted}, videoFormatOf(format));
            } else {
                facts = inspectExportVideo({source, {}}, videoFormatOf(format));
            }
        } catch (const std::exception &e) {
            item.exclusion = e.what();
            return item;
        }
        if (!facts.unsupported.empty()) {
            item.exclusion = facts.unsupported;
            return item;
        }
        // The last argument asks for even sides: 1919x1079 without a rule becomes 1918x1078.
        item.dimensions = exportOutputSize(rule, facts.width, facts.height, true);
        return item;
    }

    // Swaps the last extension only: "trip.old.png" becomes "trip.old.jpg". A name without a dot,
    // or with its only dot in front, is kept whole, so ".cover" becomes ".cover.jpg".
    static std::string proposedName(const std::string &filename, Format format)
    {
        if (format == Format::original)
            return filename;
        const auto dot = filename.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? filename : filename.substr(0, dot);
        return stem + "." + extensionOf(format);
    }

    // Collects the whole plain content in memory, which is why planItem() limits the size of
    // encrypted sources.
    static std::string decryptedBytes(const qrx::SecretKey &key, const fs::path &file)
    {
        std::string out;
        qrx::decryptFile(key, file, [&](const unsigned char *data, size_t size) { out.append(reinterpret_cast<const char *>(data), size); });
        return out;
    }

    // The caller holds m_mutex. Kept apart from snapshot() so that cancel() and retrySave() can
    // answer under the lock they already hold.
    std::string snapshotLocked(const Job &job) const
    {
        json items = json::array();
        for (const auto &i : job.items)
            items.push_back({{"name", i.name},
                             {"state", i.state},
                             {"error", orNull(i.error)},
                             {"dimensions", dimensionsJson(i.dimensions)},
                             {"input_bytes", i.inputBytes},
                             {"output_bytes", orNull(i.outputBytes)},
                             {"output_path", orNull(i.outputPath)},
                             {"asset_id", i.assetId},
                             {"save_state", orNull(i.saveState)},
                             {"saved_asset_id", orNull(i.savedAssetId)},
                             {"duplicate_asset_id", orNull(i.duplicateAssetId)},
                             {"save_error", orNull(i.saveError)}});
        const json reply = {{"id", job.id},
                            {"stage", job.stage},
                            {"finished", job.finished},
                            {"cancel_requested", job.cancelRequested.load()},
                            {"error", orNull(job.error)},
                            {"processing_progress", orNull(job.processingProgress)},
                            {"items", std::move(items)}};
        return reply.dump(-1, ' ', false, json::error_handler_t::replace);
    }

    // The caller holds m_mutex. It closes every job, also one that ran to its end; the loop then
    // finds nothing left to change. With both flags set the items become "interrupted", not
    // "cancelled".
    void finishInterrupted(Job &job)
    {
        for (auto &i : job.items)
            if (i.state == "pending" || i.state == "processing" || i.state == "publishing")
                i.state = job.cancelRequested && !job.interrupted ? "cancelled" : "interrupted";
        job.finished = true;
        job.stage = "finished";
        job.processingProgress.reset();
        // A finished job stays readable for long, so it must not keep its library alive.
        job.lib.reset();
    }

    struct SaveOutcome {
        std::string state; // "saved", "duplicate", "failed"
        // The new asset for "saved", the one already there for "duplicate", otherwise unset.
        std::optional<std::string> assetId;
        std::optional<std::string> error;
    };

    // Imports one written output and sums up what the import reports. Exceptions from the import
    // become a "failed" outcome, so callers need no handling for them.
    static SaveOutcome saveToLibrary(const std::shared_ptr<Library> &lib, const std::string &output,
                                     const std::optional<std::string> &folderId, bool allowDuplicate)
    {
        // Only into the library the export was planned in, and only while it is open.
        if (AppState::instance().libraryOrNull() != lib)
            return {"failed", std::nullopt, std::string("The library the export was made in is no longer open")};
        ImportRequest request;
        request.paths = {output};
        request.folderId = folderId;
        request.mode = ImportMode::managed;
        request.allowDuplicates = allowDuplicate;
        // Stands if the import ends without a word about the file.
        SaveOutcome outcome{"failed", std::nullopt, std::string("The image was not added to the library")};
        // Keeps reports from overlapping while they write the outcome, should they come from
        // several threads.
        std::mutex m;
        try {
            runImport(lib, request, [&](const ImportStreamItem &item) {
                std::lock_guard lock(m);
                if (auto *a = std::get_if<ImportStreamItem_AssetImported>(&item.value))
                    outcome = {"saved", a->asset_id, std::nullopt};
                else if (auto *d = std::get_if<ImportStreamItem_DuplicateDetected>(&item.value))
                    outcome = {"duplicate", d->existing_asset_id, std::nullopt};
                else if (auto *e = std::get_if<ImportStreamItem_ImportError>(&item.value))
                    outcome = {"failed", std::nullopt, e->message};
            });
        } catch (const std::exception &e) {
            // An error raised after the file was reported as saved or duplicate does not change
            // that result.
            if (outcome.state != "saved" && outcome.state != "duplicate")
                outcome = {"failed", std::nullopt, std::string(e.what())};
        }
        return outcome;
    }

    // Rewrites all four fields, so nothing of an earlier try lingers: when a duplicate is retried
    // and saved, duplicateAssetId is cleared and savedAssetId set.
    static void applySave(Item &item, const SaveOutcome &outcome)
    {
        item.saveState = outcome.state;
        item.saveError = outcome.error;
        item.savedAssetId = outcome.state == "saved" ? outcome.assetId : std::nullopt;
        item.duplicateAssetId = outcome.state == "duplicate" ? outcome.assetId : std::nullopt;
    }

    // Called from the worker's callbacks while no lock is held. The clamp matters because the
    // share may be computed against a size on record that differs from the bytes really written.
    void setProgress(Job &job, double share)
    {
        std::lock_guard lock(m_mutex);
        job.processingProgress = std::clamp(share, 0.0, 1.0);
    }

    // Runs the job's items in turn; the work of each on a background thread.
    void run(Job &job)
    {
        for (size_t n = 0; n < job.items.size(); ++n) {
            Item current;
            {
                std::lock_guard lock(m_mutex);
                // Passes over the excluded items, which start() marked "unavailable".
                if (job.items[n].state != "pending")
                    continue;
                // Leaves the remaining items pending; finishInterrupted() below gives them their
                // end state.
                if (job.stopping())
                    break;
                job.items[n].state = "processing";
                job.stage = "processing";
                job.processingProgress = 0.0;
                // The worker goes on with this copy, so snapshots can read job.items while the
                // file is being made.
                current = job.items[n];
            }
            Item done = current;
            try {
                // The call must be over before `done` is read below. An exception fails this item
                // alone and the loop goes on with the next.
                parallelForInBackground(1, [&](size_t) { runItem(job, done); });
            } catch (const std::exception &e) {
                done.state = "failed";
                done.error = e.what();
            }
            if (done.state == "succeeded" && done.saveState && !job.stopping()) {
                {
                    std::lock_guard lock(m_mutex);
                    // Shows the written output while the import runs. `done` itself keeps
                    // "succeeded" and is written back afterwards, so a failed save shows in
                    // saveState only and the export still counts as made.
                    job.items[n] = done;
                    job.items[n].state = "publishing";
                    job.items[n].saveState = "importing";
                    job.stage = "publishing";
                }
                const SaveOutcome outcome = saveToLibrary(job.lib, *done.outputPath, job.recipe.folderId, false);
                applySave(done, outcome);
            } else if (done.saveState && done.state != "succeeded") {
                // Without an output there is nothing to save, so the field goes back to null. An
                // item that succeeded just as the job was stopped keeps "not_requested".
                done.saveState.reset();
            }
            std::lock_guard lock(m_mutex);
            job.items[n] = done;
            job.processingProgress.reset();
        }
        std::lock_guard lock(m_mutex);
        finishInterrupted(job);
    }

    // One item: the output written through a temporary file in the destination, then named.
    void runItem(Job &job, Item &item)
    {
        const std::shared_ptr<Library> &lib = job.lib;
        // Looked up again because the asset may have changed or gone since the plan was made.
        const auto asset = findAssetById(*lib, item.assetId);
        if (!asset) {
            item.state = "failed";
            // An encrypted asset can be out of sight merely because its folder is locked, hence
            // the different reason.
            item.error = item.encrypted ? "encrypted_input_requires_unlock" : "The source asset is no longer available";
            return;
        }
        const fs::path source = pathFromText(absoluteAssetPath(*lib, *asset));
        // Holds the key for as long as this item runs. Further down, a set key also stands for
        // "the source is encrypted".
        std::shared_ptr<const qrx::SecretKey> key;
        if (item.encrypted) {
            key = KeyVault::instance().key(lib->id());
            if (!key) {
                item.state = "failed";
                item.error = "encrypted_input_requires_unlock";
                return;
            }
        }
        auto stopped = [&] { return job.stopping(); };
        auto stoppedState = [&] { return job.interrupted ? "interrupted" : "cancelled"; };
        // The output gets its final name only in publish() at the end, so the early returns below
        // leave no file under that name.
        ExportTemporary out(job.destination);
        if (job.recipe.format == Format::original) {
            bool complete = true;
            if (key) {
                uint64_t written = 0;
                // At least 1, so that an empty file does not lead to a division by zero.
                const uint64_t total = std::max<uint64_t>(1, uint64_t(asset->fileSize));
                // Thrown from the callback to break off the decryption. Its own type keeps a stop
                // from being taken for a failure.
                struct Stop {};
                try {
                    qrx::decryptFile(*key, source, [&](const unsigned char *data, size_t size) {
                        if (stopped())
                            throw Stop{};
                        out.write(data, size);
                        written += size;
                        setProgress(job, double(written) / double(total));
                    });
                } catch (const Stop &) {
                    complete = false;
                }
            } else {
                complete = copyIntoTemporary(source, out, [&](double share) {
                    setProgress(job, share);
                    // Returning false tells the copy to stop.
                    return !stopped();
                });
            }
            // A stop that arrives after the last block still ends the item unpublished.
            if (!complete || stopped()) {
                item.state = stoppedState();
                return;
            }
        } else {
            std::string decrypted;
            if (key)
                decrypted = decryptedBytes(*key, source);
            const ExportImageSource input{key ? fs::path() : source, decrypted};
            // Whether the conversion ended the item (stopped or failed); else it keeps the size made.
            auto ended = [&](const auto &result) {
                // A stop is looked at before the error, so an encoder that was broken off is not
                // reported as failed.
                if (result.cancelled || stopped()) {
                    item.state = stoppedState();
                    return true;
                }
                if (!result.error.empty()) {
                    item.state = "failed";
                    item.error = result.error;
                    return true;
                }
                item.dimensions = std::pair{result.width, result.height};
                return false;
            };
            // Zero by zero when the plan had no size, as for a locked source without dimensions on
            // record.
            const std::pair<int, int> size = item.dimensions.value_or(std::pair{0, 0});
            if (isVideoFormat(job.recipe.format)) {
                ExportVideoEncode encode;
                encode.format = videoFormatOf(job.recipe.format);
                std::tie(encode.width, encode.height) = size;
                encode.quality = job.recipe.quality;
                encode.cancelled = stopped;
                encode.progress = [&](double share) { setProgress(job, share); };
                // The video encoder writes straight into the temporary file through its
                // descriptor, whereas the image encoder returns the bytes, which are written
                // further down.
                if (ended(encodeExportVideo(input, encode, out.fd())))
                    return;
            } else {
                ExportImageEncode encode;
                encode.format = job.recipe.format == Format::jpeg  ? ExportImageFormat::jpeg
                                : job.recipe.format == Format::png ? ExportImageFormat::png
                                                                   : ExportImageFormat::webp;
                std::tie(encode.width, encode.height) = size;
                encode.quality = job.recipe.quality;
                encode.targetBytes = job.recipe.targetBytes;
                encode.background = job.recipe.background;
                encode.cancelled = stopped;
                const ExportImageResult result = encodeExportImage(input, encode);
                if (ended(result))
                    return;
                // The image encoder is given no progress callback, so progress jumps from 0 to 0.9
                // and the rest stands for the writing.
                setProgress(job, 0.9);
                out.write(result.bytes.data(), result.bytes.size());
            }
        }
        const fs::path written = out.publish(item.outputName);
        std::error_code ec;
        // The path comes from publish() and is not put together from the destination and
        // outputName, so it names the file as it was really written.
        item.outputPath = pathToText(written);
        // With the error code a failing size query does not throw, so it cannot turn a published
        // output into a failed item.
        item.outputBytes = int64_t(fs::file_size(written, ec));
        item.state = "succeeded";
    }

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Plan>> m_plans;
    // Shared pointers, because the worker holds one too while the job runs.
    std::map<std::string, std::shared_ptr<Job>> m_jobs;
    uint64_t m_jobsMade = 0;
};

} // namespace

// The request is read in full before anything else, so a malformed one fails without touching the
// library or the stored plans.
std::string prepareExportConversion(const std::string &requestJson)
{
    return Exports::instance().prepare(readRequest(requestJson));
}

std::string startExportConversion(const std::string &planId, bool allowExcluded)
{
    return Exports::instance().start(planId, allowExcluded);
}

// Meant for polling: it changes nothing and also works after the job has finished.
std::string readExportConversion(const std::string &jobId)
{
    return Exports::instance().snapshot(jobId);
}

std::string cancelExportConversion(const std::string &jobId)
{
    return Exports::instance().cancel(jobId);
}

// With allowDuplicate an output that met a duplicate is added all the same; run() itself always
// saves with duplicates disallowed.
std::string retryExportConversionSave(const std::string &jobId, const std::string &assetId, bool allowDuplicate)
{
    return Exports::instance().retrySave(jobId, assetId, allowDuplicate);
}

} // namespace qe
