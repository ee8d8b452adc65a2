"""Screen pictures for the desktop test: reading an X window dump, writing PNG, and the few
measurements the test makes on them. Standard library only.

Every measurement works on regions and colour classes (dark, saturated, changed), never on
exact pixel values, so that font rendering and anti-aliasing do not decide a result.
"""

import re
import struct
import zlib


class Image:
    """An RGB picture: 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def clip(self, rect):
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def crop(self, rect):
        x, y, w, h = self.clip(rect)
        rows = []
        for yy in range(y, y + h):
            i = (yy * self.width + x) * 3
            rows.append(self.rgb[i:i + w * 3])
        return Image(w, h, b"".join(rows))

    def save_png(self, path):
        raw = bytearray()
        stride = self.width * 3
        for y in range(self.height):
            raw.append(0)
            raw += self.rgb[y * stride:(y + 1) * stride]

        def chunk(kind, body):
            c = struct.pack(">I", len(body)) + kind + body
            return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", header))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 3)))
            f.write(chunk(b"IEND", b""))


def read_xwd(data):
    """Decodes what `xwd -root` writes for a TrueColor screen of 24-bit colour, stored in 3 or 4
    bytes a pixel (rows may carry padding beyond their pixels)."""
    if len(data) < 100:
        raise ValueError("window dump too short")
    fields = struct.unpack(">25I", data[:100])
    header_size, version, fmt, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    bpp = bits_per_pixel // 8
    if version != 7 or fmt != 2 or bpp not in (3, 4) or bytes_per_line < width * bpp:
        raise ValueError("unsupported window dump: version %d format %d, %d bytes a pixel" % (version, fmt, bpp))
    offset = header_size + ncolors * 12
    pixels = data[offset:offset + bytes_per_line * height]
    if len(pixels) < bytes_per_line * height:
        raise ValueError("window dump truncated")
    masks = (red_mask, green_mask, blue_mask)
    # Each channel is one whole byte of the pixel; find which byte in memory order.
    positions = []
    for m in masks:
        if m not in (0xFF, 0xFF00, 0xFF0000, 0xFF000000):
            raise ValueError("unsupported channel mask %#x" % m)
        significance = {0xFF: 0, 0xFF00: 1, 0xFF0000: 2, 0xFF000000: 3}[m]
        positions.append(significance if byte_order == 0 else bpp - 1 - significance)
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * bpp]
        out = y * width * 3
        for c in range(3):
            rgb[out + c:out + width * 3:3] = row[positions[c]::bpp]
    return Image(width, height, bytes(rgb))


# Colour classes. A class is a table over colours quantised to 5 bits a channel, so a whole row
# is classified at C speed and the tests never compare exact pixel values.

class ColourClass:
    def __init__(self, predicate):
        table = bytearray(32768)
        for r in range(32):
            for g in range(32):
                for b in range(32):
                    if predicate((r * 8 + 4, g * 8 + 4, b * 8 + 4)):
                        table[(r << 10) | (g << 5) | b] = 1
        self.table = bytes(table)

    def row(self, img, y, x0, x1, step=1):
        """0/1 bytes: which pixels of row y from x0 to x1 (every step-th) are of this class."""
        i0, i1 = (y * img.width + x0) * 3, (y * img.width + x1) * 3
        s = 3 * step
        t = self.table
        return bytes(t[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)]
                     for r, g, b in zip(img.rgb[i0:i1:s], img.rgb[i0 + 1:i1:s], img.rgb[i0 + 2:i1:s]))


def luma(p):
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000


def saturation(p):
    hi, lo = max(p), min(p)
    return 0 if hi == 0 else (hi - lo) * 255 // hi


def hue(p):
    """Hue in degrees (0 for greys)."""
    r, g, b = p
    hi, lo = max(p), min(p)
    if hi == lo:
        return 0
    d = hi - lo
    if hi == r:
        h = ((g - b) / d) % 6
    elif hi == g:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    return h * 60


# A strong colour (an accent-filled button), not a grey, a glass tint or anti-aliased text.
SATURATED = ColourClass(lambda p: saturation(p) >= 110 and max(p) >= 90)
DARK = ColourClass(lambda p: luma(p) < 60)
LIGHT = ColourClass(lambda p: luma(p) > 200)
# The violet of the logo tile's gradient.
LOGO = ColourClass(lambda p: 215 <= hue(p) <= 295 and saturation(p) >= 80 and max(p) >= 140)
# The warning orange of the recovery screen's crossed-out folder.
ORANGE = ColourClass(lambda p: 20 <= hue(p) <= 45 and saturation(p) >= 150 and max(p) >= 180)
# The green of a ticked row.
GREEN = ColourClass(lambda p: 90 <= hue(p) <= 150 and saturation(p) >= 90 and max(p) >= 100)
# The accent's blue at full strength (a filled button, an action's text).
ACCENT = ColourClass(lambda p: 185 <= hue(p) <= 215 and saturation(p) >= 150 and max(p) >= 180)
# The accent's blue, also where it only tints a dark surface (a pill button's fill).
ACCENT_TINT = ColourClass(lambda p: 185 <= hue(p) <= 215 and saturation(p) >= 120 and max(p) >= 60)


def fraction(img, rect, cls, step=2):
    x, y, w, h = img.clip(rect)
    hit = n = 0
    for yy in range(y, y + h, step):
        m = cls.row(img, yy, x, x + w, step)
        hit += sum(m)
        n += len(m)
    return hit / n if n else 0.0


def mean_luma(img, rect, step=3):
    x, y, w, h = img.clip(rect)
    total = n = 0
    for yy in range(y, y + h, step):
        i0, i1 = (yy * img.width + x) * 3, (yy * img.width + x + w) * 3
        s = 3 * step
        r, g, b = img.rgb[i0:i1:s], img.rgb[i0 + 1:i1:s], img.rgb[i0 + 2:i1:s]
        total += (sum(r) * 299 + sum(g) * 587 + sum(b) * 114) / 1000
        n += len(r)
    return total / n if n else 0.0


_RUN = re.compile(b"\x01+")


def bands(img, rect, cls, min_run, step=2, gap=0):
    """Horizontal bands of a colour class inside rect: groups of rows (sampled every step) whose
    longest run of the class is at least min_run pixels wide; rows up to gap pixels apart join
    one band (a button's label interrupts its fill). Returns [(x, y, w, h)] boxes."""
    x, y, w, h = img.clip(rect)
    found = []
    current = None
    for yy in range(y, y + h, step):
        mask = cls.row(img, yy, x, x + w, step)
        best = max((m.span() for m in _RUN.finditer(mask)), key=lambda s: s[1] - s[0], default=None)
        if best and (best[1] - best[0]) * step >= min_run:
            left, right = x + best[0] * step, x + best[1] * step
            if current and yy - current[1] <= gap and left < current[3] and right > current[2]:
                current = (current[0], yy + step, min(current[2], left), max(current[3], right))
            else:
                if current:
                    found.append(current)
                current = (yy, yy + step, left, right)
    if current:
        found.append(current)
    return [(l, t, r - l, b - t) for t, b, l, r in found]


def blob(img, rect, cls, step=2, min_row=1):
    """Where a colour class lies inside rect: (bounding box (x, y, w, h) or None, share of the
    box's samples that are of the class). Rows with fewer than min_row samples of the class
    (specks: anti-aliased text edges) are left out."""
    x, y, w, h = img.clip(rect)
    x0 = y0 = 1 << 30
    x1 = y1 = -1
    rows = {}
    for yy in range(y, y + h, step):
        mask = cls.row(img, yy, x, x + w, step)
        first = mask.find(1)
        if first < 0 or mask.count(1) < min_row:
            continue
        last = mask.rfind(1)
        rows[yy] = mask
        x0, x1 = min(x0, x + first * step), max(x1, x + last * step)
        y0, y1 = min(y0, yy), max(y1, yy)
    if x1 < 0:
        return None, 0.0
    hit = n = 0
    i0, i1 = (x0 - x) // step, (x1 - x) // step + 1
    for yy in range(y0, y1 + 1, step):
        mask = rows.get(yy)
        n += i1 - i0
        if mask:
            hit += sum(mask[i0:i1])
    return (x0, y0, x1 - x0 + 1, y1 - y0 + 1), (hit / n if n else 0.0)


def difference(a, b, rect, threshold=48, step=2):
    """How much of rect changed between two pictures of the same screen: (changed fraction,
    bounding box (x, y, w, h) of the changed samples, or None)."""
    x, y, w, h = a.clip(rect)
    changed = n = 0
    x0 = y0 = 1 << 30
    x1 = y1 = -1
    s = 3 * step
    for yy in range(y, y + h, step):
        i0, i1 = (yy * a.width + x) * 3, (yy * a.width + x + w) * 3
        ra, rb = a.rgb[i0:i1], b.rgb[i0:i1]
        diffs = [abs(p - q) + abs(p1 - q1) + abs(p2 - q2) > threshold
                 for p, p1, p2, q, q1, q2 in zip(ra[0::s], ra[1::s], ra[2::s], rb[0::s], rb[1::s], rb[2::s])]
        row_changed = sum(diffs)
        n += len(diffs)
        if row_changed:
            changed += row_changed
            first = diffs.index(True)
            last = len(diffs) - 1 - diffs[::-1].index(True)
            x0, x1 = min(x0, x + first * step), max(x1, x + last * step)
            y0, y1 = min(y0, yy), max(y1, yy)
    box = (x0, y0, x1 - x0 + 1, y1 - y0 + 1) if x1 >= 0 else None
    return (changed / n if n else 0.0), box


def rightmost_run(img, x0, x1, y0, y1, cls, gap=6):
    """The right-most group of columns between x0 and x1 that hold the colour class in rows y0 to
    y1, columns less than gap apart joined (the letters of a word): its box, or None."""
    x0, y0, w, h = img.clip((x0, y0, x1 - x0, y1 - y0))
    masks = {r: cls.row(img, r, x0, x0 + w) for r in range(y0, y0 + h)}
    cols = [i for i in range(w) if any(m[i] for m in masks.values())]
    if not cols:
        return None
    end = start = cols[-1]
    for c in reversed(cols):
        if start - c > gap:
            break
        start = c
    hit = [r for r, m in masks.items() if any(m[start:end + 1])]
    return (x0 + start, hit[0], end - start + 1, hit[-1] - hit[0] + 1)
