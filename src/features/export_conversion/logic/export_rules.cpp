/*
 * Writes export requests as JSON, reads the engine's plans and jobs back, and holds the rules for
 * sizes, names, formats and counts. The readers parse a reply to an object, then pull its values
 * through small typed helpers that throw on the first mismatch, so a half-filled snapshot never
 * reaches a caller. The snapshot's counters compare the state texts of its items, which
 * planFromJson chooses itself and jobFromJson takes from the reply as they come.
 */
#include "export_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace ExportConversion {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

namespace {

// One table serves formatName and formatFromName, so a new enum value needs its row here; without
// one formatName gives an empty text.
const QList<QPair<ExportFormat, QString>> &formatNames()
{
    static const QList<QPair<ExportFormat, QString>> names{
        {ExportFormat::original, QStringLiteral("original")}, {ExportFormat::jpeg, QStringLiteral("jpeg")},
        {ExportFormat::png, QStringLiteral("png")},           {ExportFormat::webp, QStringLiteral("webp")},
        {ExportFormat::mp4, QStringLiteral("mp4")},           {ExportFormat::mov, QStringLiteral("mov")},
        {ExportFormat::mkv, QStringLiteral("mkv")},           {ExportFormat::webm, QStringLiteral("webm")},
        {ExportFormat::avi, QStringLiteral("avi")}};
    return names;
}

// A default-constructed ordered_json is null, so an absent value still writes its key, with null.
ordered_json optionalInt(const std::optional<int> &v) { return v ? ordered_json(*v) : ordered_json(); }
ordered_json optionalPair(const std::optional<QPair<int, int>> &v)
{
    return v ? ordered_json::array({v->first, v->second}) : ordered_json();
}

ordered_json resizeJson(const ExportResizeOptions &r)
{
    ordered_json o = ordered_json::object();
    o["fit"] = optionalPair(r.fit);
    o["longest_edge"] = optionalInt(r.longestEdge);
    o["scale_percent"] = optionalInt(r.scalePercent);
    return o;
}

ordered_json recipeJson(const ExportRecipe &r)
{
    // ordered_json keeps insertion order, so the sequence of these assignments is the key order in
    // the text.
    ordered_json o = ordered_json::object();
    o["format"] = formatName(r.format).toStdString();
    o["fit"] = optionalPair(r.fit);
    o["longest_edge"] = optionalInt(r.longestEdge);
    o["scale_percent"] = optionalInt(r.scalePercent);
    o["quality"] = r.quality;
    o["target_bytes"] = r.targetBytes ? ordered_json(*r.targetBytes) : ordered_json();
    o["background"] = ordered_json::array({r.background[0], r.background[1], r.background[2]});
    o["save_to_library"] = r.saveToLibrary;
    o["folder_id"] = r.folderId ? ordered_json(r.folderId->toStdString()) : ordered_json();
    return o;
}

QByteArray dumped(const ordered_json &o)
{
    return QByteArray::fromStdString(o.dump());
}

// ---- strict reading

[[noreturn]] void malformed(const std::string &what)
{
    throw std::runtime_error("Malformed export reply: " + what);
}

// The reference points into `o` and is valid only while `o` lives. A key present with null passes
// here and is turned down by the type check that follows in the caller.
const json &required(const json &o, const char *key)
{
    auto it = o.find(key);
    if (it == o.end())
        malformed(std::string("missing \"") + key + "\"");
    return *it;
}

QString text(const json &v, const char *key)
{
    if (!v.is_string())
        malformed(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(v.get<std::string>());
}

// A missing key and a null both mean no value; a value of another type still throws.
std::optional<QString> optionalText(const json &o, const char *key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    return text(*it, key);
}

bool boolean(const json &v, const char *key)
{
    if (!v.is_boolean())
        malformed(std::string("\"") + key + "\" is not true or false");
    return v.get<bool>();
}

qint64 integer(const json &v, const char *key)
{
    // A number written as 3.0 is parsed as floating point, so it is turned down as well.
    if (!v.is_number_integer())
        malformed(std::string("\"") + key + "\" is not a whole number");
    return v.get<qint64>();
}

std::optional<qint64> optionalInteger(const json &o, const char *key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    return integer(*it, key);
}

std::optional<QPair<int, int>> dimensions(const json &o)
{
    auto it = o.find("dimensions");
    if (it == o.end() || it->is_null())
        return std::nullopt;
    // The array and its size are tested before the elements, because indexing past the end of a
    // const array is undefined.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
        malformed("\"dimensions\" is not two whole numbers");
    return QPair<int, int>((*it)[0].get<int>(), (*it)[1].get<int>());
}

json object(const QByteArray &bytes)
{
    // The last argument turns parse exceptions off: bad text gives a discarded value, which is
    // then reported with the same prefix as the other failures.
    json j = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded())
        malformed("not JSON");
    if (!j.is_object())
        malformed("not an object");
    return j;
}

const json &list(const json &o, const char *key)
{
    const json &v = required(o, key);
    if (!v.is_array())
        malformed(std::string("\"") + key + "\" is not a list");
    return v;
}

} // namespace

QString formatName(ExportFormat format)
{
    for (const auto &[f, name] : formatNames())
        if (f == format)
            return name;
    return {};
}

std::optional<ExportFormat> formatFromName(const QString &name)
{
    for (const auto &[f, n] : formatNames())
        if (n == name)
            return f;
    return std::nullopt;
}

// `original` is neither video nor image, because its kind follows from the source;
// isConvertibleMime treats it apart.
bool isVideo(ExportFormat format)
{
    return format == ExportFormat::mp4 || format == ExportFormat::mov || format == ExportFormat::mkv || format == ExportFormat::webm ||
           format == ExportFormat::avi;
}

bool isImage(ExportFormat format)
{
    return format == ExportFormat::jpeg || format == ExportFormat::png || format == ExportFormat::webp;
}

QByteArray ExportResizeOptions::toJson() const
{
    return dumped(resizeJson(*this));
}

QByteArray ExportRecipe::toJson() const
{
    return dumped(recipeJson(*this));
}

QByteArray prepareRequestJson(const QStringList &assetIds, const QString &destination, const ExportRecipe &recipe)
{
    ordered_json o = ordered_json::object();
    ordered_json ids = ordered_json::array();
    // The ids go out in the given order and duplicates are not removed here; exportToDisk filters
    // them with distinctIds beforehand.
    for (const QString &id : assetIds)
        ids.push_back(id.toStdString());
    o["asset_ids"] = std::move(ids);
    o["destination"] = destination.toStdString();
    o["recipe"] = recipeJson(recipe);
    // Without overrides the key is left out altogether, so an engine that does not know the field
    // meets it only when it is really needed.
    if (!recipe.resizeOverrides.isEmpty()) {
        ordered_json overrides = ordered_json::object();
        for (auto it = recipe.resizeOverrides.begin(); it != recipe.resizeOverrides.end(); ++it)
            overrides[it.key().toStdString()] = resizeJson(it.value());
        o["resize_overrides"] = std::move(overrides);
    }
    return dumped(o);
}

QPair<int, int> outputDimensions(const ExportResizeOptions &rule, int width, int height, bool video)
{
    if (width < 1 || height < 1)
        return {width, height};
    // Only one rule applies: fit wins over longest edge, which wins over percent. Fit takes the
    // smaller ratio so both sides stay inside the box: 4000 x 3000 into 1920 x 1080 gives
    // min(0.48, 0.36) = 0.36, hence 1440 x 1080.
    double r = 1;
    if (rule.fit)
        r = std::min(double(rule.fit->first) / width, double(rule.fit->second) / height);
    else if (rule.longestEdge)
        r = double(*rule.longestEdge) / std::max(width, height);
    else if (rule.scalePercent)
        r = *rule.scalePercent / 100.0;
    // The upper bound stops enlargement: a longest edge of 2000 on an 800 x 600 source gives 2.5,
    // which becomes 1.
    r = std::clamp(r, 0.0, 1.0);
    // std::round rounds half away from zero.
    int w = std::max(1, int(std::round(width * r)));
    // A very flat source can round to nothing: 5000 x 2 with a longest edge of 100 has ratio 0.02,
    // so the height 0.04 rounds to 0 and is raised to 1.
    int h = std::max(1, int(std::round(height * r)));
    if (video) {
        // Integer division drops the odd pixel, so 853 becomes 852. Raising to 2 first keeps a
        // side of 1 from becoming 0.
        w = std::max(w, 2) / 2 * 2;
        h = std::max(h, 2) / 2 * 2;
    }
    return {w, h};
}

bool isConvertibleImageMime(const QString &mime)
{
    static const QStringList types{QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp")};
    // The whole text must match apart from case; a type with parameters appended is not
    // recognised.
    return types.contains(mime.toLower());
}

bool isConvertibleVideoMime(const QString &mime)
{
    static const QStringList types{
        QStringLiteral("video/mp4"),  QStringLiteral("video/quicktime"), QStringLiteral("video/x-matroska"), QStringLiteral("video/webm"),
        QStringLiteral("video/x-msvideo"), QStringLiteral("video/avi"),  QStringLiteral("video/mpeg"),       QStringLiteral("video/mp2t"),
        QStringLiteral("video/x-flv"), QStringLiteral("video/ogg"),      QStringLiteral("video/x-ms-wmv"),   QStringLiteral("video/x-ms-asf")};
    return types.contains(mime.toLower());
}

bool isConvertibleMime(const QString &mime, ExportFormat format)
{
    if (format == ExportFormat::original)
        return isConvertibleImageMime(mime) || isConvertibleVideoMime(mime);
    // `original` has returned above, so a format that is not an image here is a video one.
    return isImage(format) ? isConvertibleImageMime(mime) : isConvertibleVideoMime(mime);
}

bool isConvertibleExportAsset(const Asset &asset, ExportFormat format)
{
    // The animated flag bars images only; a video source passes whatever the flag says. A missing
    // asset is refused for either kind.
    return isConvertibleMime(asset.mimeType, format) && (isConvertibleVideoMime(asset.mimeType) || !asset.isAnimated) && !asset.isMissing;
}

QString proposedExportFilename(const QString &filename, ExportFormat format)
{
    if (format == ExportFormat::original)
        return filename;
    const qsizetype dot = filename.lastIndexOf(u'.');
    // Only the last extension is cut, so "trip.old.png" becomes "trip.old.jpg" for jpeg. A dot at
    // position 0 starts a hidden name, not an extension: ".photo" becomes ".photo.png" for png.
    const QString stem = dot > 0 ? filename.left(dot) : filename;
    return stem + u'.' + (format == ExportFormat::jpeg ? QStringLiteral("jpg") : formatName(format));
}

bool needsUpdatedExportBackend(const QString &error)
{
    // Both parts of a message have to match. An unknown variant `mp4` points to an older engine,
    // while an unknown variant `tiff` does not, since the quoted name must be one of these video
    // formats.
    static const QRegularExpression videoFormat(QStringLiteral("['`](mp4|mov|mkv|webm|avi)['`]"));
    if (error.contains(QLatin1String("unknown variant")) && videoFormat.match(error).hasMatch())
        return true;
    return error.contains(QLatin1String("unknown field")) && error.contains(QLatin1String("resize_overrides"));
}

bool boundedIntegerAccepts(const QString &text, int maximum)
{
    if (text.isEmpty())
        return true;
    // With a maximum of 100, "1000" is refused here by its length and "101" by the range check
    // below. Leading zeros count towards the length, so "007" passes as 7 but "0100" does not.
    if (text.size() > QString::number(maximum).size())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // toInt gives 0 when the digits overflow an int, and the lower bound of 1 refuses that too.
    const int value = text.toInt();
    return value >= 1 && value <= maximum;
}

int ExportSnapshot::completed() const
{
    // Counts by exclusion: a state other than these three open ones is done, including failed,
    // unavailable and texts this code does not know.
    return int(std::count_if(items.begin(), items.end(), [](const ExportEntry &e) {
        return e.state != QLatin1String("pending") && e.state != QLatin1String("processing") && e.state != QLatin1String("publishing");
    }));
}

int ExportSnapshot::succeeded() const
{
    return int(std::count_if(items.begin(), items.end(), [](const ExportEntry &e) { return e.state == QLatin1String("succeeded"); }));
}

int ExportSnapshot::failed() const
{
    // Interrupted and partial items count as failed. Unavailable ones do not, so succeeded and
    // failed need not add up to completed.
    return int(std::count_if(items.begin(), items.end(), [](const ExportEntry &e) {
        return e.state == QLatin1String("failed") || e.state == QLatin1String("interrupted") || e.state == QLatin1String("partial");
    }));
}

int ExportSnapshot::exclusions() const
{
    return int(std::count_if(items.begin(), items.end(), [](const ExportEntry &e) { return e.state == QLatin1String("unavailable"); }));
}

bool ExportSnapshot::hasRetryableSaves() const
{
    return std::any_of(items.begin(), items.end(), [](const ExportEntry &e) {
        return e.saveState == QLatin1String("failed") || e.saveState == QLatin1String("duplicate");
    });
}

bool ExportSnapshot::canStart() const
{
    // At least one item must be left to export; an empty plan compares 0 < 0 and cannot start.
    return !isJob && exclusions() < items.size();
}

double ExportSnapshot::progress() const
{
    if (items.isEmpty())
        return 0;
    const bool running = std::any_of(items.begin(), items.end(), [](const ExportEntry &e) {
        return e.state == QLatin1String("processing") || e.state == QLatin1String("publishing");
    });
    // The job has a single fraction, added once however many items are running. The 0.99 cap keeps
    // a running item from counting as complete, and the finite test is needed because clamp would
    // let a NaN through. With 4 items, 1 completed and a fraction of 0.5, the result is 1.5 / 4 =
    // 0.375.
    const double p = running && std::isfinite(processingProgress) ? std::clamp(processingProgress, 0.0, 0.99) : 0.0;
    return std::clamp((completed() + p) / items.size(), 0.0, 1.0);
}

ExportSnapshot planFromJson(const QByteArray &bytes)
{
    const json o = object(bytes);
    ExportSnapshot s;
    s.id = text(required(o, "id"), "id");
    // The stage is fixed here and not read from the reply.
    s.stage = QStringLiteral("review");
    for (const json &item : list(o, "items")) {
        if (!item.is_object())
            malformed("an item is not an object");
        ExportEntry e;
        const json &source = required(item, "source");
        if (!source.is_object())
            malformed("\"source\" is not an object");
        e.name = text(required(source, "name"), "name");
        e.message = optionalText(item, "exclusion");
        // The presence of a reason alone decides the state, and exclusions() and canStart() build
        // on it.
        e.state = e.message ? QStringLiteral("unavailable") : QStringLiteral("pending");
        e.dimensions = dimensions(item);
        e.inputBytes = integer(required(item, "input_bytes"), "input_bytes");
        // Read for its check alone: a reply without a true or false here is refused, but the value
        // is not kept.
        boolean(required(item, "has_alpha"), "has_alpha");
        s.items.append(e);
    }
    return s;
}

ExportSnapshot jobFromJson(const QByteArray &bytes)
{
    const json o = object(bytes);
    ExportSnapshot s;
    s.isJob = true;
    s.id = text(required(o, "id"), "id");
    s.finished = boolean(required(o, "finished"), "finished");
    s.cancelRequested = boolean(required(o, "cancel_requested"), "cancel_requested");
    s.stage = text(required(o, "stage"), "stage");
    s.error = optionalText(o, "error");
    // Absent or null leaves the progress at 0. Whole numbers are accepted as well as fractions.
    if (auto it = o.find("processing_progress"); it != o.end() && !it->is_null()) {
        if (!it->is_number())
            malformed("\"processing_progress\" is not a number");
        s.processingProgress = it->get<double>();
    }
    for (const json &item : list(o, "items")) {
        if (!item.is_object())
            malformed("an item is not an object");
        ExportEntry e;
        e.name = text(required(item, "name"), "name");
        e.state = text(required(item, "state"), "state");
        e.message = optionalText(item, "error");
        e.dimensions = dimensions(item);
        e.inputBytes = integer(required(item, "input_bytes"), "input_bytes");
        e.outputBytes = optionalInteger(item, "output_bytes");
        e.outputPath = optionalText(item, "output_path");
        e.assetId = optionalText(item, "asset_id");
        // Without a value the entry keeps its default, "not_requested", which hasRetryableSaves
        // does not count.
        if (auto state = optionalText(item, "save_state"))
            e.saveState = *state;
        // These two are only checked to be a text, null or absent; their values are dropped.
        optionalText(item, "saved_asset_id");
        optionalText(item, "duplicate_asset_id");
        e.saveError = optionalText(item, "save_error");
        s.items.append(e);
    }
    return s;
}

std::optional<QString> sizeChangeText(const ExportEntry &entry)
{
    if (!entry.outputBytes || entry.inputBytes <= 0)
        return std::nullopt;
    // From 2000 to 500 bytes gives (0.25 - 1) x 100 = "-75.0%". Growth carries no plus sign: 1000
    // to 1500 gives "50.0%".
    const double change = (double(*entry.outputBytes) / double(entry.inputBytes) - 1) * 100;
    return QString::number(change, 'f', 1) + u'%';
}

} // namespace ExportConversion
