"""Baseline JPEG pictures made of flat 8x8 cells.

Every 8x8 block of the picture has one colour, so each block is its DC
coefficient alone: no transform is needed and the standard library suffices.
"""
import struct

# Standard luminance DC table (JPEG annex K.3), used for all components.
_DC_BITS = (0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)
_DC_VALUES = tuple(range(12))
# Flat blocks need only the end-of-block symbol: a one-code AC table.
_AC_BITS = (1,) + (0,) * 15
_AC_VALUES = (0x00,)
_QUANT = 8


def _huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


_DC_CODES = _huffman_codes(_DC_BITS, _DC_VALUES)
_EOB = _huffman_codes(_AC_BITS, _AC_VALUES)[0x00]


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self._acc = 0
        self._count = 0

    def put(self, code, length):
        self._acc = (self._acc << length) | code
        self._count += length
        while self._count >= 8:
            self._count -= 8
            byte = (self._acc >> self._count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0x00)  # byte stuffing
        self._acc &= (1 << self._count) - 1

    def flush(self):
        if self._count:
            pad = 8 - self._count
            self.put((1 << pad) - 1, pad)


def _segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def _ycbcr(rgb):
    r, g, b = rgb
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = -0.168736 * r - 0.331264 * g + 0.5 * b + 128
    cr = 0.5 * r - 0.418688 * g - 0.081312 * b + 128
    return y, cb, cr


def mosaic(cells_wide, cells_high, colour_of):
    """Encodes a picture of cells_wide x cells_high flat 8x8 cells.

    colour_of(x, y) gives the (r, g, b) of the cell in column x, row y.
    """
    header = b"\xff\xd8"
    header += _segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    header += _segment(0xDB, b"\x00" + bytes([_QUANT] * 64))
    header += _segment(0xC0, struct.pack(
        ">BHHB", 8, cells_high * 8, cells_wide * 8, 3)
        + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    header += _segment(0xC4, b"\x00" + bytes(_DC_BITS) + bytes(_DC_VALUES))
    header += _segment(0xC4, b"\x10" + bytes(_AC_BITS) + bytes(_AC_VALUES))
    header += _segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")

    bits = _BitWriter()
    previous = [0, 0, 0]
    for y in range(cells_high):
        for x in range(cells_wide):
            for component, level in enumerate(_ycbcr(colour_of(x, y))):
                # A flat block's DC coefficient is 8 * (level - 128).
                dc = round(8 * (min(max(level, 0), 255) - 128) / _QUANT)
                diff = dc - previous[component]
                previous[component] = dc
                size = abs(diff).bit_length()
                bits.put(*_DC_CODES[size])
                if size:
                    bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
                bits.put(*_EOB)
    bits.flush()
    return header + bytes(bits.out) + b"\xff\xd9"


# 5x7 glyphs for the letters the branch logos use.
_GLYPHS = {
    "Q": ("01110", "10001", "10001", "10001", "10101", "10010", "01101"),
    "U": ("10001", "10001", "10001", "10001", "10001", "10001", "01110"),
    "I": ("01110", "00100", "00100", "00100", "00100", "00100", "01110"),
    "V": ("10001", "10001", "10001", "10001", "10001", "01010", "00100"),
    "E": ("11111", "10000", "10000", "11110", "10000", "10000", "11111"),
    "R": ("11110", "10001", "10001", "11110", "10100", "10010", "10001"),
    "O": ("01110", "10001", "10001", "10001", "10001", "10001", "01110"),
    "1": ("00100", "01100", "00100", "00100", "00100", "00100", "01110"),
    "2": ("01110", "10001", "00001", "00010", "00100", "01000", "11111"),
    "3": ("11110", "00001", "00001", "01110", "00001", "00001", "11110"),
    " ": ("00000",) * 7,
}


def logo(text, ink, band):
    """A branch logo: the text in block letters over a coloured band."""
    width = len(text) * 6 + 3
    height = 12
    paper = (255, 255, 255)

    def colour_of(x, y):
        if y >= height - 2:
            return band
        column, row = x - 2, y - 2
        if 0 <= row < 7 and column >= 0 and column % 6 < 5 \
                and column // 6 < len(text):
            glyph = _GLYPHS[text[column // 6]]
            if glyph[row][column % 6] == "1":
                return ink
        return paper

    return mosaic(width, height, colour_of)


def product_picture(colour, pattern):
    """A 144x144 product picture: a framed swatch of the product's colour."""
    frame = (90, 90, 90)
    paper = (245, 245, 245)
    shade = tuple(max(c - 60, 0) for c in colour)

    def colour_of(x, y):
        if x in (0, 17) or y in (0, 17):
            return frame
        if 3 <= x <= 14 and 3 <= y <= 14:
            if pattern == 1 and (x + y) % 4 == 0:
                return shade
            if pattern == 2 and y % 3 == 0:
                return shade
            return colour
        return paper

    return mosaic(18, 18, colour_of)
