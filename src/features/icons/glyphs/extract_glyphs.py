#!/usr/bin/env python3
"""Writes the SVG glyphs of the registry's Fluent, Line, Ionicons, Iconsax and Simple entries
into a Qt resource file. These sets have no font Debian carries, so their entries are drawn from
the icon sets' own SVG data (installed from npm by scripts/install-deps).

Only the entries the registry lists are written, and a missing one fails the build: a user's
stored icon id must never fall back silently to a blank square.

usage: extract_glyphs.py <icon_registry.cpp> <npm dir> <output dir>
"""
import json
import os
import re
import sys

# Entry maker of the registry -> (resource folder, package folder, how the set spells names).
SETS = {
    "_fl": "fluent",
    "_ln": "line",
    "_io": "ion",
    "_ix": "iconsax",
    "_si": "simple",
}
PACKAGES = {
    "fluent": "iconify-json-fluent-1.2.60",
    "line": "iconify-json-la-1.2.1",
    "ion": "iconify-json-ion-1.2.7",
    "simple": "iconify-json-simple-icons-1.2.106",
    "iconsax": "ng-icons-iconsax-33.2.2",
}
# Names a set spells otherwise than the registry does ("_" already read as "-").
RENAMES = {
    "fluent": {
        "chart-bar": "data-bar-vertical",
        "chart-pie": "data-pie",
        "music": "music-note-2",
        "paint": "paint-brush",
        "design": "design-ideas",
        "puzzle": "puzzle-piece",
    },
    "iconsax": {"profile": "profile-circle"},
    "simple": {"davinci": "davinciresolve"},
}
# The glyph makers whose entries are drawn from SVG; a row of a set drawn from another font
# (the Simple set's one Font Awesome brand) keeps its font.
OWN_GLYPH = {"fluent": "fluent", "line": "line", "ion": "ionicons", "iconsax": "iconsax", "simple": "simple"}

ENTRY = re.compile(r'(_fl|_ln|_io|_ix|_si)\(QStringLiteral\("([^"]+)"\),\s*(\w+)\(')


def registry_entries(source):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    out = []
    for maker, name, glyph in ENTRY.findall(text):
        folder = SETS[maker]
        if glyph == OWN_GLYPH[folder]:
            out.append((folder, name))
    return out


def iconify_svg(data, key):
    """The icon `key` of an Iconify set as a standalone SVG, following aliases."""
    icons, aliases = data["icons"], data.get("aliases", {})
    seen = 0
    while key not in icons and key in aliases and seen < 8:
        key = aliases[key]["parent"]
        seen += 1
    icon = icons.get(key)
    if icon is None:
        return None
    width = icon.get("width", data.get("width", 16))
    height = icon.get("height", data.get("height", 16))
    left = icon.get("left", 0)
    top = icon.get("top", 0)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s %s %s %s" width="%s" height="%s" color="#000">%s</svg>'
            % (left, top, width, height, width, height, icon["body"]))


def iconsax_svgs(package_dir):
    """Every outline icon of the Iconsax package: its export name to its SVG text."""
    path = os.path.join(package_dir, "fesm2022", "ng-icons-iconsax-outline.mjs")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return dict(re.findall(r"const (sax\w+Outline) = `(<svg[^`]*</svg>)`;", text))


def iconsax_key(name):
    return "sax" + "".join(part[:1].upper() + part[1:] for part in name.split("-")) + "Outline"


def main():
    registry, npm_dir, out_dir = sys.argv[1:4]
    entries = registry_entries(registry)
    if not entries:
        sys.exit("extract_glyphs: no entries found in " + registry)
    cache = {}
    missing = []
    files = []
    for folder, name in entries:
        package_dir = os.path.join(npm_dir, PACKAGES[folder])
        if folder not in cache:
            if not os.path.isdir(package_dir):
                sys.exit("extract_glyphs: %s is not installed (run scripts/install-deps)" % package_dir)
            if folder == "iconsax":
                cache[folder] = iconsax_svgs(package_dir)
            else:
                with open(os.path.join(package_dir, "icons.json"), encoding="utf-8") as f:
                    cache[folder] = json.load(f)
        spelled = name.replace("_", "-")
        spelled = RENAMES.get(folder, {}).get(spelled, spelled)
        if folder == "iconsax":
            svg = cache[folder].get(iconsax_key(spelled))
        elif folder == "fluent":
            svg = iconify_svg(cache[folder], spelled + "-24-regular")
        else:
            svg = iconify_svg(cache[folder], spelled)
        if svg is None:
            missing.append("%s:%s (%s)" % (folder, name, spelled))
            continue
        # Iconsax's outline SVGs paint in currentColor too; a fixed colour keeps the mask opaque
        # whatever the SVG renderer takes currentColor to be.
        svg = svg.replace('fill="currentColor"', 'fill="#000"').replace('stroke="currentColor"', 'stroke="#000"')
        rel = "%s/%s.svg" % (folder, name)
        files.append((rel, svg))
    if missing:
        sys.exit("extract_glyphs: the icon data has no glyph for " + ", ".join(missing))
    for rel, svg in files:
        path = os.path.join(out_dir, "icon-glyphs", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Written only when changed, so an unchanged registry rebuilds nothing.
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != svg:
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg)
    qrc = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/quonta">']
    qrc += ['  <file>icon-glyphs/%s</file>' % rel for rel, _ in files]
    qrc += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(out_dir, "icon_glyphs.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(qrc))


if __name__ == "__main__":
    main()
