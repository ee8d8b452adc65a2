#include "http/api_routes.h"
#include "http/automation_routes.h"
#include "http/batch_routes.h"

#include "core/app_state.h"
#include "store/asset_store.h"
#include "http/desktop_sessions.h"
#include "store/folder_store.h"
#include "store/related_assets.h"
#include "store/relationship_store.h"
#include "import/importer.h"
#include "media/media_probe.h"
#include "media/previews.h"
#include "media/model_preview.h"
#include "core/failure.h"
#include "store/settings_store.h"
#include "store/library_keys.h"
#include "crypto/qrx.h"
#include "import/asset_encryption.h"
#include "core/util.h"
#include "http/mobile_pairing.h"
#include "http/web_import.h"
#include "http/window_registry.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <chrono>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

ApiResponse jsonResponse(int status, const json &body)
{
    ApiResponse r;
    r.status = status;
    r.body = body.dump();
    return r;
}

// What a client shows for a refusal; "error" stays the code callers act on.
const char *refusalMessage(const std::string &code)
{
    static const std::map<std::string, const char *> messages = {
        {"unauthorized", "This request carries no desktop session for the library."},
        {"forbidden", "The desktop session does not belong to this library."},
        {"library_unavailable", "No library is open."},
        {"library_not_open", "The library is not open in the engine any more."},
        {"asset_not_found", "The asset does not exist."},
        {"folder_locked", "The asset is in a locked folder."},
        {"relationship_not_found", "The relationship does not exist."},
        {"target_not_found", "The asset to link does not exist."},
        {"asset_in_trash", "An asset in the Trash cannot be linked."},
        {"same_asset", "An asset cannot be linked to itself."},
        {"relationship_exists", "These assets are already linked this way."},
        {"invalid_request", "The request is not valid."},
        {"not_found", "Not found."},
        {"too_large", "The request is too large."},
        {"upload_not_found", "The uploaded file is not known to this library: it was imported already or never sent."},
        {"upload_failed", "The file could not be received in full."},
        {"internal_error", "The engine could not answer this request."},
    };
    const auto it = messages.find(code);
    return it == messages.end() ? nullptr : it->second;
}

ApiResponse errorResponse(int status, const char *code)
{
    json body{{"error", code}};
    if (const char *message = refusalMessage(code))
        body["message"] = message;
    return jsonResponse(status, body);
}

// 200 with the bytes of `file` (sent with range support).
ApiResponse fileResponse(const fs::path &file, std::string contentType)
{
    ApiResponse r;
    r.status = 200;
    r.contentType = std::move(contentType);
    r.file = file;
    return r;
}

// Every path the API does not serve, and every method it does not take there, gets this.
ApiResponse notFound()
{
    return errorResponse(404, "not_found");
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::optional<std::string> first(const std::multimap<std::string, std::string> &m, const std::string &key)
{
    auto it = m.find(key);
    if (it == m.end())
        return std::nullopt;
    return it->second;
}

// A web page can point a name it controls at 127.0.0.1; the browser then still sends that
// name as Host, so only the loopback names with our port are accepted.
bool hostAllowed(const ApiRequest &req)
{
    const auto host = first(req.headers, "host");
    if (!host)
        return false;
    const std::string h = lower(trim(*host));
    const std::string port = std::to_string(req.serverPort);
    return h == "127.0.0.1:" + port || h == "localhost:" + port;
}

// A browser marks a request a page of another site makes ("Sec-Fetch-Site: cross-site"); one
// without those headers still names the page's origin, which for a page of ours is our own
// address. Origins that are no web page (a browser extension's) pass, as does a request with
// neither header (the application, players).
bool crossSite(const ApiRequest &req)
{
    if (const auto site = first(req.headers, "sec-fetch-site"); site && lower(trim(*site)) == "cross-site")
        return true;
    const auto origin = first(req.headers, "origin");
    if (!origin)
        return false;
    const std::string o = lower(trim(*origin));
    const std::string port = std::to_string(req.serverPort);
    if (o == "http://127.0.0.1:" + port || o == "http://localhost:" + port)
        return false;
    return o == "null" || o.rfind("http://", 0) == 0 || o.rfind("https://", 0) == 0;
}

struct Scope {
    std::shared_ptr<Library> lib;
    std::optional<ApiResponse> refusal;
};

// Library-scoped requests name the open library and carry its desktop session token; players
// that cannot send headers put both in the query of a GET.
Scope authorise(const ApiRequest &req)
{
    const bool queryAllowed = req.method == "GET";
    std::string libraryId = trim(first(req.headers, "x-quonta-library-id").value_or(""));
    std::string token = trim(first(req.headers, "x-quonta-desktop-session").value_or(""));
    if (libraryId.empty() && queryAllowed)
        libraryId = trim(first(req.params, "library_id").value_or(""));
    if (token.empty() && queryAllowed)
        token = trim(first(req.params, "desktop_session").value_or(""));
    if (libraryId.empty() || token.empty())
        return {nullptr, errorResponse(401, "unauthorized")};
    if (!DesktopSessions::instance().check(libraryId, token))
        return {nullptr, errorResponse(403, "forbidden")};
    auto lib = AppState::instance().libraryOrNull();
    if (!lib)
        return {nullptr, errorResponse(503, "library_unavailable")};
    if (lib->id() != libraryId)
        return {nullptr, errorResponse(404, "library_not_open")};
    return {lib, std::nullopt};
}

// ---- GET /api/libraries/resolve

ApiResponse resolveLibrary(const ApiRequest &req)
{
    const std::string raw = first(req.params, "path").value_or("");
    if (raw.empty() || raw.find('\0') != std::string::npos)
        return errorResponse(400, "path_required");
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::absolute(fs::path(raw), ec), ec);
    if (ec)
        return jsonResponse(200, nullptr);
    const std::string normalised = normalisePath(path.string());
    if (auto lib = AppState::instance().libraryOrNull()) {
        const std::string open = normalisePath(fs::weakly_canonical(lib->folder(), ec).string());
        if (!ec && open == normalised)
            return jsonResponse(200, json{{"library_id", lib->id()}, {"desktop_active", true}});
    }
    try {
        if (auto owner = WindowRegistry::instance().ownerOfPath(normalised))
            return jsonResponse(200, json{{"library_id", owner->libraryId}, {"desktop_active", true}});
        // Anyone on this machine may ask: a locked library answers busy at once rather than keep
        // one of the server's few connections waiting for the lock.
        const auto id = readLibraryIdAt(normalised, std::chrono::milliseconds(0));
        if (!id || id->empty())
            return jsonResponse(200, nullptr);
        const bool active = WindowRegistry::instance().ownerOf(*id).has_value();
        return jsonResponse(200, json{{"library_id", *id}, {"desktop_active", active}});
    } catch (const std::exception &) {
        return errorResponse(503, "library_busy");
    }
}

// ---- GET /api/assets/{id}/file and /preview

struct AssetTarget {
    std::optional<Asset> asset;
    std::optional<ApiResponse> refusal;
};

// The asset an id names for the routes that tell a locked folder (403) from no asset (404).
// Why an asset found (or not) under a well-formed id is not answered: absent, or in a locked folder.
std::optional<ApiResponse> refusalOf(Library &lib, const std::string &assetId, bool found)
{
    if (!found)
        return errorResponse(404, "asset_not_found");
    if (!assetVisible(lib, assetId))
        return errorResponse(403, "folder_locked");
    return std::nullopt;
}

AssetTarget findNamedAsset(Library &lib, const std::string &assetId)
{
    if (!isSafeAssetId(assetId))
        return {std::nullopt, notFound()};
    auto asset = findAssetRecord(lib, assetId);
    if (auto refusal = refusalOf(lib, assetId, asset.has_value()))
        return {std::nullopt, std::move(refusal)};
    return {std::move(asset), std::nullopt};
}

// The file and preview routes answer an asset of a locked folder as absent, like the engine's
// calls.
AssetTarget findServableAsset(Library &lib, const std::string &assetId)
{
    AssetTarget target = findNamedAsset(lib, assetId);
    if (target.refusal && target.refusal->status == 403)
        return {std::nullopt, errorResponse(404, "asset_not_found")};
    return target;
}

// Readers of encrypted files, kept while the key that opened them is held, so the stream
// states a range found stay for the next range of the same file.
class OpenReaders {
public:
    static OpenReaders &instance()
    {
        static OpenReaders *readers = [] {
            auto *r = new OpenReaders();
            KeyVault::instance().onChange([r] { r->clear(); });
            return r;
        }();
        return *readers;
    }

    std::shared_ptr<qrx::Reader> open(const std::shared_ptr<const qrx::SecretKey> &key, const fs::path &file)
    {
        std::error_code ec;
        const auto written = fs::last_write_time(file, ec);
        const auto size = fs::file_size(file, ec);
        const std::string name = file.string() + '\x1e' + std::to_string(written.time_since_epoch().count()) + '\x1e' +
                                 std::to_string(size);
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_readers.find(name); it != m_readers.end() && it->second.key == key)
                return it->second.reader;
        }
        auto reader = std::make_shared<qrx::Reader>(key, file);
        std::lock_guard lock(m_mutex);
        if (m_readers.size() >= 32)
            m_readers.clear();
        m_readers[name] = {key, reader};
        return reader;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_readers.clear();
    }

private:
    struct Entry {
        std::shared_ptr<const qrx::SecretKey> key;
        std::shared_ptr<qrx::Reader> reader;
    };
    std::mutex m_mutex;
    std::map<std::string, Entry> m_readers;
};

// An encrypted file is sent decrypted only while the library's key is held: a folder that
// covers it was unlocked with the password in this run.
ApiResponse serveDecrypted(Library &lib, const fs::path &file, const std::string &contentType)
{
    const auto key = KeyVault::instance().key(lib.id());
    if (!key)
        return errorResponse(403, "folder_locked");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !isInside(lib.folder(), file))
        return errorResponse(404, "file_missing");
    ApiResponse r = fileResponse(file, contentType);
    try {
        r.decrypted = OpenReaders::instance().open(key, file);
    } catch (const std::exception &) {
        return errorResponse(422, "encrypted_file_damaged");
    }
    return r;
}

// The asset's own file when it may be sent: a regular file that, for a managed asset, stays
// inside the library once '..' and links are resolved.
std::optional<fs::path> servableAssetFile(Library &lib, const Asset &asset)
{
    fs::path file;
    try {
        file = absoluteAssetPath(lib, asset);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    std::error_code ec;
    if ((asset.isManaged && !isInside(lib.folder(), file)) || !fs::is_regular_file(file, ec))
        return std::nullopt;
    return file;
}

ApiResponse serveFile(Library &lib, const Asset &asset)
{
    const std::optional<fs::path> servable = servableAssetFile(lib, asset);
    if (!servable)
        return errorResponse(404, "file_missing");
    const fs::path &file = *servable;
    const std::string contentType = asset.mimeType.empty() ? "application/octet-stream" : asset.mimeType;
    if (asset.isManaged && qrx::isEncryptedPath(asset.filePath))
        return serveDecrypted(lib, file, contentType);
    return fileResponse(file, contentType);
}

ApiResponse servePreview(Library &lib, const Asset &asset, const ApiRequest &req)
{
    const auto size = parsePreviewSize(first(req.params, "size").value_or("medium"));
    if (!size)
        return errorResponse(400, "invalid_size");
    // An encrypted asset's previews are kept encrypted and never made again in clear.
    if (asset.isManaged && qrx::isEncryptedPath(asset.filePath))
        return serveDecrypted(lib, encryptedPreviewPath(lib.folder(), asset.id, *size), "image/jpeg");
    const fs::path file = previewPath(lib.folder(), asset.id, *size);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        // A sound file has previews only when it carries cover art, which its stored thumbnail says.
        if (!canPreview(asset.mimeType) && !asset.customThumbnailPath && !(mayHavePreview(asset.mimeType) && asset.thumbnailPath))
            return errorResponse(422, "preview_unsupported");
        try {
            rebuildAssetPreviews(lib, asset);
        } catch (const std::exception &) {
            std::error_code missing;
            const bool gone = !fs::exists(absoluteAssetPath(lib, asset), missing);
            return errorResponse(gone ? 404 : 422, gone ? "file_missing" : "preview_failed");
        }
        if (!fs::is_regular_file(file, ec))
            return errorResponse(503, "preview_pending");
    }
    // Like the file route: a preview (or a folder on its way) that is a link out of the library
    // is never followed.
    if (!isInside(lib.folder(), file))
        return errorResponse(404, "file_missing");
    return fileResponse(file, "image/jpeg");
}

// ---- POST /api/security/unlock and /lock

std::optional<json> parseBody(const ApiRequest &req)
{
    try {
        json j = json::parse(req.body);
        if (j.is_object())
            return j;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

ApiResponse unlockFolder(Library &lib, const ApiRequest &req)
{
    const auto body = parseBody(req);
    if (!body || !body->contains("folder_id") || !(*body)["folder_id"].is_string() || !body->contains("password") ||
        !(*body)["password"].is_string())
        return jsonResponse(400, json{{"success", false}, {"error", "invalid_request"}});
    const std::string folderId = (*body)["folder_id"].get<std::string>();
    const std::string password = (*body)["password"].get<std::string>();
    // Check the wait, verify and count as one step, so parallel guesses cannot slip through.
    switch (FolderSessions::instance().tryPassword(lib, folderId, password, true)) {
    case FolderSessions::Attempt::Blocked:
        return jsonResponse(429, json{{"success", false}, {"error", "too_many_attempts"}});
    case FolderSessions::Attempt::Refused:
        return jsonResponse(403, json{{"success", false}, {"error", "not_accepted"}});
    case FolderSessions::Attempt::Accepted:
        break;
    }
    return jsonResponse(200, json{{"success", true}});
}

ApiResponse lockFolder(Library &lib, const ApiRequest &req)
{
    (void)lib;
    const auto body = parseBody(req);
    if (!body || !body->contains("folder_id") || !(*body)["folder_id"].is_string())
        return jsonResponse(400, json{{"success", false}, {"error", "invalid_request"}});
    FolderSessions::instance().lock((*body)["folder_id"].get<std::string>());
    return jsonResponse(200, json{{"success", true}});
}

// ---- GET /api/assets/{id}/relationships/incoming and /outgoing

json optionalJson(const std::optional<std::string> &v) { return v ? json(*v) : json(nullptr); }

// An asset as the API's readers take it: snake_case keys, null for what it does not have.
json assetJson(const Asset &a)
{
    json j{{"id", a.id},
           {"filename", a.filename},
           {"file_path", a.filePath},
           {"file_size", a.fileSize},
           {"mime_type", a.mimeType},
           {"file_hash", a.fileHash},
           {"imported_at", a.importedAt},
           {"modified_at", a.modifiedAt},
           {"description", optionalJson(a.description)},
           {"reaction", optionalJson(a.reaction)},
           {"rating", a.rating ? json(int(*a.rating)) : json(nullptr)},
           {"thumbnail_path", optionalJson(a.thumbnailPath)},
           {"width", a.width ? json(*a.width) : json(nullptr)},
           {"height", a.height ? json(*a.height) : json(nullptr)},
           {"duration", a.duration ? json(*a.duration) : json(nullptr)},
           {"is_animated", a.isAnimated},
           {"is_managed", a.isManaged},
           {"is_missing", a.isMissing},
           {"title", optionalJson(a.title)},
           {"notes", optionalJson(a.notes)},
           {"ai_prompt", optionalJson(a.aiPrompt)},
           {"negative_prompt", optionalJson(a.negativePrompt)},
           {"links", optionalJson(a.links)},
           {"thumbnail_timestamp", a.thumbnailTimestamp ? json(*a.thumbnailTimestamp) : json(nullptr)},
           {"custom_thumbnail_path", optionalJson(a.customThumbnailPath)},
           {"tag_count", a.tagCount ? json(*a.tagCount) : json(nullptr)},
           {"deleted_at", optionalJson(a.deletedAt)}};
    return j;
}

// The asset a relationship route names: 404 when it is not there, 403 inside a locked folder.
// The answers of findNamedAsset without reading the asset's whole record (its tags, folders and
// colours), which the link routes never use: that read cost a hide by PATCH as much as its write.
std::optional<ApiResponse> refuseRelationshipAsset(Library &lib, const std::string &assetId)
{
    if (!isSafeAssetId(assetId))
        return notFound();
    return refusalOf(lib, assetId, assetExists(lib, assetId));
}

// One link as the relationship lists give it: the link's fields and its far end.
json relationshipEntryJson(const RelationshipEnd &end)
{
    const StoredRelationship &r = end.relationship;
    return json{{"relationship",
                 {{"id", r.id},
                  {"source_asset_id", r.sourceAssetId},
                  {"target_asset_id", r.targetAssetId},
                  {"relationship_type", r.relationshipType},
                  {"role", optionalJson(r.role)},
                  {"is_primary", r.isPrimary},
                  {"show_target_in_grid", r.showTargetInGrid},
                  {"sort_order", r.sortOrder}}},
                {"asset", assetJson(end.asset)}};
}

ApiResponse serveRelationships(Library &lib, const std::string &assetId, bool incoming)
{
    if (auto refusal = refuseRelationshipAsset(lib, assetId))
        return *refusal;
    json list = json::array();
    for (const RelationshipEnd &end : relationshipsOf(lib, assetId, incoming))
        list.push_back(relationshipEntryJson(end));
    return jsonResponse(200, list);
}

// ---- GET /api/assets/{id} and /children

ApiResponse serveAsset(Library &lib, const std::string &assetId)
{
    AssetTarget target = findNamedAsset(lib, assetId);
    return target.refusal ? *target.refusal : jsonResponse(200, assetJson(*target.asset));
}

// The asset's "child" links with their far ends; a far end in the Trash is left out like one in
// a locked folder (which relationshipsOf already leaves out).
ApiResponse serveChildren(Library &lib, const std::string &assetId)
{
    if (AssetTarget target = findNamedAsset(lib, assetId); target.refusal)
        return *target.refusal;
    json list = json::array();
    for (const RelationshipEnd &end : relationshipsOf(lib, assetId, false)) {
        if (end.relationship.relationshipType != "child" || end.asset.deletedAt)
            continue;
        list.push_back(relationshipEntryJson(end));
    }
    return jsonResponse(200, list);
}

// ---- GET /api/assets/{id}/preview-model

ApiResponse unsupportedModel(const std::string &why)
{
    return jsonResponse(415, json{{"message", "This model cannot be shown: " + why}});
}

ApiResponse glbBody(std::string glb)
{
    ApiResponse r;
    r.status = 200;
    r.contentType = "model/gltf-binary";
    r.body = std::move(glb);
    return r;
}

std::string lowerExtension(const std::string &name)
{
    const std::string extension = fs::path(name).extension().string();
    return lower(extension.empty() ? extension : extension.substr(1));
}

// A ".glb" file goes as it is; any other model is converted to binary glTF. The converted copy
// of a plain file is kept under cache/models (written whole under a temporary name, then
// renamed); an encrypted one is converted in memory each time and never written in clear.
ApiResponse servePreviewModel(Library &lib, const Asset &asset)
{
    if (lower(asset.filename).ends_with(".glb"))
        return serveFile(lib, asset);
    const std::optional<fs::path> servable = servableAssetFile(lib, asset);
    if (!servable)
        return errorResponse(404, "file_missing");
    const fs::path &file = *servable;
    std::string why;
    if (asset.isManaged && qrx::isEncryptedPath(asset.filePath)) {
        const auto key = KeyVault::instance().key(lib.id());
        if (!key)
            return errorResponse(403, "folder_locked");
        std::string plain;
        try {
            qrx::decryptFile(*key, file, [&](const unsigned char *data, size_t size) {
                plain.append(reinterpret_cast<const char *>(data), size);
            });
        } catch (const std::exception &) {
            return errorResponse(422, "encrypted_file_damaged");
        }
        auto glb = convertModelToGlb({.file = {}, .bytes = std::move(plain), .extension = lowerExtension(asset.filename)}, why);
        return glb ? glbBody(std::move(*glb)) : unsupportedModel(why);
    }
    const fs::path cached = modelPreviewPath(lib.folder(), asset.id, asset.fileHash);
    std::error_code ec;
    if (!fs::is_regular_file(cached, ec)) {
        auto glb = convertModelToGlb({.file = file, .bytes = std::nullopt, .extension = lowerExtension(asset.filename)}, why);
        if (!glb)
            return unsupportedModel(why);
        fs::create_directories(cached.parent_path(), ec);
        writeFileAtomically(cached, *glb);
    }
    if (!isInside(lib.folder(), cached))
        return errorResponse(404, "file_missing");
    return fileResponse(cached, "model/gltf-binary");
}

// DELETE /api/assets/{source}/relationships/{id}: removes one link that starts from the asset.
ApiResponse unlinkRelationship(Library &lib, const std::string &sourceId, const std::string &relationshipId)
{
    if (auto refusal = refuseRelationshipAsset(lib, sourceId))
        return *refusal;
    if (!deleteRelationship(lib, sourceId, relationshipId))
        return errorResponse(404, "relationship_not_found");
    return jsonResponse(200, json{{"success", true}});
}

// PATCH /api/assets/{source}/relationships/{id} with {"show_target_in_grid": bool}.
ApiResponse updateRelationship(Library &lib, const std::string &sourceId, const std::string &relationshipId, const ApiRequest &req)
{
    if (auto refusal = refuseRelationshipAsset(lib, sourceId))
        return *refusal;
    const auto body = parseBody(req);
    // {"role"} alone gives the link another role; its type and ends never change.
    if (body && body->size() == 1 && body->contains("role")) {
        if (!(*body)["role"].is_string() || (*body)["role"].get<std::string>().empty())
            return errorResponse(400, "invalid_request");
        const std::string role = (*body)["role"].get<std::string>();
        bool found = false;
        const LinkRefusal refusal = setRelationshipRole(lib, sourceId, relationshipId, role, found);
        if (!found)
            return errorResponse(404, "relationship_not_found");
        if (refusal == LinkRefusal::duplicate)
            return errorResponse(409, "relationship_exists");
        return jsonResponse(200, json{{"success", true}, {"role", role}});
    }
    if (!body || body->size() != 1 || !body->contains("show_target_in_grid") || !(*body)["show_target_in_grid"].is_boolean())
        return errorResponse(400, "invalid_request");
    const bool show = (*body)["show_target_in_grid"].get<bool>();
    if (!setRelationshipTargetInGrid(lib, sourceId, relationshipId, show))
        return errorResponse(404, "relationship_not_found");
    return jsonResponse(200, json{{"success", true}, {"show_target_in_grid", show}});
}

// POST /api/assets/{source}/relationships: {"target_asset_id", "relationship_type" ("related" or
// "child"), "role" (not empty), "show_target_in_grid", and "is_primary" (false when absent)};
// stored as sent.
ApiResponse createRelationship(Library &lib, const std::string &sourceId, const ApiRequest &req)
{
    if (!isSafeAssetId(sourceId))
        return notFound();
    const auto body = parseBody(req);
    const auto text = [&](const char *key) { return body->contains(key) && (*body)[key].is_string(); };
    const auto flag = [&](const char *key) { return body->contains(key) && (*body)[key].is_boolean(); };
    if (!body || !text("target_asset_id") || !text("relationship_type") || !text("role") || !flag("show_target_in_grid") ||
        (body->contains("is_primary") && !flag("is_primary")) || body->size() != (body->contains("is_primary") ? 5u : 4u))
        return errorResponse(400, "invalid_request");
    StoredRelationship link;
    link.sourceAssetId = sourceId;
    link.targetAssetId = (*body)["target_asset_id"].get<std::string>();
    link.relationshipType = (*body)["relationship_type"].get<std::string>();
    link.role = (*body)["role"].get<std::string>();
    link.showTargetInGrid = (*body)["show_target_in_grid"].get<bool>();
    link.isPrimary = body->contains("is_primary") && (*body)["is_primary"].get<bool>();
    if ((link.relationshipType != "related" && link.relationshipType != "child") || link.role->empty() ||
        !isSafeAssetId(link.targetAssetId))
        return errorResponse(400, "invalid_request");
    const LinkOutcome outcome = linkVisibleAssets(lib, link);
    switch (outcome.refusal) {
    case LinkRefusal::none:
        return jsonResponse(201, json{{"success", true}, {"relationship_id", outcome.id}});
    case LinkRefusal::sourceMissing:
        return errorResponse(404, "asset_not_found");
    case LinkRefusal::sourceLocked:
        return errorResponse(403, "folder_locked");
    case LinkRefusal::targetMissing:
        return errorResponse(404, "target_not_found");
    case LinkRefusal::trashed:
        return errorResponse(409, "asset_in_trash");
    case LinkRefusal::sameAsset:
        return errorResponse(400, "same_asset");
    case LinkRefusal::duplicate:
        return errorResponse(409, "relationship_exists");
    }
    return errorResponse(500, "internal_error");
}

// GET /api/assets/{id}/related?limit=N: suggestions with their reasons, closest first; at most
// 100, 50 when no limit is given.
ApiResponse serveRelated(Library &lib, const std::string &assetId, const ApiRequest &req)
{
    int limit = 50;
    if (const auto text = first(req.params, "limit")) {
        int value = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (ec == std::errc::result_out_of_range && !text->empty() && text->front() != '-')
            value = 100;
        else if (ec != std::errc() || end != text->data() + text->size() || value < 1)
            return errorResponse(400, "invalid_limit");
        limit = std::min(value, 100);
    }
    if (auto refusal = refuseRelationshipAsset(lib, assetId))
        return *refusal;
    json list = json::array();
    for (const RelatedAsset &r : relatedAssetsOf(lib, assetId, limit))
        list.push_back(json{{"asset", assetJson(r.asset)},
                            {"signals", r.signals},
                            {"score", r.score},
                            {"match_percent", r.matchPercent},
                            {"color_score", r.colorScore}});
    return jsonResponse(200, list);
}

// "/api/assets/<id>/relationships/<rest>" split into the id and the rest: a direction
// ("incoming", "outgoing") or a relationship id.
bool splitRelationshipPath(const std::string &path, std::string &id, std::string &rest)
{
    static const std::string prefix = "/api/assets/";
    static const std::string middle = "/relationships/";
    if (path.rfind(prefix, 0) != 0)
        return false;
    const std::string tail = path.substr(prefix.size());
    const auto at = tail.find(middle);
    if (at == std::string::npos || at == 0 || tail.find('/') != at)
        return false;
    id = tail.substr(0, at);
    rest = tail.substr(at + middle.size());
    return !rest.empty() && rest.find('/') == std::string::npos;
}

// "/api/assets/<id>/<resource>" split into its two parts; "/api/assets/<id>" has no resource.
bool splitAssetPath(const std::string &path, std::string &id, std::string &resource)
{
    static const std::string prefix = "/api/assets/";
    if (path.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = path.substr(prefix.size());
    const auto slash = rest.find('/');
    if (slash == 0 || rest.empty())
        return false;
    if (slash == std::string::npos) {
        id = rest;
        resource.clear();
        return true;
    }
    id = rest.substr(0, slash);
    resource = rest.substr(slash + 1);
    return !resource.empty() && resource.find('/') == std::string::npos;
}

// A tokenless route's answer ends its connection, so whoever asks (anyone on this machine) holds
// no slot past it.
ApiResponse closing(ApiResponse response)
{
    response.closeConnection = true;
    response.headers.emplace_back("Connection", "close");
    return response;
}

ApiResponse route(const ApiRequest &req)
{
    if (req.path == "/api/libraries/resolve")
        return req.method == "GET" ? closing(resolveLibrary(req)) : notFound();

    if (isBatchEditPath(req.path)) {
        if (req.method != "POST")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return serveBatchEdit(*scope.lib, req);
    }

    std::string assetId, resource;
    if (splitRelationshipPath(req.path, assetId, resource)) {
        const bool listing = resource == "incoming" || resource == "outgoing";
        if (listing ? req.method != "GET" : (req.method != "DELETE" && req.method != "PATCH") || !isSafeAssetId(resource))
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        if (listing)
            return serveRelationships(*scope.lib, assetId, resource == "incoming");
        return req.method == "DELETE" ? unlinkRelationship(*scope.lib, assetId, resource)
                                      : updateRelationship(*scope.lib, assetId, resource, req);
    }
    if (splitAssetPath(req.path, assetId, resource) && resource == "relationships") {
        if (req.method != "POST")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return createRelationship(*scope.lib, assetId, req);
    }
    if (splitAssetPath(req.path, assetId, resource)) {
        const bool served = resource.empty() || resource == "file" || resource == "preview" || resource == "children" ||
                            resource == "preview-model" || resource == "related";
        if (req.method != "GET" || !served)
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        if (resource == "related")
            return serveRelated(*scope.lib, assetId, req);
        if (resource.empty())
            return serveAsset(*scope.lib, assetId);
        if (resource == "children")
            return serveChildren(*scope.lib, assetId);
        if (resource == "preview-model") {
            AssetTarget named = findNamedAsset(*scope.lib, assetId);
            return named.refusal ? *named.refusal : servePreviewModel(*scope.lib, *named.asset);
        }
        AssetTarget target = findServableAsset(*scope.lib, assetId);
        if (target.refusal)
            return *target.refusal;
        return resource == "file" ? serveFile(*scope.lib, *target.asset) : servePreview(*scope.lib, *target.asset, req);
    }

    if (req.path == kUploadPath) {
        if (req.method != "POST")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return receiveUpload(scope.lib, req, [&](const UploadPieces &piece) { return req.body.empty() || piece(req.body.data(), req.body.size()); });
    }
    if (req.path == "/api/import" || req.path == "/api/import/finish") {
        if (req.method != "POST")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return req.path == "/api/import" ? startWebImport(scope.lib, req) : finishWebImport(*scope.lib);
    }
    std::string ruleId, endpoint;
    if (splitAutomationPath(req.path, ruleId, endpoint)) {
        if (req.method != "GET")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return serveAutomation(*scope.lib, ruleId, endpoint, req);
    }
    if (req.path == kMobilePortPath)
        return req.method == "GET" ? closing(serveMobilePort()) : notFound();
    if (isPairingAdminPath(req.path)) {
        if (!isPairingAdminRoute(req.method, req.path))
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return servePairingAdmin(scope.lib, req);
    }
    if (req.path == "/api/security/unlock" || req.path == "/api/security/lock") {
        if (req.method != "POST")
            return notFound();
        Scope scope = authorise(req);
        if (scope.refusal)
            return *scope.refusal;
        return req.path == "/api/security/unlock" ? unlockFolder(*scope.lib, req) : lockFolder(*scope.lib, req);
    }
    return notFound();
}

} // namespace

bool isTokenlessRoute(const std::string &path)
{
    return path == "/api/libraries/resolve" || path == kMobilePortPath;
}

ApiResponse serveAssetPreview(Library &lib, const std::string &assetId, const ApiRequest &request)
{
    AssetTarget target = findServableAsset(lib, assetId);
    if (target.refusal)
        return *target.refusal;
    return servePreview(lib, *target.asset, request);
}

void resetUnlockAttempts()
{
    FolderSessions::instance().resetAttempts();
}

std::optional<ApiResponse> refuseBeforeBody(const ApiRequest &head, size_t declaredLength)
{
    if (declaredLength <= kSmallBodyLimit)
        return std::nullopt;
    // Only an authorised import or batch edit may send more, and no more than its limit.
    const bool import = head.path == "/api/import" && declaredLength <= kWebImportMaxBody;
    const bool batch = isBatchEditPath(head.path) && declaredLength <= kBatchEditBodyLimit;
    const bool upload = head.path == kUploadPath && declaredLength <= kUploadMaxBody;
    if (head.method != "POST" || !(import || batch || upload))
        return errorResponse(413, "too_large");
    if (head.headers.count("host") > 1)
        return errorResponse(400, "duplicate_host");
    if (!hostAllowed(head))
        return errorResponse(403, "forbidden_host");
    if (crossSite(head))
        return errorResponse(403, "cross_site");
    Scope scope = authorise(head);
    if (scope.refusal)
        return scope.refusal;
    return std::nullopt;
}

ApiResponse apiRefusal(int status, const char *code)
{
    return errorResponse(status, code);
}

ApiResponse handleUploadRequest(const ApiRequest &head, const UploadBodyReader &read)
{
    ApiResponse response;
    if (head.headers.count("host") > 1)
        response = errorResponse(400, "duplicate_host");
    else if (!hostAllowed(head))
        response = errorResponse(403, "forbidden_host");
    else if (crossSite(head))
        response = errorResponse(403, "cross_site");
    else if (head.method != "POST")
        response = notFound();
    else if (Scope scope = authorise(head); scope.refusal)
        response = *scope.refusal;
    else {
        try {
            response = receiveUpload(scope.lib, head, read);
        } catch (const std::exception &) {
            response = errorResponse(500, "internal_error");
        }
    }
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

ApiResponse handleApiRequest(const ApiRequest &request)
{
    // Two Host headers may be read differently by whatever stands between a page and us.
    if (request.headers.count("host") > 1)
        return errorResponse(400, "duplicate_host");
    if (!hostAllowed(request))
        return errorResponse(403, "forbidden_host");
    if (crossSite(request))
        return errorResponse(403, "cross_site");
    ApiResponse response;
    try {
        response = route(request);
    } catch (const std::exception &) {
        response = errorResponse(500, "internal_error");
    }
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

} // namespace qe
