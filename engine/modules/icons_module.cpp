// Custom icon files, kept in <library>/assets/icons.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "import/import_paths.h"
#include "media/media_probe.h"
#include "handlers/icons.h"
#include "core/failure.h"
#include "core/util.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace qe {

namespace {
// Checks a picture file chosen as an icon and copies it into the library under a free name,
// returning the path relative to the library. The extension is tested first and the content
// second: an SVG is text and must have "<svg" within its first 4096 bytes, while other kinds are
// judged by their sniffed type. Nothing is written until both tests pass.
bool looksLikeSvg(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    return head.find("<svg") != std::string::npos;
}
} // namespace

std::string importCustomIconFile(AppState &app, const std::string &imagePath)
{
    auto lib = app.libraryOrNull();
    if (!lib)
        throw Failure("FileSystem not initialized: no library is open", EngineErrorCode::libraryNotReady);
    if (imagePath.empty() || !fs::path(imagePath).is_absolute())
        throw Failure("The icon path must be absolute: " + imagePath);
    std::error_code ec;
    // Links are followed here, so the extension and the icon's name come from the real file, not
    // from the link.
    const fs::path source = fs::canonical(pathFromText(imagePath), ec);
    if (ec || !fs::is_regular_file(source, ec))
        throw Failure("Icon file not found: " + imagePath);
    const std::string ext = safeExtension(source);
    static const char *const accepted[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".apng"};
    if (std::find(std::begin(accepted), std::end(accepted), ext) == std::end(accepted))
        throw Failure("Unsupported icon file type: " + source.filename().string());
    const std::string mime = sniffMimeType(source);
    // The sniffed type need not agree with the extension: a JPEG named "logo.png" passes and keeps
    // its name.
    const bool ok = ext == ".svg" ? looksLikeSvg(source) : (mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" || mime == "image/webp");
    if (!ok)
        throw Failure("The file is not a readable image: " + source.filename().string());

    const fs::path dir = lib->assetsDir() / "icons";
    const std::string stem = safeFileName(displayName(source.stem().string()));
    std::string name = stem + ext;
    // An existing icon is not replaced: if "logo.png" and "logo-2.png" are there, the new one
    // becomes "logo-3.png".
    for (int n = 2; fs::exists(dir / name, ec); ++n)
        name = stem + "-" + std::to_string(n) + ext;
    copyFileDurably(source, dir / name);
    return "assets/icons/" + name;
}

void registerIconsModule(ModuleHandlers<IconsHandlers> &h, AppState &app)
{
    h.importCustomIcon = [&app](std::string imagePath) { return importCustomIconFile(app, imagePath); };
}

} // namespace qe
