// libvips set-up shared by every image operation of the engine.
#pragma once

#include <memory>
#include <string>

typedef struct _VipsImage VipsImage;

namespace qe {

// Starts libvips once per process, with its operation cache off (the engine never repeats an
// operation), one thread per image operation (the import spreads images over the cores) and
// the loaders that are not meant for untrusted files blocked.
void ensureVips();

// Starts libvips (ensureVips) and lets through the untrusted loaders of exactly the types
// isVipsLoadable names (PDF, SVG, JPEG 2000, JPEG XL): imports need them. Every other loader
// libvips counts as untrusted stays blocked. Every image read of the engine starts here.
void ensureImportVips();

struct VipsImageDeleter {
    void operator()(VipsImage *image) const;
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsImageDeleter>;

// libvips' last error as text, clearing it.
std::string takeVipsError();

} // namespace qe
