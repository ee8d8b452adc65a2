/*
 * Routes palette lookups through one reader shared by the whole process; a later install replaces
 * the earlier one.
 */
#include "core/providers/palette_source.h"

#include "core/providers/provider.h"

namespace {
PaletteSource::Reader &reader()
{
    static PaletteSource::Reader installed;
    return installed;
}
} // namespace

void PaletteSource::install(Reader next) { reader() = std::move(next); }

std::shared_ptr<PaletteSource::Colors> PaletteSource::colorsOf(AppScope &scope, const QString &assetId)
{
    return reader() ? reader()(scope, assetId) : nullptr;
}
