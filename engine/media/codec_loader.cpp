#include "media/codec_functions.h"

#include "core/failure.h"

#include <dlfcn.h>
#include <mutex>

namespace qe {

namespace {

// The folder of the file this code was linked into: the engine's library, or a test or
// benchmark program that links the engine whole. The codec library is built next to both.
std::filesystem::path ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&codecFunctions), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname).parent_path() : self.parent_path();
}

} // namespace

const CodecFunctions *loadCodecFunctions(const std::filesystem::path &folder, std::string &error)
{
    const std::filesystem::path file = folder / "libbridge_codecs.so";
    // Never searched for by name: only the copy built with this engine is loaded.
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        error = "The picture and video library could not be loaded (" + file.string() + "): " + (why ? why : "unknown error");
        return nullptr;
    }
    using Entry = const CodecFunctions *(*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "quonta_codec_functions"));
    const CodecFunctions *table = entry ? entry() : nullptr;
    if (!table || table->version != CodecFunctions::kVersion) {
        error = "The picture and video library at " + file.string() + " does not belong to this version of the engine";
        dlclose(handle);
        return nullptr;
    }
    return table;
}

const CodecFunctions &codecFunctions()
{
    static std::once_flag once;
    static const CodecFunctions *table = nullptr;
    static std::string error;
    std::call_once(once, [] { table = loadCodecFunctions(ownFolder(), error); });
    if (!table)
        throw Failure(error);
    return *table;
}

} // namespace qe
