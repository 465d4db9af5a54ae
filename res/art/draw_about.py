#!/usr/bin/env python3
"""Draws the About box pictures and the two icons: AboutColour.xpm (241 x 380,
a study corner looking out of a round window on a mountain in blossom time),
AboutMono.xpm (187 x 252, black and white: a daruma doll wishing for a pass),
AppIcon.xpm and DocIcon.xpm (48 x 48), and the application icon redrawn for
small sizes: AppIcon32.xpm and AppIcon16.xpm."""

import math
import os
import random

from pixart import KEY, NONE, Canvas, dither, mix

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#2B2430"

# Kanji as strokes in a 100 x 100 box, drawn by stroke() at any size.
KANJI = {
    "文": [[(48, 2), (54, 14)], [(6, 24), (94, 24)],
           [(72, 34), (60, 58), (40, 80), (6, 98)],
           [(28, 34), (40, 58), (60, 80), (96, 98)]],
    "合": [[(50, 2), (30, 22), (4, 42)], [(50, 2), (72, 22), (96, 42)],
           [(30, 46), (70, 46)],
           [(24, 60), (24, 98)], [(24, 60), (76, 60), (76, 98)], [(24, 96), (76, 96)]],
    "格": [[(2, 28), (40, 28)], [(21, 4), (21, 98)], [(21, 32), (4, 72)],
           [(22, 40), (38, 56)],
           [(64, 2), (46, 30)], [(58, 14), (90, 14), (70, 34), (46, 52)],
           [(62, 26), (80, 40), (98, 50)],
           [(56, 62), (56, 98)], [(56, 62), (92, 62), (92, 98)], [(56, 96), (92, 96)]],
    "法": [[(8, 8), (20, 18)], [(4, 34), (16, 44)], [(4, 96), (20, 62)],
           [(40, 26), (92, 26)], [(66, 4), (66, 56)], [(34, 56), (98, 56)],
           [(62, 60), (40, 94)], [(40, 94), (94, 88)], [(80, 76), (96, 96)]],
}


# The character for writing, hand-set for icon sizes where strokes blur.
BUN_18 = [
    "........###.......",
    ".........###......",
    "..................",
    "##################",
    "##################",
    "..###........###..",
    "...###......###...",
    "....###....###....",
    ".....###..###.....",
    "......######......",
    ".......####.......",
    "......######......",
    ".....###..###.....",
    "...####....####...",
    ".####........####.",
    "###............###",
]


def kanji(c, ch, x, y, size, col, thick):
    for s in KANJI[ch]:
        pts = [(x + px * size / 100.0, y + py * size / 100.0) for px, py in s]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            c.line(int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1)), col, thick)


def blossom_cluster(c, rng, cx, cy, r, inside=None):
    petals = ["#FFC7DA", "#FFB0CA", "#FFE3EC", "#F58FB0", "#FFFFFF"]
    for _ in range(int(r * r * 2.2)):
        a = rng.random() * 2 * math.pi
        d = r * math.sqrt(rng.random())
        x = int(round(cx + math.cos(a) * d))
        y = int(round(cy + math.sin(a) * d * 0.8))
        if inside and not inside(x, y):
            continue
        col = rng.choice(petals)
        c.set(x, y, col)
        if rng.random() < 0.5:
            c.set(x + 1, y, col)
        if rng.random() < 0.15:
            c.set(x, y, "#E0507E")   # a flower's heart


# --- the colour picture ------------------------------------------------------------

def about_colour():
    W, H = 241, 380
    c = Canvas(W, H, "#000000")
    rng = random.Random(42)
    WX, WY, WR = 120.5, 142.0, 104.0   # the round window

    def in_window(x, y):
        return math.hypot(x - WX, y - WY) <= WR - 0.5

    # plaster wall with a faint texture
    for y in range(H):
        for x in range(W):
            col = "#F1E4CC" if dither(x, y, 0.5 + 0.2 * math.sin(y * 0.05)) else "#EBDCC0"
            c.set(x, y, col)
    # the view: dawn sky from lavender to peach
    sky = [(0, "#9CB8E8"), (0.45, "#C9C6EA"), (0.75, "#F6CFD6"), (1.0, "#FFE2C2")]
    horizon = 200

    def sky_col(y):
        t = max(0.0, min(1.0, (y - (WY - WR)) / (horizon - (WY - WR))))
        for (t0, c0), (t1, c1) in zip(sky, sky[1:]):
            if t <= t1:
                return c0, c1, (t - t0) / (t1 - t0)
        return sky[-1][1], sky[-1][1], 0

    for y in range(int(WY - WR), horizon + 1):
        c0, c1, t = sky_col(y)
        for x in range(W):
            if in_window(x, y):
                c.set(x, y, c1 if dither(x, y, t) else c0)
    # sun
    for y in range(60, 110):
        for x in range(150, 210):
            d = math.hypot(x - 180, y - 84)
            if d <= 13 and in_window(x, y):
                c.set(x, y, "#FFF4DA" if d < 10 else "#FFE6C0")
    # the mountain with its snow cap
    peak_x, peak_y = 112, 92

    def mountain_half(y):
        # concave slopes, wider towards the foot
        t = (y - peak_y) / (horizon - peak_y)
        return 6 + 128 * t ** 1.35

    for y in range(peak_y, horizon + 1):
        half = mountain_half(y)
        for x in range(int(peak_x - half), int(peak_x + half) + 1):
            if not in_window(x, y):
                continue
            shade = x > peak_x + half * 0.15 * math.sin(y * 0.3) + 2
            col = "#5E6FAE" if not shade else "#4A5A96"
            snow_line = peak_y + 30 + 6 * math.sin(x * 0.35) + 4 * math.sin(x * 0.11)
            if y < snow_line:
                col = "#FFFFFF" if not shade else "#D7DCF2"
            elif y < snow_line + 3 and dither(x, y, 0.5):
                col = "#D7DCF2"
            c.set(x, y, col)
    # a crater notch at the summit
    c.hline(peak_x - 3, peak_x + 3, peak_y, "#D7DCF2")
    # far hills and a pagoda
    for x in range(W):
        h1 = 188 + 6 * math.sin(x * 0.045 + 1.0) + 3 * math.sin(x * 0.13)
        h2 = 200 + 5 * math.sin(x * 0.06 + 2.5) + 2 * math.sin(x * 0.21)
        for y in range(int(h1), horizon + 12):
            if in_window(x, y):
                c.set(x, y, "#6E9C8A" if y < h2 else "#4E8470")
    for k in range(5):
        # the pagoda: five roofs shrinking upwards
        py = 196 - k * 9
        half = 10 - k * 1.5
        for y in range(py - 2, py + 1):
            c.hline(int(196 - half - (y - py + 2)), int(196 + half + (y - py + 2)), y, "#3B4A66")
        c.rect(193, py - 8, 6, 6, "#8C3B3B")
    c.vline(196, 146, 150, "#3B4A66")
    for y in range(140, 147, 2):
        c.set(196, y, "#C8A050")
    # the lake mirrors the sky, the hills and the mountain in ripples
    lake_top = horizon + 12
    for y in range(lake_top, int(WY + WR) + 1):
        src = lake_top - (y - lake_top) * 1.3 - 4
        for x in range(W):
            if not in_window(x, y):
                continue
            sx = x + int(round(2 * math.sin(y * 0.9)))
            col = c.get(sx, int(src)) if src > WY - WR else "#9CB8E8"
            col = mix(col, "#7FA6D8", 0.35)
            if (y * 7 + x // 9) % 13 == 0:
                col = "#FFFFFF"
            c.set(x, y, col)
    # near shore
    for x in range(W):
        top = 238 + 4 * math.sin(x * 0.07)
        for y in range(int(top), int(WY + WR) + 1):
            if in_window(x, y):
                c.set(x, y, "#79B26A" if y < top + 2 else "#5C9652")
    # a blossoming branch reaching into the view from the upper right
    branch = [(240, 40), (205, 55), (175, 62), (150, 75), (128, 80), (110, 92)]
    twigs = Canvas(W, H)
    for (x0, y0), (x1, y1) in zip(branch, branch[1:]):
        twigs.line(x0, y0, x1, y1, "#5B3A2E", 3)
    twigs.line(175, 62, 160, 48, "#5B3A2E", 2)
    twigs.line(150, 75, 142, 98, "#5B3A2E", 2)
    twigs.line(205, 55, 214, 80, "#5B3A2E", 2)
    for y in range(H):
        for x in range(W):
            if twigs.px[y][x] != KEY and in_window(x, y):
                c.set(x, y, twigs.px[y][x])
    for x, y, r in ((236, 42, 10), (222, 50, 9), (210, 52, 11), (190, 62, 9), (160, 46, 10),
                    (150, 72, 10), (140, 98, 9), (120, 84, 9), (108, 94, 7),
                    (214, 82, 9), (178, 52, 7), (168, 70, 7), (128, 74, 6)):
        blossom_cluster(c, rng, x, y, r, in_window)
    # the window's wooden ring
    for y in range(int(WY - WR) - 8, int(WY + WR) + 9):
        for x in range(W):
            d = math.hypot(x - WX, y - WY)
            if WR - 0.5 < d <= WR + 6:
                t = (d - WR) / 6
                col = "#8A5A3A" if t < 0.3 else ("#B07A4C" if t < 0.75 else "#6E4429")
                # light from the upper left
                if t >= 0.3 and t < 0.75 and (x - WX) + (y - WY) < -40:
                    col = "#CF9A68"
                c.set(x, y, col)
    # lattice across the window's lower part, as round windows often have
    for y in (228,):
        for x in range(W):
            if in_window(x, y) or in_window(x, y + 1):
                c.set(x, y, "#6E4429")
                c.set(x, y + 1, "#8A5A3A")
    for x in (86, 155):
        for y in range(229, 250):
            if in_window(x, y) or in_window(x + 1, y):
                c.set(x, y, "#6E4429")
                c.set(x + 1, y, "#8A5A3A")
    # petals that blew in
    for _ in range(30):
        x, y = rng.randint(4, 236), rng.randint(4, 300)
        if not in_window(x, y):
            c.set(x, y, "#F7A6C2")
            c.set(x + 1, y, "#FFC7DA")

    # the desk
    desk_top = 292
    c.rect(0, desk_top, W, 6, "#B07A4C")
    c.hline(0, W - 1, desk_top, "#D39A66")
    c.rect(0, desk_top + 6, W, H - desk_top - 6, "#8A5A3A")
    for y in range(desk_top + 8, H, 7):
        for x in range(W):
            if (x * 3 + y * 5) % 23 < 9:
                c.set(x, y, "#7A4E32")
    c.hline(0, W - 1, desk_top + 6, "#5E3B22")
    for x0 in (14, 124):
        c.rect(x0, desk_top + 22, 103, 44, "#5E3B22")
        c.rect(x0 + 1, desk_top + 23, 101, 42, "#9A6844")
        c.hline(x0 + 1, x0 + 101, desk_top + 23, "#B98456")
        c.rect(x0 + 40, desk_top + 40, 22, 5, "#5E3B22")
        c.rect(x0 + 41, desk_top + 41, 20, 3, "#E0B14A")
        c.hline(x0 + 42, x0 + 59, desk_top + 41, "#FFE08A")
    # an open book on the desk
    book_y = 262
    for side in (-1, 1):
        pts = [(120, book_y + 4), (120 + side * 78, book_y), (120 + side * 84, desk_top + 2),
               (120, desk_top + 6)]
        c.poly(pts, "#FFFDF4")
        c.line(120, book_y + 4, 120 + side * 78, book_y, "#B9AE98")
        c.line(120 + side * 78, book_y, 120 + side * 84, desk_top + 2, "#B9AE98")
    c.poly([(38, desk_top + 2), (120, desk_top + 6), (202, desk_top + 2),
            (204, desk_top + 5), (120, desk_top + 9), (36, desk_top + 5)], "#A8322A")
    c.vline(120, book_y + 4, desk_top + 6, "#D8CFBC")
    # left page: a big character and notes; right page: lines of writing
    kanji(c, "文", 52, book_y + 5, 15, INK, 2)
    kanji(c, "法", 72, book_y + 5, 15, INK, 2)
    for k in range(3):
        y = book_y + 25 + k * 5
        c.hline(52, 108 - (k * 9) % 20, y, "#8C8496")
    for k in range(6):
        y = book_y + 6 + k * 4 + (1 if k > 2 else 0)
        x_end = 190 - (k * 13) % 30
        for x in range(128, x_end):
            if (x * 7 + k) % 9 < 6:
                c.set(x, y, "#5A5266")
    c.rect(148, book_y + 7, 14, 3, "#FFE27A")          # a marked line
    for x in range(148, 162):
        if (x * 7) % 9 < 6:
            c.set(x, book_y + 8, "#5A5266")
    # a red circle: the right answer
    c.ring(104, book_y + 27, 4, 5.5, "#D94A3D")
    # pencil
    c.line(150, desk_top + 20, 200, desk_top + 12, "#F2C14E", 3)
    c.line(200, desk_top + 12, 206, desk_top + 11, "#E8C8A0", 2)
    c.set(208, desk_top + 11, INK)
    c.line(146, desk_top + 21, 149, desk_top + 20, "#E07A8A", 3)
    # a cup of green tea
    c.ellipse(212, desk_top - 4, 13, 4, "#E9E4DA")
    c.rect(199, desk_top - 18, 27, 15, "#F4EFE4")
    c.rect(220, desk_top - 18, 6, 15, "#D9D1C2")
    c.ellipse(212, desk_top - 18, 13, 3.5, "#F4EFE4")
    c.ellipse(212, desk_top - 18, 11, 2.5, "#8DBA4E")
    c.hline(200, 224, desk_top - 11, "#3F6E8F")
    c.hline(200, 224, desk_top - 9, "#3F6E8F")
    for k, x in enumerate((206, 214)):
        for y in range(desk_top - 38, desk_top - 23):
            c.set(x + int(round(2 * math.sin(y * 0.4 + k))), y, "#FFFFFF")
    # a petal that landed on the page
    c.set(180, book_y + 30, "#F58FB0")
    c.set(181, book_y + 30, "#FFC7DA")
    # a soft frame round the picture
    c.frame(0, 0, W, H, "#6E4429")
    return c


# --- the black and white picture ---------------------------------------------

def about_mono():
    W, H = 187, 252
    B, Wt = "#000000", "#FFFFFF"
    c = Canvas(W, H, Wt)
    cx, cy = 93, 128
    # rays behind the doll
    for y in range(H):
        for x in range(W):
            a = math.atan2(y - cy, x - cx)
            if int((a + math.pi) / (math.pi / 12)) % 2 == 0 and math.hypot(x - cx, y - cy) > 60:
                if dither(x, y, 0.12):
                    c.set(x, y, B)
    # the doll's shadow on the floor
    c.ellipse(cx, 212, 66, 10, B)
    for y in range(200, 225):
        for x in range(W):
            if c.get(x, y) == B and not dither(x, y, 0.6) and abs(x - cx) < 70:
                c.set(x, y, Wt)
    # body: an egg, darker at the sides
    RX, RY = 62, 78
    body_cy = 132
    for y in range(int(body_cy - RY), int(body_cy + RY) + 1):
        for x in range(int(cx - RX), int(cx + RX) + 1):
            dx, dy = (x - cx) / RX, (y - body_cy) / (RY if y > body_cy else RY * 0.92)
            d = dx * dx + dy * dy
            if d <= 1:
                # lit from the upper left: fewer black dots there
                light = 0.55 + 0.35 * (dx + dy * 0.6)
                c.set(x, y, B if dither(x, y, max(0.15, min(0.95, light))) else Wt)
    # outline
    for y in range(H):
        for x in range(W):
            dx, dy = (x - cx) / RX, (y - body_cy) / (RY if y > body_cy else RY * 0.92)
            d = dx * dx + dy * dy
            if 0.94 <= d <= 1.06:
                c.set(x, y, B)
    # face: white oval with thick brows, eyes, beard strokes
    fcy = 104
    c.ellipse(cx, fcy, 38, 30, B)
    c.ellipse(cx, fcy, 35, 27, Wt)
    # brows like cranes
    for side in (-1, 1):
        for k in range(14):
            x = cx + side * (8 + k * 1.8)
            y = fcy - 14 - 5 * math.sin(k / 13 * math.pi)
            c.line(int(x), int(y), int(x), int(y) + 3, B, 2)
        # eyes: the left is painted in for the wish, the right waits for the pass
        ex, ey = cx + side * 16, fcy - 1
        c.ellipse(ex, ey, 9, 8, B)
        c.ellipse(ex, ey, 7, 6, Wt)
        if side < 0:
            c.disc(ex, ey, 4.5, B)
            c.set(int(ex) - 2, int(ey) - 2, Wt)
    # nose and moustache
    c.line(cx - 2, fcy + 6, cx + 2, fcy + 6, B, 1)
    for side in (-1, 1):
        for k in range(12):
            x = cx + side * (3 + k * 1.6)
            y = fcy + 12 + 3 * math.sin(k / 11 * math.pi) - k * 0.4
            c.set(int(x), int(y), B)
            c.set(int(x), int(y) + 1, B)
    # beard ticks round the chin
    for k in range(9):
        a = math.pi * (0.2 + 0.6 * k / 8)
        x0 = cx + math.cos(a) * 28
        y0 = fcy + math.sin(a) * 20
        c.line(int(x0), int(y0), int(x0 + math.cos(a) * 5), int(y0 + math.sin(a) * 5), B, 1)
    # the wish written on the belly: a white patch with the word for "pass"
    c.rect(cx - 24, 146, 48, 50, B)
    c.rect(cx - 22, 148, 44, 46, Wt)
    kanji(c, "合", cx - 11, 150, 21, B, 3)
    kanji(c, "格", cx - 11, 172, 21, B, 3)
    # gold trim as a pattern of short strokes along the face's edge
    for k in range(40):
        a = 2 * math.pi * k / 40
        x = cx + math.cos(a) * 42
        y = fcy + math.sin(a) * 34
        if y < fcy + 28:
            c.set(int(x), int(y), Wt if c.get(int(x), int(y)) == B else B)
    # a double frame with round corner studs
    border = 4
    c.frame(border, border, W - 2 * border, H - 2 * border, B, 2)
    c.frame(border + 4, border + 4, W - 2 * border - 8, H - 2 * border - 8, B, 1)
    for x, y in ((border + 4, border + 4), (W - border - 5, border + 4),
                 (border + 4, H - border - 5), (W - border - 5, H - border - 5)):
        c.disc(x, y, 3, B)
        c.set(x, y, Wt)
    return c


# --- icons ----------------------------------------------------------------------

def app_icon():
    # a little stack of study slips, the top one showing the character for writing
    c = Canvas(48, 48, NONE)
    cards = [(10, 4, "#E8D9B8"), (7, 7, "#F3E8CE"), (4, 10, "#FFFDF4")]
    for x, y, col in cards:
        c.rect(x, y, 34, 34, INK)
        c.rect(x + 1, y + 1, 32, 32, col)
    x, y = 4, 10
    c.rect(x + 1, y + 1, 32, 6, "#D94A3D")
    c.hline(x + 1, x + 32, y + 7, "#9E2E28")
    c.stamp(x + 8, y + 11, BUN_18, {"#": INK})
    return c


# The icon redrawn for small sizes, where the 48 px drawing scaled down would
# lose its lines.
BUN_12 = [
    ".....##.....",
    "......##....",
    "############",
    ".##......##.",
    "..##....##..",
    "...##..##...",
    "....####....",
    "....####....",
    "...##..##...",
    ".###....###.",
    "##........##",
]

BUN_7 = [
    "...#...",
    "#######",
    ".#...#.",
    "..#.#..",
    "...#...",
    ".##.##.",
    "#.....#",
]


def app_icon_32():
    c = Canvas(32, 32, NONE)
    cards = [(7, 1, "#E8D9B8"), (4, 4, "#F3E8CE"), (1, 7, "#FFFDF4")]
    for x, y, col in cards:
        c.rect(x, y, 24, 24, INK)
        c.rect(x + 1, y + 1, 22, 22, col)
    x, y = 1, 7
    c.rect(x + 1, y + 1, 22, 4, "#D94A3D")
    c.hline(x + 1, x + 22, y + 5, "#9E2E28")
    c.stamp(x + 6, y + 9, BUN_12, {"#": INK})
    return c


def app_icon_16():
    c = Canvas(16, 16, NONE)
    cards = [(4, 0, "#E8D9B8"), (2, 2, "#F3E8CE"), (0, 4, "#FFFDF4")]
    for x, y, col in cards:
        c.rect(x, y, 12, 12, INK)
        c.rect(x + 1, y + 1, 10, 10, col)
    x, y = 0, 4
    c.rect(x + 1, y + 1, 10, 2, "#D94A3D")
    c.stamp(x + 2, y + 3, BUN_7, {"#": INK})
    return c


def doc_icon():
    c = Canvas(48, 48, NONE)
    # a page with a folded corner
    c.poly([(8, 2), (32, 2), (42, 12), (42, 46), (8, 46)], INK)
    c.poly([(9, 3), (31, 3), (41, 13), (41, 45), (9, 45)], "#FFFFFF")
    c.poly([(31, 3), (41, 13), (31, 13)], "#D6D6E4")
    c.line(31, 3, 31, 13, INK)
    c.line(31, 13, 41, 13, INK)
    for k in range(5):
        y = 26 + k * 4
        c.hline(13, 37 - (k % 3) * 5, y, "#8C8496")
    c.stamp(12, 5, BUN_18, {"#": "#D94A3D"})
    return c


def main():
    about_colour().write_xpm(os.path.join(HERE, "AboutColour.xpm"), "AboutColour")
    about_mono().write_xpm(os.path.join(HERE, "AboutMono.xpm"), "AboutMono")
    app_icon().write_xpm(os.path.join(HERE, "AppIcon.xpm"), "AppIcon")
    app_icon_32().write_xpm(os.path.join(HERE, "AppIcon32.xpm"), "AppIcon32")
    app_icon_16().write_xpm(os.path.join(HERE, "AppIcon16.xpm"), "AppIcon16")
    doc_icon().write_xpm(os.path.join(HERE, "DocIcon.xpm"), "DocIcon")


if __name__ == "__main__":
    main()
