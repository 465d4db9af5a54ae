"""Small pixel canvas shared by the draw_*.py scripts: shapes, pixel strings
and an XPM writer. Standard library only, so any python3 regenerates the art."""

import math

KEY = "#FF00FF"  # the game's transparent colour; an ordinary colour in the files
NONE = "None"    # real XPM transparency, used only by the icons


def rgb(r, g, b):
    return "#%02X%02X%02X" % (r, g, b)


def mix(c1, c2, t):
    """Blend two #RRGGBB colours; t = 0 gives c1, t = 1 gives c2."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return rgb(*[round(x + (y - x) * t) for x, y in zip(a, b)])


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y, t):
    """True where an ordered 4x4 dither of level t (0..1) sets the pixel."""
    return (BAYER4[y % 4][x % 4] + 0.5) / 16.0 < t


class Canvas:
    def __init__(self, w, h, bg=KEY):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    # -- single pixels -------------------------------------------------------
    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def set(self, x, y, c):
        if c is not None and 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    # -- shapes --------------------------------------------------------------
    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, c)

    def frame(self, x, y, w, h, c, t=1):
        self.rect(x, y, w, t, c)
        self.rect(x, y + h - t, w, t, c)
        self.rect(x, y, t, h, c)
        self.rect(x + w - t, y, t, h, c)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        """Bresenham line; t > 1 stamps a t x t square along it."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            for oy in range(t):
                for ox in range(t):
                    self.set(x0 + ox - t // 2, y0 + oy - t // 2, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ellipse(self, cx, cy, rx, ry, c):
        """Filled ellipse centred on (cx, cy); half pixels allowed."""
        if rx <= 0 or ry <= 0:
            return
        for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
            for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def ring(self, cx, cy, r0, r1, c):
        for y in range(int(cy - r1) - 1, int(cy + r1) + 2):
            for x in range(int(cx - r1) - 1, int(cx + r1) + 2):
                d = math.hypot(x - cx, y - cy)
                if r0 <= d <= r1:
                    self.set(x, y, c)

    def poly(self, pts, c):
        """Filled polygon by scanline (pixel centres inside)."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.set(x, y, c)

    def stamp(self, x, y, rows, legend, flip=False):
        """Pixel strings: one char per pixel, looked up in legend; chars not in
        the legend (e.g. '.') leave the canvas as it is."""
        for j, row in enumerate(rows):
            if flip:
                row = row[::-1]
            for i, ch in enumerate(row):
                if ch in legend:
                    self.set(x + i, y + j, legend[ch])

    def blit(self, other, x, y, skip=KEY):
        for j in range(other.h):
            for i in range(other.w):
                c = other.px[j][i]
                if c != skip:
                    self.set(x + i, y + j, c)

    def outline(self, c, inside=None, bg=KEY, diag=False):
        """Paint c on every background pixel next to a drawn one (a sprite
        outline). With inside given, only pixels of that colour count."""
        add = []
        nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diag:
            nb += [(1, 1), (-1, 1), (1, -1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] != bg:
                    continue
                for dx, dy in nb:
                    n = self.get(x + dx, y + dy)
                    if n is not None and n != bg and (inside is None or n in inside):
                        add.append((x, y))
                        break
        for x, y in add:
            self.px[y][x] = c

    def replace(self, old, new):
        for row in self.px:
            for i, c in enumerate(row):
                if c == old:
                    row[i] = new

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for j in range(h):
            for i in range(w):
                out.px[j][i] = self.px[y + j][x + i]
        return out

    def flipped(self):
        out = Canvas(self.w, self.h)
        out.px = [row[::-1] for row in self.px]
        return out

    # -- output --------------------------------------------------------------
    def colours(self):
        seen = []
        known = set()
        for row in self.px:
            for c in row:
                if c not in known:
                    known.add(c)
                    seen.append(c)
        return seen

    def write_xpm(self, path, name):
        cols = self.colours()
        chars = [chr(i) for i in range(35, 127) if chr(i) not in '\\"']
        chars = [" ", "."] + [ch for ch in chars if ch != "."]
        cpp = 1 if len(cols) <= len(chars) else 2
        if cpp == 1:
            codes = chars[:len(cols)]
        else:
            codes = [a + b for a in chars for b in chars][:len(cols)]
        if len(cols) > len(codes):
            raise ValueError("too many colours in %s" % name)
        code = dict(zip(cols, codes))
        lines = ["/* XPM */",
                 "/* Zettelkram pixel art; made by the draw_*.py scripts in this folder. */",
                 "static const char *%s[] = {" % name,
                 '"%d %d %d %d",' % (self.w, self.h, len(cols), cpp)]
        for c in cols:
            lines.append('"%s c %s",' % (code[c], c))
        for j, row in enumerate(self.px):
            s = "".join(code[c] for c in row)
            lines.append('"%s"%s' % (s, "," if j + 1 < self.h else ""))
        lines.append("};")
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
