// The icon sets' fonts (Material, Font Awesome): loaded once from where their Debian packages
// install them, and the loaded face that draws a glyph. A font that is not installed is logged once; its glyphs then
// draw in whatever font the system falls back to.
#pragma once

#include "features/icons/icon_registry.h"

struct IconFace {
    QString family;     // as the font database knows it
    QString styleName;  // picks one face of a family that has several; empty: the default face
    bool loaded = false;
};

namespace IconFonts {

// Registers every installed icon font with the application; later calls do nothing. Needs the
// application object. Returns how many font files were registered.
int load();

// The face a glyph of the registry draws with. Without its font, the glyph's own family name,
// so a font installed system-wide under that name still serves.
IconFace faceFor(const IconGlyph &glyph);

} // namespace IconFonts
