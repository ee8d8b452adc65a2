/*
 * Works out what a file is and collects its basic facts. Leading bytes decide the MIME type first;
 * the extension steps in when they say nothing, or to tell apart formats that share a container.
 * The MIME type gives the media kind, and the kind decides whether the codec library is asked for
 * more. The preview questions are answered from the same MIME strings, without opening the file.
 */
#include "media/media_probe.h"

#include "media/av_media.h"
#include "core/failure.h"
#include "media/codec_functions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <string_view>

namespace fs = std::filesystem;

namespace qe {

namespace {

std::string lower(std::string s)
{
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 would be in a signed char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Keys are lower case and have no dot, so callers must bring an extension into that form before
// looking it up.
const std::map<std::string, std::string> &extensionTypes()
{
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},     {"jpe", "image/jpeg"},      {"png", "image/png"},
        {"gif", "image/gif"},        {"webp", "image/webp"},     {"tif", "image/tiff"},      {"tiff", "image/tiff"},
        {"bmp", "image/bmp"},        {"heic", "image/heic"},     {"heif", "image/heif"},     {"avif", "image/avif"},
        {"jxl", "image/jxl"},        {"svg", "image/svg+xml"},   {"jp2", "image/jp2"},       {"exr", "image/x-exr"},
        {"mp4", "video/mp4"},        {"m4v", "video/x-m4v"},     {"mov", "video/quicktime"}, {"mkv", "video/x-matroska"},
        {"webm", "video/webm"},      {"avi", "video/x-msvideo"}, {"wmv", "video/x-ms-wmv"},  {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},      {"ts", "video/mp2t"},       {"3gp", "video/3gpp"},      {"ogv", "video/ogg"},
        {"flv", "video/x-flv"},      {"mp3", "audio/mpeg"},      {"wav", "audio/wav"},       {"flac", "audio/flac"},
        {"ogg", "audio/ogg"},        {"oga", "audio/ogg"},       {"opus", "audio/opus"},     {"m4a", "audio/mp4"},
        {"aac", "audio/aac"},        {"aif", "audio/aiff"},      {"aiff", "audio/aiff"},     {"wma", "audio/x-ms-wma"},
        {"pdf", "application/pdf"},  {"txt", "text/plain"},      {"md", "text/markdown"},    {"json", "application/json"},
        {"glb", "model/gltf-binary"}, {"gltf", "model/gltf+json"}, {"obj", "model/obj"},     {"stl", "model/stl"},
        {"zip", "application/zip"},  {"psd", "image/vnd.adobe.photoshop"},
        {"ttf", "font/ttf"},         {"otf", "font/otf"},        {"ttc", "font/collection"}, {"woff", "font/woff"},
        {"woff2", "font/woff2"},     {"html", "text/html"},      {"htm", "text/html"},
    };
    return types;
}

// Extensions a folder walk imports: pictures, moving pictures, sound, documents, fonts and models
// (not text, data, archives or web pages, which a folder holds beside them).
bool walkable(const std::string &ext)
{
    // These have entries in the type table too, so the lookup alone would let them through.
    static const char *const skip[] = {"txt", "md", "json", "zip", "html", "htm"};
    for (const char *s : skip)
        if (ext == s)
            return false;
    return extensionTypes().count(ext) > 0;
}

std::string sniff(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    // The furthest test below ends at byte 36, so 64 bytes suffice; a shorter file is handled
    // through the count actually read.
    std::array<unsigned char, 64> b{};
    in.read(reinterpret_cast<char *>(b.data()), b.size());
    const size_t n = size_t(in.gcount());
    // Magic strings may hold NUL bytes, so their length comes from the literal, not strlen.
    auto at = [&](size_t off, std::string_view magic) {
        return n >= off + magic.size() && std::memcmp(b.data() + off, magic.data(), magic.size()) == 0;
    };
    using namespace std::string_view_literals;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return "image/jpeg";
    if (at(0, "\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (at(0, "GIF87a") || at(0, "GIF89a"))
        return "image/gif";
    // RIFF is a shared wrapper: a four-byte size follows the tag, and the name at offset 8 tells
    // the formats apart.
    if (at(0, "RIFF") && at(8, "WEBP"))
        return "image/webp";
    if (at(0, "RIFF") && at(8, "WAVE"))
        return "audio/wav";
    if (at(0, "RIFF") && at(8, "AVI "))
        return "video/x-msvideo";
    // Without the sv suffix the literal would end at its NUL, and any file starting with "MM"
    // would pass as TIFF.
    if (at(0, "II*") || at(0, "MM\0*"sv))
        return "image/tiff";
    // Two letters are weak evidence, so the file must also have room for the 14-byte header and
    // the smallest 12-byte info header.
    if (at(0, "BM") && n >= 26)
        return "image/bmp";
    if (at(0, "%PDF-"))
        return "application/pdf";
    if (at(0, "fLaC"))
        return "audio/flac";
    // A first Ogg page with one segment has a 27-byte header and a one-byte segment table, so the
    // codec's own signature starts at 28.
    if (at(0, "OggS"))
        return at(28, "\x01vorbis") ? "audio/ogg" : at(28, "OpusHead") ? "audio/opus" : "video/ogg";
    // Without an ID3 tag, eleven set sync bits mark an MPEG audio frame. The layer bits must not
    // be zero, which keeps out ADTS AAC: 0xF1 & 0x06 is 0, so such a file falls back to its
    // extension.
    if (at(0, "ID3") || (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0))
        return "audio/mpeg";
    if (at(0, "\x1a\x45\xdf\xa3"))
        return "video/x-matroska"; // WebM is refined by its extension below
    if (at(4, "ftyp")) {
        // The length is cut to what was read: a 10-byte file gives a two-character brand, which
        // matches none of those below.
        const std::string brand(reinterpret_cast<const char *>(b.data() + 8), std::min<size_t>(4, n > 8 ? n - 8 : 0));
        if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1")
            return "image/heic";
        if (brand == "avif" || brand == "avis")
            return "image/avif";
        if (brand == "qt  ")
            return "video/quicktime";
        if (brand == "M4A " || brand == "M4B ")
            return "audio/mp4";
        // Every other brand counts as MP4 here; detectMimeType may narrow it by extension.
        return "video/mp4";
    }
    if (at(0, "\0\0\0\x0cjP  "sv))
        return "image/jp2";
    if (at(0, "\xff\x0a") || at(0, "\0\0\0\x0cJXL "sv))
        return "image/jxl";
    if (at(0, "8BPS"))
        return "image/vnd.adobe.photoshop";
    if (at(0, "glTF"))
        return "model/gltf-binary";
    // Empty means unrecognised, the same answer as for a file that could not be opened.
    return {};
}

bool vipsLoadable(const std::string &mime)
{
    // PDF is listed although its kind is Document, so it gets previews and a picture probe. BMP
    // and EXR are image types but are not listed.
    static const char *const types[] = {"image/jpeg", "image/png", "image/gif",  "image/webp", "image/tiff",
                                        "image/heic", "image/heif", "image/avif", "image/jxl",  "image/svg+xml",
                                        "image/jp2",  "application/pdf"};
    for (const char *t : types)
        if (mime == t)
            return true;
    return false;
}

} // namespace

std::string sniffMimeType(const fs::path &file)
{
    return sniff(file);
}

std::string mimeTypeForExtension(const std::string &extension)
{
    // "JPG", ".jpg" and "jpg" all find the same entry.
    std::string ext = lower(extension);
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    const auto it = extensionTypes().find(ext);
    return it == extensionTypes().end() ? "application/octet-stream" : it->second;
}

std::string detectMimeType(const fs::path &file)
{
    const std::string byExtension = mimeTypeForExtension(file.extension().string());
    // Content wins over the name: a PNG saved as photo.jpg is reported as image/png.
    const std::string bySniff = sniff(file);
    if (bySniff.empty())
        return byExtension;
    // Container families share magic bytes; the extension tells the members apart.
    if (bySniff == "video/x-matroska" && byExtension == "video/webm")
        return byExtension;
    // An .m4a file with a general brand sniffs as video/mp4 and becomes audio/mp4 here.
    if (bySniff == "video/mp4" && (byExtension == "video/x-m4v" || byExtension == "video/3gpp" || byExtension == "audio/mp4"))
        return byExtension;
    // Ogg streams other than Vorbis and Opus sniff as video, so an audio extension such as .oga
    // corrects them.
    if (bySniff == "video/ogg" && byExtension.rfind("audio/", 0) == 0)
        return byExtension;
    return bySniff;
}

MediaKind kindOfMimeType(const std::string &mime)
{
    // Must come before the prefix test, which would otherwise make it an Image.
    if (mime == "image/vnd.adobe.photoshop")
        return MediaKind::Other;
    if (mime.rfind("image/", 0) == 0)
        return MediaKind::Image;
    if (mime.rfind("video/", 0) == 0)
        return MediaKind::Video;
    if (mime.rfind("audio/", 0) == 0)
        return MediaKind::Audio;
    if (mime == "application/pdf")
        return MediaKind::Document;
    return MediaKind::Other;
}

bool isImportableExtension(const fs::path &file)
{
    std::string ext = lower(file.extension().string());
    // substr(1) would throw on an empty string. A name ending in a bare dot passes this test but
    // finds no table entry.
    if (ext.empty())
        return false;
    return walkable(ext.substr(1));
}

bool canPreview(const std::string &mime)
{
    return vipsLoadable(mime) || kindOfMimeType(mime) == MediaKind::Video;
}

bool mayHavePreview(const std::string &mime)
{
    // Sound may carry a cover picture, which the type alone cannot tell; hence "may".
    return canPreview(mime) || kindOfMimeType(mime) == MediaKind::Audio;
}

bool isVipsLoadable(const std::string &mime)
{
    return vipsLoadable(mime);
}

MediaFacts probeMedia(const fs::path &file)
{
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // The status follows symbolic links, so a dangling link is reported as not found and a link to
    // a regular file is accepted.
    if (ec || !fs::exists(status))
        throw Failure("File not found: " + file.string());
    if (!fs::is_regular_file(status))
        throw Failure("Not a regular file: " + file.string());
    MediaFacts facts;
    facts.fileSize = int64_t(fs::file_size(file, ec));
    if (ec)
        throw systemFailure("Cannot read " + file.string(), ec);
    {
        // Opened just to test access: sniffing treats an unreadable file as unrecognised, and the
        // extension would then hide the problem.
        std::ifstream probe(file, std::ios::binary);
        if (!probe)
            throw Failure("Cannot read " + file.string() + ": permission denied or file unavailable");
    }
    facts.mimeType = detectMimeType(file);
    facts.kind = kindOfMimeType(facts.mimeType);

    if (facts.kind == MediaKind::Image || facts.kind == MediaKind::Document) {
        // Image types outside the list, such as BMP, return with size, type and kind alone.
        if (!vipsLoadable(facts.mimeType))
            return facts;
        codecFunctions().probeImage(file, facts);
        return facts;
    }
    if (facts.kind == MediaKind::Video || facts.kind == MediaKind::Audio) {
        const AvFacts av = probeAv(file);
        // A video container may hold nothing but sound. The kind then becomes Audio, and the three
        // types below change with it; others, such as video/x-matroska, keep their MIME type.
        if (facts.kind == MediaKind::Video && !av.hasVideo) {
            facts.kind = MediaKind::Audio;
            if (facts.mimeType == "video/mp4")
                facts.mimeType = "audio/mp4";
            else if (facts.mimeType == "video/ogg")
                facts.mimeType = "audio/ogg";
            else if (facts.mimeType == "video/webm")
                facts.mimeType = "audio/webm";
        }
        if (facts.kind == MediaKind::Video) {
            facts.width = av.width;
            facts.height = av.height;
        }
        facts.duration = av.duration;
        return facts;
    }
    // Models, fonts, text and archives end here without the codec library being loaded.
    return facts;
}

} // namespace qe
