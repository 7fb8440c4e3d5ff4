"""gif - small GIF pictures of the demo shop's own, drawn from scratch.

    picture(width, height, background) -> Canvas
    canvas.rect(x, y, w, h, colour); canvas.text(x, y, "TEXT", colour, scale=1)
    canvas.gif() -> bytes (GIF89a)

Colours are (r, g, b) tuples; a picture holds at most 128 of them. The
encoder writes every pixel as its own LZW code and restarts the code table
before it would grow, which keeps the coder trivial at the cost of size (the
demo's pictures are small). Text uses a 3x5 pixel font of capitals, digits
and a few signs.
"""

import struct

_FONT = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011",
    "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111",
    "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010",
    "P": "110101110100100", "Q": "010101101111011", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "U": "101101101101111",
    "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111",
    "1": "010110010010111", "2": "110001010100111", "3": "110001010001110",
    "4": "101101111001001", "5": "111100110001110", "6": "011100111101111",
    "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    " ": "000000000000000", ".": "000000000000010", "!": "010010010000010",
    "?": "110001010000010", "-": "000000111000000", "/": "001001010100100",
    ":": "000010000010000",
}


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.colours = [background]
        self.pixels = bytearray(width * height)

    def _index(self, colour):
        if colour not in self.colours:
            if len(self.colours) == 128:
                raise ValueError("a picture holds at most 128 colours")
            self.colours.append(colour)
        return self.colours.index(colour)

    def rect(self, x, y, w, h, colour):
        i = self._index(colour)
        for yy in range(max(0, y), min(self.height, y + h)):
            for xx in range(max(0, x), min(self.width, x + w)):
                self.pixels[yy * self.width + xx] = i

    def text(self, x, y, text, colour, scale=1):
        for ch in text.upper():
            glyph = _FONT.get(ch, _FONT["?"])
            for row in range(5):
                for col in range(3):
                    if glyph[row * 3 + col] == "1":
                        self.rect(x + col * scale, y + row * scale, scale, scale, colour)
            x += 4 * scale

    @staticmethod
    def text_width(text, scale=1):
        return max(0, len(text) * 4 - 1) * scale

    def gif(self):
        min_code = 7  # 128-entry colour table; codes start 8 bits wide
        palette = list(self.colours) + [(0, 0, 0)] * (128 - len(self.colours))
        out = bytearray(b"GIF89a")
        out += struct.pack("<HHBBB", self.width, self.height, 0xF0 | (min_code - 1), 0, 0)
        for r, g, b in palette:
            out += bytes((r, g, b))
        out += b"," + struct.pack("<HHHHB", 0, 0, self.width, self.height, 0)
        out.append(min_code)
        clear, end = 1 << min_code, (1 << min_code) + 1
        codes = [clear]
        since_clear = 0
        for p in self.pixels:
            if since_clear == 125:  # the table would soon need 9-bit codes
                codes.append(clear)
                since_clear = 0
            codes.append(p)
            since_clear += 1
        codes.append(end)
        data = bytes(codes)  # every code is exactly 8 bits wide
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out.append(len(block))
            out += block
        out += b"\x00;"
        return bytes(out)


def picture(width, height, background):
    return Canvas(width, height, background)
