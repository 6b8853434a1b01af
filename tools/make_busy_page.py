#!/usr/bin/env python3
"""Generates the busy page res/busy/temp.mht: an MHTML document whose HTML part
shows, centred, one 200x200 animated GIF drawn here (a ring with twelve dots of
which the bright one turns a full circle over twelve frames, a small page in the
middle, and the caption "please wait while processing ....." below).

Standard library only; the GIF89a encoder (LZW, NETSCAPE2.0 looping) is below.

    python3 tools/make_busy_page.py res/busy/temp.mht [--gif wait.gif]

The output is deterministic: running it again gives the same bytes.
"""
import base64
import math
import sys

WIDTH = HEIGHT = 200
FRAMES = 12
DELAY = 10                  # hundredths of a second per frame
TRANSPARENT = 255           # palette index of "unchanged" pixels in frames 2..12
# Frames 2..12 redraw only this rectangle (left, top, width, height).
TURN_RECT = (40, 18, 120, 100)

CENTRE_X, CENTRE_Y = 100.0, 68.0
RING_INNER, RING_OUTER = 40.5, 46.5
DOT_ORBIT, DOT_RADIUS = 28.0, 5.0
SUPERSAMPLE = 4             # 4x4 samples per pixel for the round shapes
LEVELS = 32                 # coverage levels per colour ramp

WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
NAVY = (0x1F, 0x4E, 0x79)
PALE = (0xC9, 0xD3, 0xE0)
ACCENT = (0xE0, 0x7B, 0x24)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# Colours drawn with anti-aliased edges over white: the ring and page (navy),
# the resting dots (pale), the bright dot (accent) and the four dots of its
# fading trail. Each gets a ramp of LEVELS shades from white.
RAMP_COLOURS = [NAVY, PALE, ACCENT] + [mix(ACCENT, PALE, t) for t in (0.3, 0.5, 0.7, 0.85)]
INDEX_WHITE = 0
INDEX_BLACK = 1


def ramp_index(colour_id, coverage):
    """Palette index of colour_id covering a white pixel by coverage 0..1."""
    level = int(coverage * LEVELS + 0.5)
    if level <= 0:
        return INDEX_WHITE
    return 2 + colour_id * LEVELS + min(level, LEVELS) - 1


def build_palette():
    palette = [WHITE, BLACK]
    for colour in RAMP_COLOURS:
        for level in range(1, LEVELS + 1):
            palette.append(mix(WHITE, colour, level / LEVELS))
    while len(palette) < 256:
        palette.append(WHITE)
    assert len(palette) == 256 and 2 + len(RAMP_COLOURS) * LEVELS <= TRANSPARENT
    return palette


# A small proportional pixel font for the caption: nine rows (two above the
# x-height, five of x-height, two below for descenders).
GLYPHS = {
    "a": ["....", "....", ".##.", "...#", ".###", "#..#", ".###", "....", "...."],
    "c": ["....", "....", ".###", "#...", "#...", "#...", ".###", "....", "...."],
    "e": ["....", "....", ".##.", "#..#", "####", "#...", ".###", "....", "...."],
    "g": ["....", "....", ".###", "#..#", "#..#", "#..#", ".###", "...#", "###."],
    "h": ["#...", "#...", "###.", "#..#", "#..#", "#..#", "#..#", "....", "...."],
    "i": ["#", ".", "#", "#", "#", "#", "#", ".", "."],
    "l": ["#", "#", "#", "#", "#", "#", "#", ".", "."],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#", "....", "...."],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##.", "....", "...."],
    "p": ["....", "....", "###.", "#..#", "#..#", "#..#", "###.", "#...", "#..."],
    "r": ["...", "...", "#.#", "##.", "#..", "#..", "#..", "...", "..."],
    "s": ["....", "....", ".###", "#...", ".##.", "...#", "###.", "....", "...."],
    "t": ["...", ".#.", "###", ".#.", ".#.", ".#.", "..#", "...", "..."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."],
    ".": [".", ".", ".", ".", ".", ".", "#", ".", "."],
    " ": ["..", "..", "..", "..", "..", "..", "..", "..", ".."],
}
CAPTION = "please wait while processing ....."
CAPTION_TOP = 136


def draw_caption(pixels):
    width = sum(len(GLYPHS[ch][0]) + 1 for ch in CAPTION) - 1
    x = (WIDTH - width) // 2
    for ch in CAPTION:
        rows = GLYPHS[ch]
        for dy, row in enumerate(rows):
            for dx, cell in enumerate(row):
                if cell == "#":
                    pixels[(CAPTION_TOP + dy) * WIDTH + x + dx] = INDEX_BLACK
        x += len(rows[0]) + 1


def coverage(x, y, inside):
    """Share of the pixel (x, y) whose sample points satisfy inside(px, py)."""
    hits = 0
    step = 1.0 / SUPERSAMPLE
    for sy in range(SUPERSAMPLE):
        py = y + (sy + 0.5) * step
        for sx in range(SUPERSAMPLE):
            if inside(x + (sx + 0.5) * step, py):
                hits += 1
    return hits / (SUPERSAMPLE * SUPERSAMPLE)


def paint_round(pixels, colour_id, box, inside):
    left, top, right, bottom = box
    for y in range(max(0, top), min(HEIGHT, bottom)):
        for x in range(max(0, left), min(WIDTH, right)):
            share = coverage(x, y, inside)
            if share > 0:
                pixels[y * WIDTH + x] = ramp_index(colour_id, share)


def draw_ring(pixels):
    def inside(px, py):
        d = math.hypot(px - CENTRE_X, py - CENTRE_Y)
        return RING_INNER <= d <= RING_OUTER
    r = int(RING_OUTER) + 2
    paint_round(pixels, 0, (int(CENTRE_X) - r, int(CENTRE_Y) - r,
                            int(CENTRE_X) + r, int(CENTRE_Y) + r), inside)


def draw_page(pixels):
    """A small document in the middle: navy frame, white sheet, three lines."""
    left, top, right, bottom = 92, 58, 108, 79
    for y in range(top, bottom):
        for x in range(left, right):
            edge = x < left + 2 or x >= right - 2 or y < top + 2 or y >= bottom - 2
            pixels[y * WIDTH + x] = ramp_index(0, 1.0) if edge else INDEX_WHITE
    for y in (63, 67, 71):
        for x in range(left + 4, right - 4):
            pixels[y * WIDTH + x] = ramp_index(0, 1.0)


def draw_dots(pixels, frame):
    """Twelve dots on an orbit; the bright one stands at frame * 30 degrees
    (clockwise from the top) and four fading dots trail it."""
    for slot in range(12):
        behind = (frame - slot) % 12
        colour_id = 2 + behind if behind <= 4 else 1
        angle = math.radians(slot * 30)
        cx = CENTRE_X + DOT_ORBIT * math.sin(angle)
        cy = CENTRE_Y - DOT_ORBIT * math.cos(angle)

        def inside(px, py, cx=cx, cy=cy):
            return math.hypot(px - cx, py - cy) <= DOT_RADIUS
        r = int(DOT_RADIUS) + 2
        paint_round(pixels, colour_id, (int(cx) - r, int(cy) - r, int(cx) + r + 1,
                                        int(cy) + r + 1), inside)


def render(frame):
    pixels = [INDEX_WHITE] * (WIDTH * HEIGHT)
    draw_ring(pixels)
    draw_page(pixels)
    draw_dots(pixels, frame)
    draw_caption(pixels)
    return pixels


def lzw_encode(indices, min_code_size=8):
    """GIF LZW: variable code width from min_code_size + 1 up to 12 bits,
    a clear code first and whenever the table is full, codes packed LSB first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix << 8) | k
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        table[key] = next_code
        next_code += 1
        # The decoder adds its entries one code later, so it widens once the
        # next free code has passed the largest code of the current width.
        if next_code > (1 << width) and width < 12:
            width += 1
        if next_code == 4096:
            emit(clear, width)
            table.clear()
            next_code = end + 1
            width = min_code_size + 1
        prefix = k
    emit(prefix, width)
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def u16(value):
    return bytes((value & 0xFF, value >> 8))


def encode_gif(frames, palette):
    gif = bytearray(b"GIF89a")
    # Logical screen: global table of 256 colours, 8-bit colour resolution.
    gif += u16(WIDTH) + u16(HEIGHT) + bytes((0xF7, INDEX_WHITE, 0))
    for colour in palette:
        gif += bytes(colour)
    # Loop for ever.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + u16(0) + b"\x00"
    previous = None
    for pixels in frames:
        # Disposal 1 (leave in place), transparent index in use.
        gif += b"\x21\xF9\x04" + bytes((0x05,)) + u16(DELAY) + bytes((TRANSPARENT, 0))
        if previous is None:
            left, top, width, height = 0, 0, WIDTH, HEIGHT
            data = pixels
        else:
            left, top, width, height = TURN_RECT
            data = []
            for y in range(top, top + height):
                for x in range(left, left + width):
                    i = y * WIDTH + x
                    data.append(TRANSPARENT if pixels[i] == previous[i] else pixels[i])
        gif += b"\x2C" + u16(left) + u16(top) + u16(width) + u16(height) + b"\x00"
        gif += b"\x08" + sub_blocks(lzw_encode(data))
        previous = pixels
    gif += b"\x3B"
    return bytes(gif)


def check_turn_rect(frames):
    left, top, width, height = TURN_RECT
    for pixels in frames[1:]:
        for y in range(HEIGHT):
            for x in range(WIDTH):
                outside = not (left <= x < left + width and top <= y < top + height)
                if outside and pixels[y * WIDTH + x] != frames[0][y * WIDTH + x]:
                    raise SystemExit("a frame changes a pixel outside the redrawn rectangle")


BOUNDARY = "----=_NextPart_BusyPage_7F3A"
PAGE_LOCATION = "file:///busy/page.htm"
PICTURE_LOCATION = "file:///busy/wait.gif"


def build_mhtml(gif):
    html = [
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">',
        "<HTML><HEAD>",
        '<META http-equiv=Content-Type content="text/html; charset=windows-1252">',
        "</HEAD>",
        '<BODY><CENTER><IMG src="%s"></CENTER></BODY></HTML>' % PICTURE_LOCATION,
    ]
    encoded = base64.b64encode(gif).decode("ascii")
    lines = [
        "MIME-Version: 1.0",
        'Content-Type: multipart/related; type="text/html"; boundary="%s"' % BOUNDARY,
        "",
        "This is a multi-part message in MIME format.",
        "",
        "--" + BOUNDARY,
        'Content-Type: text/html; charset="windows-1252"',
        "Content-Transfer-Encoding: 7bit",
        "Content-Location: " + PAGE_LOCATION,
        "",
    ] + html + [
        "",
        "--" + BOUNDARY,
        "Content-Type: image/gif",
        "Content-Transfer-Encoding: base64",
        "Content-Location: " + PICTURE_LOCATION,
        "",
    ] + [encoded[i:i + 76] for i in range(0, len(encoded), 76)] + [
        "",
        "--" + BOUNDARY + "--",
        "",
    ]
    return "\r\n".join(lines).encode("ascii")


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--gif"):
        sys.stderr.write("usage: make_busy_page.py OUT.mht [--gif OUT.gif]\n")
        return 2
    frames = [render(frame) for frame in range(FRAMES)]
    check_turn_rect(frames)
    gif = encode_gif(frames, build_palette())
    with open(argv[1], "wb") as f:
        f.write(build_mhtml(gif))
    if len(argv) == 4:
        with open(argv[3], "wb") as f:
            f.write(gif)
    print("%s: GIF %d bytes" % (argv[1], len(gif)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
