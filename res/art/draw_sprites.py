#!/usr/bin/env python3
"""Draws the two animated characters: the running hero (GameMario.xpm, six
frames of 20 x 32, stretched to 32 x 32 by the game) and the stomping monster
(GameKupa.xpm, four frames of 36 x 38). Writes the XPM files beside itself."""

import math
import os

from pixart import KEY, Canvas

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#2B2430"

# --- the hero: a pupil with an exam headband and a red school satchel --------

HAIR = "#4A2E22"
HAIR_LT = "#7A4E36"
SKIN = "#FFD3A8"
SKIN_SH = "#E8A97A"
CHEEK = "#FF9E9E"
BAND = "#FFFFFF"
BAND_SH = "#D6D6E4"
RED = "#D94A3D"
RED_DK = "#9E2E28"
JACKET = "#F08A24"
JACKET_SH = "#C0621A"
JACKET_LT = "#FFBF6E"
PANTS = "#34407A"
SHOE = "#8A4A2A"
SHOE_DK = "#5E2E1A"
SOCK = "#FFFFFF"

HERO_LEGEND = {
    "h": HAIR, "H": HAIR_LT, "s": SKIN, "S": SKIN_SH, "c": CHEEK, "e": INK,
    "o": INK, "w": BAND, "W": BAND_SH, "r": RED, "R": RED_DK,
    "j": JACKET, "J": JACKET_SH, "k": JACKET_LT, "b": RED, "B": RED_DK,
}

# Head and trunk, facing right. Columns are drawn 1.6 times as wide by the
# game, so everything is narrow here.
HERO_BODY = [
    "..........o.o.......",
    "........oohohoo.....",
    ".......ohhhhhhhoo...",
    "......ohhHhhhhhhho..",
    ".....ohhHhhhhhhhhho.",
    ".....ohhhhhhhhhhhho.",
    "...oowwwwwwwwwwrrwo.",
    ".oowwWWWWWWWWWWWWWo.",
    "owWoo.ohhhsssssssso.",
    ".oo...ohhsssssseso..",
    "......ohhssssssesso.",
    "......ohhssssscssso.",
    ".......ohsssssssso..",
    "........ooossssoo...",
    ".....ooooojjjjjoo...",
    "....obbbbojjjjjkjo..",
    "....obBbbojjjjjjjo..",
    "....obBbbojjjjjjjo..",
    "....obbbbojjjjjjJo..",
    ".....oooooJjjjjJJo..",
    ".........opppppppo..",
    ".........oppppppo...",
]
HERO_LEGEND["p"] = PANTS

# Run cycle: (near thigh, near knee, far thigh, far knee) in degrees from the
# vertical, positive forward; the second half swaps the legs.
RUN = [(32, 10, -38, 75), (12, 40, -14, 100), (-12, 30, 30, 95)]
BOB = [0, 1, -1]


def limb(c, x, y, parts, colours, thick=2):
    """Draws a jointed limb from (x, y): parts = [(angle, length), ...],
    angles from straight down, positive towards +x. Returns its end."""
    for (ang, length), col in zip(parts, colours):
        a = math.radians(ang)
        x1 = x + math.sin(a) * length
        y1 = y + math.cos(a) * length
        c.line(int(round(x)), int(round(y)), int(round(x1)), int(round(y1)), col, thick)
        x, y = x1, y1
    return int(round(x)), int(round(y))


def leg(thigh, knee, hip_x, hip_y, near):
    c = Canvas(20, 32)
    skin, shoe, shoe_dk = (SKIN, SHOE, SHOE_DK) if near else (SKIN_SH, SHOE_DK, SHOE_DK)
    fx, fy = limb(c, hip_x, hip_y, [(thigh, 4), (thigh - knee, 4)], [skin, skin])
    c.rect(fx - 1, fy - 1, 2, 1, SOCK if near else BAND_SH)
    c.rect(fx - 1, fy, 4, 2, shoe)
    c.hline(fx - 1, fx + 2, fy + 1, shoe_dk)
    c.outline(INK)
    return c


def arm(swing, sx, sy, near):
    c = Canvas(20, 32)
    sleeve, skin = (JACKET, SKIN) if near else (JACKET_SH, SKIN_SH)
    ex, ey = limb(c, sx, sy, [(swing, 3)], [sleeve])
    limb(c, ex, ey, [(swing + 80, 2)], [skin])
    c.outline(INK)
    return c


def hero_frame(i):
    nt, nk, ft, fk = RUN[i % 3]
    if i >= 3:
        nt, nk, ft, fk = ft, fk, nt, nk
    top = BOB[i % 3]
    body = Canvas(20, 32)
    body.stamp(0, top, HERO_BODY, HERO_LEGEND)
    layers = [
        arm(-nt * 1.3, 11, top + 16, False),
        leg(ft, fk, 11, top + 22, False),
        body,
        leg(nt, nk, 13, top + 22, True),
        arm(-ft * 1.3, 13, top + 16, True),
    ]
    c = Canvas(20, 32)
    for layer in layers:
        c.blit(layer, 0, 0)
    return c


def draw_hero():
    sheet = Canvas(120, 32)
    for i in range(6):
        sheet.blit(hero_frame(i), 20 * i, 0)
    return sheet


# --- the monster: a round blue ogre in a tiger-striped wrap ------------------

BLUE = "#4C6FD1"
BLUE_DK = "#34499A"
BLUE_LT = "#86A5F0"
BELLY = "#A9C2F7"
HORN = "#FFE08A"
HORN_DK = "#D9A83B"
EYE = "#FFFFFF"
TIGER = "#F6B73C"
TIGER_DK = "#2B2430"
MOUTH = "#7A1E2A"
FANG = "#FFFFFF"
DUST = "#E9E2D2"
DUST_DK = "#BFB5A0"


def monster_frame(i):
    # 0: left foot up, 1: it lands, 2: right foot up, 3: it lands
    up_side = {0: -1, 1: 0, 2: 1, 3: 0}[i]
    stomp = up_side == 0
    cx = 17.5 + (-up_side if not stomp else 0) * 0.5   # leans over the standing foot
    cy = 17 + (1 if stomp else 0)
    c = Canvas(36, 38)
    # legs behind the body, feet in front of them
    legs = Canvas(36, 38)
    for side in (-1, 1):
        lifted = side == up_side
        fx = 17.5 + side * 7.5
        fy = 33 - (5 if lifted else 0)
        legs.rect(int(fx - 3), int(cy + 8), 6, int(fy - cy - 8), BLUE_DK if side > 0 else BLUE)
        legs.ellipse(fx + side * 0.5, fy + 0.5, 4.5, 2.6, BLUE_DK)
        for t in (-2, 0, 2):            # claws
            legs.set(int(fx + side * 0.5 + t), int(fy + 2), HORN)
    legs.outline(INK)
    c.blit(legs, 0, 0)
    # body: one round blob for head and trunk
    body = Canvas(36, 38)
    rx, ry = (13.5, 11.5) if stomp else (12.5, 12.5)
    body.ellipse(cx, cy, rx, ry, BLUE)
    body.ellipse(cx - 3.5, cy - 5, 6, 4, BLUE_LT)
    body.ellipse(cx, cy - 2, rx - 2.5, ry - 2.5, BLUE)
    body.ellipse(cx, cy + 5, 7.5, 5, BELLY)
    # tiger-striped wrap
    wy = int(cy + 7)
    for y in range(wy, wy + 5):
        half = math.sqrt(max(0.0, 1 - ((y + 0.5 - cy) / ry) ** 2)) * rx
        body.hline(int(round(cx - half)), int(round(cx + half - 1)), y, TIGER)
    stripes = Canvas(36, 38)
    for k in range(-12, 14, 4):
        stripes.line(int(cx + k), wy, int(cx + k + 1), wy + 4, TIGER_DK)
    for y in range(wy, wy + 5):
        for x in range(36):
            if stripes.get(x, y) != KEY and body.get(x, y) == TIGER:
                body.set(x, y, TIGER_DK)
    # stubby arms: a fist shaken up on the side of the foot that lifts or lands
    stomp_side = {1: -1, 3: 1}.get(i, 0)
    for side in (-1, 1):
        raised = side in (up_side, stomp_side)
        ax = cx + side * (rx + 0.5)
        ay = cy - 4 if raised else cy + 2
        body.ellipse(ax, ay, 2.8, 2.8, BLUE if side < 0 else BLUE_DK)
        body.set(int(ax - 1), int(ay - 1), BLUE_LT)
    # horns
    for side in (-1, 1):
        hx = cx + side * 6.5
        top = cy - ry + 2
        body.poly([(hx - 2.5, top + 2), (hx + 2.5, top + 2), (hx + side * 2.5, top - 6)], HORN)
        body.set(int(hx + side), int(top - 1), HORN_DK)
        body.set(int(hx + side * 1.5), int(top - 3), HORN_DK)
    # face: angry eyes under slanted brows, a wide mouth with two fangs
    for side in (-1, 1):
        ex = cx + side * 5
        ey = cy - 4
        body.ellipse(ex, ey, 3, 3, EYE)
        body.rect(int(ex - (0 if side < 0 else 1)), int(ey - 1), 2, 3, INK)
        y_in, y_out = int(ey - 3), int(ey - 5)
        body.line(int(ex - 3), y_out if side < 0 else y_in, int(ex + 3), y_in if side < 0 else y_out, INK)
    my = int(cy + 1)
    body.rect(int(cx - 5), my, 11, 3, MOUTH)
    body.hline(int(cx - 4), int(cx + 4), my + 3, MOUTH)
    body.hline(int(cx - 2), int(cx + 2), my + 2, "#E0607A")
    for fx in (int(cx - 4), int(cx + 4)):
        body.set(fx, my, FANG)
        body.set(fx, my - 1, FANG)
    body.outline(INK)
    c.blit(body, 0, 0)
    if stomp:
        # dust puffs where the foot struck
        x0 = 5 if i == 1 else 30
        for dx, dy, r in ((-2, 34.5, 2.2), (1.5, 35.5, 1.6), (4.5, 35.5, 1.2)):
            c.disc(x0 + (dx if i == 1 else -dx), dy, r, DUST)
        c.set(x0 - 3 if i == 1 else x0 + 3, 36, DUST_DK)
    # the lowest row stays clear so a sunk monster never peeks out under the well
    c.hline(0, 35, 37, KEY)
    return c


def draw_monster():
    sheet = Canvas(144, 38)
    for i in range(4):
        sheet.blit(monster_frame(i), 36 * i, 0)
    return sheet


def main():
    draw_hero().write_xpm(os.path.join(HERE, "GameMario.xpm"), "GameMario")
    draw_monster().write_xpm(os.path.join(HERE, "GameKupa.xpm"), "GameKupa")


if __name__ == "__main__":
    main()
