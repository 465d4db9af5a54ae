#!/usr/bin/env python3
"""Draws the game's scenery: castle, flag pole, flag, waterfall strip, well
("pipe") and the two button looks. Writes the Game*.xpm files beside itself."""

import math
import os
import random

from pixart import KEY, Canvas, mix

HERE = os.path.dirname(os.path.abspath(__file__))

# One palette for the whole scene, chosen to sit on the light green play field
# (175, 245, 200) and the salmon side panel (247, 140, 140).
INK = "#2B2430"        # outlines
ROOF = "#3D5A73"
ROOF_DK = "#2C4257"
ROOF_LT = "#7FA2BC"
WALL = "#F7F5EE"
WALL_SH = "#D9D3C4"
WOOD_BLACK = "#3A3236"
GOLD = "#F2C14E"
GOLD_DK = "#C8922E"
GOLD_LT = "#FFF0B0"
STONE = ["#CFC8BA", "#BDB5A6", "#AFA697", "#C6BFB0"]
STONE_LT = "#E4DED2"
MORTAR = "#7E766B"
GRASS = "#5DBB63"
GRASS_DK = "#3E9A4A"
GRASS_LT = "#93DB86"
WATER = "#4FA8E0"
WATER_DK = "#2F78B8"
WATER_LT = "#A8DDF7"
FOAM = "#FFFFFF"
WOOD = "#A86F45"
WOOD_DK = "#6E4429"
WOOD_LT = "#D39A66"
RED = "#D94A3D"
RED_DK = "#9E2E28"
PAPER = "#FFF7DE"
STEEL = "#E6E8EF"
STEEL_SH = "#AEB3C2"


def stone_wall(c, x0, y0, w, h, seed, course=5, left=None, right=None, lit=True):
    """Dry stone blocks in staggered courses. left/right(y) give the wall's
    edges per row (for sloping castle bases)."""
    rng = random.Random(seed)
    y = y0
    while y < y0 + h:
        ch = min(course, y0 + h - y)
        x = x0 - rng.randint(0, 6)
        while x < x0 + w:
            bw = rng.randint(6, 11)
            col = rng.choice(STONE)
            for yy in range(y, y + ch):
                lx = left(yy) if left else x0
                rx = right(yy) if right else x0 + w - 1
                for xx in range(max(x, lx), min(x + bw, rx + 1)):
                    edge = yy == y + ch - 1 or xx == x + bw - 1
                    top = lit and yy == y and xx < x + bw - 2
                    c.set(xx, yy, MORTAR if edge else (STONE_LT if top else col))
            x += bw
        y += ch


# --- castle ------------------------------------------------------------------

CASTLE_W, CASTLE_H = 128, 165
CX = 63.5  # centre line between columns 63 and 64


def span(c, y, half, col):
    c.hline(int(math.ceil(CX - half)), int(math.floor(CX + half)), y, col)


def roof(c, top, bottom, half_top, half_bottom, ornaments=False):
    """A hipped roof with upturned eaves; tiles run down in dark lines."""
    for y in range(top, bottom + 1):
        t = (y - top) / max(1, bottom - top)
        # a slightly concave slope, as Japanese roofs sweep out at the eaves
        half = half_top + (half_bottom - half_top) * (t ** 1.6)
        span(c, y, half, ROOF)
        for x in range(int(CX - half), int(CX + half) + 1):
            if (x - int(CX - half)) % 3 == 0 and top + 1 < y < bottom - 1:
                c.set(x, y, ROOF_DK)
    # ridge
    span(c, top, half_top + 1, ROOF_DK)
    span(c, top + 1, half_top, ROOF_LT)
    # eave edge, plaster under it and the upturned tips
    span(c, bottom, half_bottom, ROOF_LT)
    span(c, bottom + 1, half_bottom - 2, WALL_SH)
    for s in (-1, 1):
        tip = CX + s * (half_bottom + 1)
        for k in range(3):
            c.set(int(round(tip + s * (k // 2))), bottom - k, ROOF_LT if k == 0 else ROOF)
        c.set(int(round(tip + s * 2)), bottom - 3, ROOF_LT)
    if ornaments:
        for s in (-1, 1):
            x = int(round(CX + s * (half_top + 1)))
            # a small golden fish on each ridge end, tail up
            c.stamp(x - 2 if s < 0 else x - 2, top - 5,
                    ["..gG", ".gg.", "gggg", ".gg.", "..g."],
                    {"g": GOLD, "G": GOLD_DK}, flip=s > 0)


def gable(c, apex, base, half):
    """A triangular front gable (white face, dark verge, golden crest)."""
    for y in range(apex, base + 1):
        h = half * (y - apex) / (base - apex)
        span(c, y, h + 1, ROOF_DK)
        if h > 1:
            span(c, y, h - 1, WALL)
    span(c, base, half + 2, ROOF_LT)
    c.set(63, apex + (base - apex) // 2 + 1, GOLD)
    c.set(64, apex + (base - apex) // 2 + 1, GOLD)
    c.set(63, apex + (base - apex) // 2 + 2, GOLD_DK)
    c.set(64, apex + (base - apex) // 2 + 2, GOLD_DK)


def wall(c, top, bottom, half, windows, dark_from=None):
    for y in range(top, bottom + 1):
        span(c, y, half, WALL)
        # the right side lies in shade
        c.hline(int(CX + half * 0.55), int(CX + half), y, WALL_SH)
    if dark_from is not None:
        for y in range(dark_from, bottom + 1):
            span(c, y, half, WOOD_BLACK)
            if (y - dark_from) % 3 == 2:
                span(c, y, half, "#51474C")
    step = (2 * half) / windows
    for i in range(windows):
        wx = int(CX - half + step * (i + 0.5)) - 2
        wy = top + 3
        c.rect(wx, wy, 5, 6, INK)
        c.vline(wx + 2, wy + 1, wy + 4, STEEL_SH)
        c.hline(wx, wx + 4, wy + 6, WALL_SH)


def draw_castle():
    c = Canvas(CASTLE_W, CASTLE_H)
    # stone base: sloping sides with a gentle inward curve
    base_top, base_bot = 122, CASTLE_H - 1

    def left(y):
        t = (y - base_top) / (base_bot - base_top)
        return int(round(CX - (50 + 12 * t ** 2.2)))

    def right(y):
        t = (y - base_top) / (base_bot - base_top)
        return int(round(CX + (50 + 12 * t ** 2.2)))
    stone_wall(c, 0, base_top, CASTLE_W, base_bot - base_top + 1, 11, course=6,
               left=left, right=right)
    # gate in the base
    c.rect(53, 140, 22, 25, INK)
    c.rect(55, 143, 18, 22, WOOD_DK)
    c.rect(56, 144, 7, 21, WOOD)
    c.rect(65, 144, 7, 21, WOOD)
    for gy in (148, 155, 161):
        for gx in (58, 61, 67, 70):
            c.set(gx, gy, GOLD)
    c.rect(51, 138, 26, 3, ROOF)
    c.hline(50, 77, 137, ROOF_LT)

    # first floor (what is left at one life)
    wall(c, 99, 121, 45, 6, dark_from=113)
    roof(c, 80, 97, 34, 58)
    # second floor (left at two lives)
    wall(c, 51, 79, 33, 4)
    roof(c, 32, 49, 21, 44)
    gable(c, 34, 46, 15)
    # keep on top
    wall(c, 17, 31, 19, 3)
    c.rect(int(CX - 22), 29, 46, 1, WOOD_BLACK)  # balcony rail
    for x in range(int(CX - 22), int(CX + 23), 3):
        c.set(x, 30, WOOD_BLACK)
        c.set(x, 31, WOOD_BLACK)
    roof(c, 6, 16, 14, 28, ornaments=True)
    gable(c, 7, 14, 7)
    c.outline(INK)
    return c


# --- flag pole and flag ----------------------------------------------------

def draw_flag_bar():
    # x 450..463 on screen; the pole's right edge ends at 458, next to the flag
    c = Canvas(14, 225)
    c.rect(5, 8, 4, 217, STEEL)
    c.vline(5, 8, 224, "#FFFFFF")
    c.vline(8, 8, 224, STEEL_SH)
    c.disc(6.5, 3.5, 4, GOLD)
    c.disc(5.5, 2.5, 1.5, GOLD_LT)
    c.set(8, 6, GOLD_DK)
    c.set(9, 5, GOLD_DK)
    # a stone footing that stands in the grass at y ~ 497
    c.rect(1, 152, 12, 10, STONE[0])
    c.hline(1, 12, 152, STONE_LT)
    c.rect(1, 161, 12, 1, MORTAR)
    c.vline(12, 152, 161, STONE[2])
    c.rect(3, 149, 8, 3, STONE[1])
    c.hline(3, 10, 149, STONE_LT)
    c.outline(INK)
    return c


def draw_flag():
    # four frames of a waving banner: white cloth with a red circle, the mark a
    # teacher puts beside a right answer
    c = Canvas(64, 16)
    for f in range(4):
        frame = Canvas(16, 16)
        ph = f * math.pi / 2
        for i in range(1, 15):
            # the wave grows towards the free end
            amp = 0.4 + 1.2 * (i / 14)
            top = 2 + int(round(amp * math.sin(i * 0.5 - ph)))
            shade = math.cos(i * 0.5 - ph)
            cloth = "#FFFFFF" if shade > 0.0 else ("#E6E3EE" if shade > -0.6 else "#CCC8D8")
            red = RED if shade > -0.6 else RED_DK
            for k in range(10):
                d = math.hypot(i - 7.5, k - 4.5)
                frame.set(i, top + k, red if 2.0 <= d <= 4.1 else cloth)
        frame.outline(INK)
        # the fixing on the pole side
        frame.vline(0, 2, 11, WOOD_DK)
        frame.set(0, 2, INK)
        frame.set(0, 11, INK)
        c.blit(frame, f * 16, 0)
    return c


# --- waterfall strip -----------------------------------------------------------

def draw_waterfall():
    W, H = 600, 65
    c = Canvas(W, H)
    rng = random.Random(5)
    GRASS_TOP = 4
    BANK_TOP = 10
    WATER_TOP = 47
    # grass with tufts standing up from the edge
    c.rect(0, GRASS_TOP, W, BANK_TOP - GRASS_TOP, GRASS)
    for x in range(W):
        if rng.random() < 0.45:
            h = rng.choice([1, 1, 2, 2, 3, 4])
            c.vline(x, GRASS_TOP - h, GRASS_TOP - 1, GRASS if h < 3 else GRASS_DK)
        if rng.random() < 0.25:
            c.set(x, GRASS_TOP + rng.randint(0, 3), GRASS_LT)
        c.set(x, BANK_TOP - 1, GRASS_DK)
        if rng.random() < 0.3:
            c.set(x, BANK_TOP, GRASS_DK)
    # a few flowers in the grass
    for _ in range(26):
        x = rng.randint(70, W - 20)
        y = rng.randint(0, 3)
        col = rng.choice(["#FFFFFF", "#FFD75E", "#FF9EC4"])
        c.set(x, y, col)
        c.set(x - 1, y + 1, col)
        c.set(x + 1, y + 1, col)
        c.set(x, y + 2, col)
        c.set(x, y + 1, "#F2A33A")
    # moat wall of stone, in the grass's shadow at the top, with moss hanging down
    stone_wall(c, 0, BANK_TOP + 1, W, WATER_TOP - BANK_TOP - 1, 23, course=6)
    for x in range(W):
        c.set(x, BANK_TOP + 1, mix(c.get(x, BANK_TOP + 1), INK, 0.35))
        if rng.random() < 0.3:
            for k in range(rng.randint(1, 4)):
                c.set(x, BANK_TOP + 1 + k, GRASS_DK if k else GRASS)
    # moat water with soft ripples
    for y in range(WATER_TOP, H):
        t = (y - WATER_TOP) / (H - WATER_TOP)
        c.hline(0, W - 1, y, mix(WATER, WATER_DK, t * 0.8))
    c.hline(0, W - 1, WATER_TOP, WATER_LT)
    c.hline(0, W - 1, WATER_TOP + 1, "#7CC4EC")
    for _ in range(110):
        x = rng.randint(0, W - 8)
        y = rng.randint(WATER_TOP + 3, H - 2)
        c.hline(x, x + rng.randint(2, 6), y, WATER_LT if y < WATER_TOP + 10 else "#6DB6E6")
    # the stone wall's reflection: a darker band just under the edge
    for x in range(W):
        if (x // 3) % 2 == 0:
            c.set(x, WATER_TOP + 2, "#3F92CF")

    # the waterfall: a spring breaks out of the bank and drops into the moat
    def fall(x0, w):
        c.rect(x0 - 2, GRASS_TOP - 1, w + 4, 2, GRASS_DK)
        for y in range(GRASS_TOP, WATER_TOP + 2):
            for x in range(x0, x0 + w):
                k = (x - x0) % 5
                col = WATER_LT if k in (0, 3) else (WATER if k != 4 else "#3C97D6")
                # streaks moving down the fall
                if (y + 3 * (x - x0)) % 11 < 2:
                    col = FOAM
                if y < GRASS_TOP + 2:           # the brink, where it curls over
                    col = FOAM if (x - x0) % 4 else WATER_LT
                c.set(x, y, col)
            c.set(x0 - 1, y, WATER_DK)
            c.set(x0 + w, y, WATER_DK)
        # billows of foam and spray where it meets the moat
        for i in range(0, w + 12, 3):
            c.disc(x0 - 6 + i, WATER_TOP + 3 + rng.randint(0, 1), 2.5 + rng.random(), WATER_LT)
        for i in range(0, w + 8, 3):
            c.disc(x0 - 4 + i, WATER_TOP + rng.randint(-1, 1), 2 + rng.random() * 1.5, FOAM)
        for _ in range(w // 2 + 6):
            c.set(x0 + rng.randint(-8, w + 8), WATER_TOP - rng.randint(3, 9), FOAM)
        # rings spreading on the water
        c.hline(x0 - 12, x0 - 7, WATER_TOP + 7, WATER_LT)
        c.hline(x0 + w + 6, x0 + w + 11, WATER_TOP + 7, WATER_LT)
        c.hline(x0 - 18, x0 - 14, WATER_TOP + 11, WATER_LT)
        c.hline(x0 + w + 13, x0 + w + 17, WATER_TOP + 11, WATER_LT)
    fall(22, 26)
    fall(560, 14)
    return c


# --- well (the game's "pipe") ------------------------------------------------------

def draw_pipe():
    # Drawn scaled into a square of its own height at (x - 16, y - 130) over a
    # sprite at (x - 15, y - 130 + step), step 9..99: the well's mouth sits some
    # 60 rows down so the sprite is seen dropping in, and the shaft reaches 136
    # rows so the sunk sprite (32 or 38 rows) stays hidden. Everything right of
    # the well is the key colour.
    S = 136
    MOUTH = 64
    c = Canvas(S, S)
    shaft = Canvas(S, S)
    stone_wall(shaft, 2, MOUTH + 3, 38, S - MOUTH - 3, 31, course=5)
    # round shaft: darker towards both sides, a sheen left of the middle
    for y in range(MOUTH + 3, S):
        for x in range(2, 40):
            col = shaft.get(x, y)
            edge = min(x - 2, 39 - x)
            if edge < 4:
                col = mix(col, "#4E4840", 0.12 * (4 - edge))
            elif 8 <= x <= 12 and col != MORTAR:
                col = mix(col, "#FFFFFF", 0.25)
            c.set(x, y, col)
    # the rim: a ring of cap stones seen from a little above
    c.ellipse(20.5, MOUTH, 20.5, 5.5, STONE_LT)
    c.ellipse(20.5, MOUTH - 0.5, 16.5, 3.2, "#5A5260")   # inner wall, far side
    c.ellipse(20.5, MOUTH + 0.5, 15.5, 2.4, "#1C1820")   # darkness below
    c.rect(0, MOUTH + 1, 42, 5, STONE[1])
    c.ellipse(20.5, MOUTH + 1, 15.5, 2.0, "#1C1820")
    c.ellipse(20.5, MOUTH + 5.5, 20.5, 1.5, STONE[2])
    for x in (6, 14, 21, 28, 35):
        c.vline(x, MOUTH + 3, MOUTH + 6, MORTAR)
    c.hline(1, 40, MOUTH + 7, MORTAR)
    # a sheen on the front caps
    c.hline(3, 12, MOUTH + 3, STONE_LT)
    c.outline(INK)
    return c


# --- buttons -----------------------------------------------------------------

def draw_button(selected):
    # 140 x 35: the caption is drawn at (+5, +5), so the frame stays within 4 px;
    # 35 rows keep "Exit" at y 530 inside the side panel, which ends at 565
    W, H = 140, 35
    c = Canvas(W, H)
    if selected:
        outer, frame, frame_lt, frame_dk, face, face_lt = (
            "#C0541E", "#F6B93B", "#FFE9A3", "#D98B1E", "#FFF2BF", "#FFFBE6")
    else:
        outer, frame, frame_lt, frame_dk, face, face_lt = (
            INK, WOOD, WOOD_LT, WOOD_DK, PAPER, "#FFFDF2")
    c.rect(0, 0, W, H, outer)
    c.rect(1, 1, W - 2, H - 2, frame)
    c.hline(1, W - 2, 1, frame_lt)
    c.vline(1, 1, H - 2, frame_lt)
    c.hline(1, W - 2, H - 2, frame_dk)
    c.vline(W - 2, 1, H - 2, frame_dk)
    c.rect(3, 3, W - 6, H - 6, frame_dk)
    c.rect(4, 4, W - 8, H - 8, face)
    c.hline(4, W - 5, 4, face_lt)
    # a faint paper grain at the bottom, well below the caption
    for x in range(6, W - 6, 4):
        c.set(x, H - 6, mix(face, frame, 0.25))
    # rounded corners
    for x, y in ((0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1)):
        c.set(x, y, KEY)
    for x, y in ((1, 1), (W - 2, 1), (1, H - 2), (W - 2, H - 2)):
        c.set(x, y, outer)
    if selected:
        # little sparkles on the frame's corners
        for x, y in ((2, 2), (W - 3, 2), (2, H - 3), (W - 3, H - 3)):
            c.set(x, y, "#FFFFFF")
        for x in range(12, W - 12, 16):
            c.set(x, 1, "#FFFFFF")
            c.set(x, H - 2, "#FFF3C4")
    return c


def main():
    pictures = {
        "GameCastle": draw_castle(),
        "GameFlagBar": draw_flag_bar(),
        "GameFlag": draw_flag(),
        "GameWaterfall": draw_waterfall(),
        "GamePipe": draw_pipe(),
        "GameButtonN": draw_button(False),
        "GameButtonS": draw_button(True),
    }
    for name, pic in pictures.items():
        pic.write_xpm(os.path.join(HERE, name + ".xpm"), name)


if __name__ == "__main__":
    main()
