# SPDX-License-Identifier: GPL-3.0-or-later
"""Screenshots as a user sees them: X window dumps read into pixels, kept as
PNG files, and the contrast of text against its background (WCAG 2)."""

import struct
import subprocess
import zlib


class Image:
    """Rows of (r, g, b) pixels."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, 3 per pixel, row by row

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            i = (row * self.width + x) * 3
            rows.append(self.pixels[i:i + width * 3])
        return Image(width, height, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))


def _shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def read_xwd(data):
    """A ZPixmap dump of 24 or 32 bits per pixel, as xwd writes it."""
    header_size, = struct.unpack(">I", data[:4])
    fields = struct.unpack(">25I", data[:100])
    (_, _, pixmap_format, depth, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported window dump: format %d, %d bits" % (pixmap_format, bits_per_pixel))
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"
    shifts = [(_shift(m), m) for m in (red_mask, green_mask, blue_mask)]
    out = bytearray(width * height * 3)
    if step == 4 and order == "<" and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
        # The usual TrueColor layout: blue, green, red, pad in each 4 bytes.
        for y in range(height):
            row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
            line = memoryview(out)[y * width * 3:(y + 1) * width * 3]
            line[0::3], line[1::3], line[2::3] = row[2::4], row[1::4], row[0::4]
        return Image(width, height, bytes(out))
    o = 0
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if step == 4:
            values = struct.unpack(order + "%dI" % width, row)
        else:
            values = [int.from_bytes(row[i:i + 3], "little" if order == "<" else "big")
                      for i in range(0, len(row), 3)]
        for v in values:
            for s, m in shifts:
                out[o] = (v & m) >> s
                o += 1
    return Image(width, height, bytes(out))


def grab(window, display_env):
    """The window as it stands on the screen (the root window when window is 'root')."""
    args = ["xwd", "-silent"] + (["-root"] if window == "root" else ["-id", str(window)])
    data = subprocess.run(args, env=display_env, check=True, capture_output=True, timeout=30).stdout
    return read_xwd(data)


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
