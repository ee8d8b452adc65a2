/*
 * Decodes batch edit requests strictly, then runs them against the library. serveBatchEdit picks
 * the operation by path; renameRequest or textRequest turns the body into a typed request through
 * the small readers above them, and only a fully decoded request reaches the preview or apply
 * call. The readers report a bad body by throwing Invalid, which serveBatchEdit turns into a 400,
 * so they must be called inside its try block. objectWith has to run first, because the other
 * readers index keys without checking that they exist.
 */
#include "http/batch_routes.h"

#include "core/failure.h"
#include "store/batch_edit.h"

#include <nlohmann/json.hpp>

#include <set>

using nlohmann::json;

namespace qe {

namespace {

ApiResponse reply(int status, const json &body)
{
    ApiResponse r;
    r.status = status;
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw while the answer is being built.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

ApiResponse refused(int status, const char *code, const std::string &message)
{
    return reply(status, json{{"error", code}, {"message", message}});
}

// Carries the text shown to the client. It does not derive from std::exception, so a handler for
// that type would miss it.
struct Invalid {
    std::string message;
};

// The body as an object holding exactly `keys`.
json objectWith(const std::string &body, const std::set<std::string> &keys)
{
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw Invalid{"The request body is not a JSON object."};
    for (const auto &[key, value] : parsed.items())
        if (!keys.count(key))
            throw Invalid{"The request holds an unknown key: " + key};
    // Indexing a const json object with a key it lacks is undefined behaviour, so this check is
    // what permits the plain body[key] lookups in the readers below.
    for (const std::string &key : keys)
        if (!parsed.contains(key))
            throw Invalid{"The request lacks the key " + key};
    return parsed;
}

// The reference points into `body`, so it must not outlive that object; the request builders copy
// it into their own fields.
const std::string &text(const json &body, const char *key)
{
    if (!body[key].is_string())
        throw Invalid{std::string("The key ") + key + " must be a text"};
    return body[key].get_ref<const std::string &>();
}

// Null and "" stay distinct: null gives an empty optional, "" a present empty string. Other types
// are refused by text().
std::optional<std::string> textOrNull(const json &body, const char *key)
{
    if (body[key].is_null())
        return std::nullopt;
    return text(body, key);
}

// Keeps the order and any duplicates as sent, and accepts an empty list; one element that is not a
// string refuses the whole request.
std::vector<std::string> ids(const json &body)
{
    const json &list = body["asset_ids"];
    if (!list.is_array())
        throw Invalid{"The key asset_ids must be a list of texts"};
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const json &id : list) {
        if (!id.is_string())
            throw Invalid{"The key asset_ids must be a list of texts"};
        out.push_back(id.get<std::string>());
    }
    return out;
}

// Matches exactly, including case, so "Title" is not "title". Callers name T explicitly because it
// can't be deduced from the nested braces.
template<class T> T oneOf(const json &body, const char *key, std::initializer_list<std::pair<const char *, T>> choices)
{
    const std::string &value = text(body, key);
    for (const auto &[name, choice] : choices)
        if (value == name)
            return choice;
    throw Invalid{std::string("The key ") + key + " has an unknown value: " + value};
}

BatchRenameRequest renameRequest(const std::string &body)
{
    // All ten keys are required whatever the mode: an "add" request must still send `find`,
    // `replace_with` and `pattern` as texts, even if empty.
    const json b = objectWith(body, {"asset_ids", "mode", "text", "placement", "find", "replace_with", "pattern",
                                     "start_number", "padding", "letter_case"});
    BatchRenameRequest r;
    r.assetIds = ids(b);
    r.mode = oneOf<BatchRenameMode>(b, "mode", {{"add", BatchRenameMode::add}, {"replace", BatchRenameMode::replace},
                                                {"pattern", BatchRenameMode::pattern}});
    r.text = text(b, "text");
    r.before = oneOf<bool>(b, "placement", {{"before", true}, {"after", false}});
    r.find = text(b, "find");
    r.replaceWith = text(b, "replace_with");
    r.pattern = text(b, "pattern");
    // A number written with a fraction, even 1.0, is refused rather than truncated. Negative
    // numbers pass this check.
    if (!b["start_number"].is_number_integer())
        throw Invalid{"The key start_number must be a whole number"};
    r.startNumber = b["start_number"].get<int64_t>();
    // The range is tested on the 64-bit value before narrowing to int, so a huge number can't wrap
    // into 1 to 3.
    if (!b["padding"].is_number_integer() || b["padding"].get<int64_t>() < 1 || b["padding"].get<int64_t>() > 3)
        throw Invalid{"The key padding must be 1, 2 or 3"};
    r.padding = int(b["padding"].get<int64_t>());
    r.letterCase = oneOf<BatchLetterCase>(b, "letter_case", {{"none", BatchLetterCase::none}, {"lower", BatchLetterCase::lower},
                                                             {"upper", BatchLetterCase::upper}, {"title", BatchLetterCase::title}});
    return r;
}

BatchTextRequest textRequest(const std::string &body)
{
    const json b = objectWith(body, {"asset_ids", "field", "operation", "value", "separator", "find"});
    BatchTextRequest r;
    r.assetIds = ids(b);
    r.field = oneOf<BatchTextField>(b, "field", {{"title", BatchTextField::title}, {"description", BatchTextField::description},
                                                 {"notes", BatchTextField::notes}});
    r.operation = oneOf<BatchTextOperation>(b, "operation", {{"append", BatchTextOperation::append},
                                                             {"prepend", BatchTextOperation::prepend},
                                                             {"replace", BatchTextOperation::replace},
                                                             {"replace_text", BatchTextOperation::replaceText},
                                                             {"clear", BatchTextOperation::clear}});
    r.value = textOrNull(b, "value");
    r.separator = text(b, "separator");
    r.find = textOrNull(b, "find");
    // Only "clear" may send a null value. An empty text counts as a value, so replacing with ""
    // passes.
    const bool needsValue = r.operation != BatchTextOperation::clear;
    if (needsValue && !r.value)
        throw Invalid{"The key value must be a text for this operation"};
    // For the other operations `find` may be null or empty, but the key must still be present.
    if (r.operation == BatchTextOperation::replaceText && (!r.find || r.find->empty()))
        throw Invalid{"Enter text to find"};
    return r;
}

json previewJson(const BatchRenamePreview &preview)
{
    json items = json::array();
    for (const BatchRenameItem &item : preview.items)
        items.push_back(json{{"asset_id", item.assetId},
                             {"original_filename", item.originalFilename},
                             {"new_filename", item.newFilename},
                             {"changed", item.changed},
                             {"error", item.error ? json(*item.error) : json(nullptr)}});
    return json{{"items", std::move(items)}, {"has_errors", preview.hasErrors}, {"changed", preview.changed}};
}

} // namespace

bool isBatchEditPath(const std::string &path)
{
    return path == "/api/assets/batch/rename/preview" || path == "/api/assets/batch/rename" || path == "/api/assets/batch/text";
}

ApiResponse serveBatchEdit(Library &lib, const ApiRequest &req)
{
    try {
        // The request is decoded as an argument, so a bad body throws before applyBatchText starts
        // and nothing is changed by it.
        if (req.path == "/api/assets/batch/text")
            return reply(200, json{{"changed", applyBatchText(lib, textRequest(req.body))}});
        // Preview and rename share one decoder, so a body accepted for the preview is also
        // accepted for the rename itself. Any path other than the two compared here ends in a real
        // rename, so callers should check isBatchEditPath first.
        const BatchRenameRequest request = renameRequest(req.body);
        if (req.path == "/api/assets/batch/rename/preview")
            return reply(200, previewJson(previewBatchRename(lib, request)));
        return reply(200, json{{"changed", applyBatchRename(lib, request)}});
    } catch (const Invalid &invalid) {
        // The status tells the client what kind of refusal it is: 400 for a malformed body, 409
        // for a blocked rename, 500 for a Failure. Other exception types pass on to the caller.
        return refused(400, "invalid_request", invalid.message);
    } catch (const BatchRenameBlocked &blocked) {
        return refused(409, "rename_blocked", blocked.what());
    } catch (const Failure &failure) {
        return refused(500, "batch_edit_failed", failure.what());
    }
}

} // namespace qe
