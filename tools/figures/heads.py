# The rigid head parts, authored in the Head bone's frame: `Scalp` (the hair cap),
# `high_poly` (both eyes), `Teeth`, `Edges` (hairline cards) and the eleven hair cuts as
# card shells of distinct silhouettes, strands as long as HAIR_LENGTH.
import math

from body import EYE_X, EYE_Y, HEAD_C, HEAD_R, MOUTH_Y, face_sculpt
from geometry import CUTS, HAIR_LENGTH, Mesh, add, cross, hash01, lerp, mul, norm, smooth, sub


def surface(th, y):
    """The head's skin at angle th about the vertical axis (front at pi/2) and height y."""
    c = math.sqrt(max(0.0, 1 - ((y - HEAD_C[1]) / HEAD_R[1]) ** 2))
    jaw = 1 - 0.22 * smooth(0.0, -0.07, y)
    p = (HEAD_R[0] * c * jaw * math.cos(th), y, HEAD_C[2] + HEAD_R[2] * c * math.sin(th))
    return face_sculpt(p)


def normal(th, y):
    e = 1e-4
    p = surface(th, y)
    a = sub(surface(th + e, y), p)
    b = sub(surface(th, y - e), p)
    n = norm(cross(a, b))
    out = sub(p, (0.0, HEAD_C[1], HEAD_C[2]))
    return n if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] > 0 else mul(n, -1.0)


def from_front(th):
    """Angle from the forehead, 0 to pi."""
    return abs(math.remainder(th - math.pi / 2, 2 * math.pi))


def hairline(th):
    a = from_front(th)
    keys = [(0.0, 0.108), (0.45, 0.095), (0.8, 0.07), (1.25, 0.045), (1.6, 0.03), (2.2, 0.0), (math.pi, -0.03)]
    for (a0, y0), (a1, y1) in zip(keys, keys[1:]):
        if a <= a1:
            return lerp(y0, y1, (a - a0) / (a1 - a0))
    return keys[-1][1]


TOP = 0.1635


def scalp_point(th, t, lift=0.0):
    """A point of the scalp cap: t 0 at the crown, 1 at the hairline; lifted off the skin."""
    y = lerp(TOP, hairline(th), t)
    return add(surface(th, y), mul(normal(th, y), 0.0015 + lift)), normal(th, y), y


def scalp(cols=40, rows=12):
    m = Mesh()
    grid = []
    for r in range(1, rows + 1):
        t = r / rows
        grid.append([m.vert(scalp_point(2 * math.pi * k / cols, t)[0], {}, "scalp") for k in range(cols)])
    crown = m.vert(add(surface(0.0, TOP), (0.0, 0.0015, 0.0)), {}, "scalp")
    for k in range(cols):
        k2 = (k + 1) % cols
        uv = lambda kk, rr: (kk / cols, rr / rows)  # noqa: E731
        m.face([grid[0][k], grid[0][k2], crown], [uv(k, 1), uv(k + 1, 1), uv(k + 0.5, 0)], 0, outward=(0, 1, 0))
        for r in range(rows - 1):
            idx = [grid[r][k], grid[r][k2], grid[r + 1][k2], grid[r + 1][k]]
            mid = m.verts[idx[0]]
            out = sub(mid, (0.0, HEAD_C[1], HEAD_C[2]))
            m.face(idx, [uv(k, r + 1), uv(k + 1, r + 1), uv(k + 1, r + 2), uv(k, r + 2)], 0, outward=out)
    return m


def card(m, root, n, flow, across, length, lift, width, strip, bend=0.35):
    """One strand card: two segments from the root outward, curving from lift toward flow."""
    d0 = norm(add(mul(n, lift), mul(flow, 1 - lift)))
    d1 = norm(add(mul(n, lift * (1 - bend)), mul(flow, 1 - lift * (1 - bend))))
    mid = add(root, mul(d0, length * 0.5))
    tip = add(mid, mul(d1, length * 0.5))
    h = mul(across, width * 0.5)
    ht = mul(across, width * 0.35)
    v = [m.vert(add(root, mul(h, -1)), {}, "hair"), m.vert(add(root, h), {}, "hair"),
         m.vert(add(mid, h), {}, "hair"), m.vert(add(mid, mul(h, -1)), {}, "hair"),
         m.vert(add(tip, ht), {}, "hair"), m.vert(add(tip, mul(ht, -1)), {}, "hair")]
    u0, u1 = strip / 8.0, (strip + 1) / 8.0
    m.face([v[0], v[1], v[2], v[3]], [(u0, 0.0), (u1, 0.0), (u1, 0.5), (u0, 0.5)], 0, outward=n)
    m.face([v[3], v[2], v[4], v[5]], [(u0, 0.5), (u1, 0.5), (u1, 1.0), (u0, 1.0)], 0, outward=n)


def tangent_flow(th, y, n, direction):
    """`direction` (model frame) projected onto the skin's tangent plane."""
    d = sub(direction, mul(n, n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2]))
    return norm(d) if d != (0.0, 0.0, 0.0) else norm(sub((0.0, -1.0, 0.0), n))


# Per cut: (lift off the skin, card width, columns around, rows crown to hairline, style).
CUT_STYLE = {
    "Coils": (0.75, 0.012, 36, 9, "jitter"),
    "Sweep": (0.3, 0.014, 32, 8, "sweep"),
    "Crest": (0.95, 0.012, 10, 11, "crest"),
    "short04": (0.12, 0.014, 30, 7, "plain"),
    "Braids": (0.08, 0.008, 14, 14, "rows"),
    "Crop": (0.45, 0.013, 32, 8, "plain"),
    "Knot": (0.3, 0.012, 30, 7, "knot"),
    "short01": (0.22, 0.013, 30, 7, "plain"),
    "Twists": (0.9, 0.007, 34, 9, "jitter"),
    "afro01": (1.0, 0.02, 36, 10, "afro"),
    "Waves": (0.28, 0.014, 32, 8, "waves"),
}


def cut(name):
    lift, width, cols, rows, style = CUT_STYLE[name]
    L = HAIR_LENGTH[name]
    m = Mesh()
    seed = sum(ord(c) for c in name)
    for r in range(rows):
        for k in range(cols):
            if style == "crest":
                # A strip over the middle of the head, front to back.
                th = math.pi / 2 + (k / (cols - 1) - 0.5) * 0.5
                t = (r + 0.5) / rows
                y = lerp(TOP, hairline(math.pi / 2), t) if t < 0.5 else lerp(TOP, hairline(-math.pi / 2), 2 * t - 1)
                th = th if t < 0.5 else -th
            else:
                th = 2 * math.pi * (k + 0.5 * (r % 2)) / cols
                t = (r + 0.5) / rows
                y = lerp(TOP, hairline(th), t)
            if style == "rows" and (k % 2):
                continue
            p = add(surface(th, y), mul(normal(th, y), 0.001))
            n = normal(th, y)
            down = (0.0, -1.0, -0.25)
            if style == "sweep":
                down = (0.5 * math.cos(th) + 0.6, -0.6, 0.7)
            if style in ("rows", "crest"):
                down = (0.0, -0.3, -1.0) if style == "rows" else (0.0, 1.0, 0.0)
            flow = tangent_flow(th, y, n, down)
            across = norm(cross(n, flow))
            length = L
            j = hash01(seed, r, k)
            if style == "jitter":
                length *= 0.8 + 0.4 * j
                flow = tangent_flow(th, y, n, add(down, (j - 0.5, 0.0, hash01(seed, k, r) - 0.5)))
                across = norm(cross(n, flow))
            if style == "sweep" and from_front(th) < 0.8:
                length *= 1.6
            if style == "waves":
                flow = tangent_flow(th, y, n, add(down, (0.5 * math.sin(7 * t + 3 * th), 0.0, 0.0)))
                across = norm(cross(n, flow))
            if style == "afro":
                length *= 0.9 + 0.2 * j
            card(m, p, n, flow, across, length, lift, width, int(j * 8) % 8)
    if style == "knot":
        # A bun at the back of the crown.
        c = (0.0, 0.125, -0.07)
        for i in range(24):
            a = 2 * math.pi * i / 24
            for ring in range(3):
                e = (ring - 1) * 0.6
                n = norm((math.cos(a) * math.cos(e), math.sin(e), math.sin(a) * math.cos(e) - 0.3))
                root = add(c, mul(n, 0.018))
                flow = norm(cross(n, (0.0, 1.0, 0.0))) if abs(n[1]) < 0.95 else (1.0, 0.0, 0.0)
                card(m, root, n, flow, norm(cross(n, flow)), 0.02, 0.1, 0.014, (i + ring) % 8)
    return m


def edges():
    """Short cards along the front and temple hairline."""
    m = Mesh()
    for i in range(44):
        th = math.pi / 2 + (i / 43 - 0.5) * 2.6
        y = hairline(th) + 0.002
        n = normal(th, y)
        flow = tangent_flow(th, y, n, (0.0, -1.0, 0.3))
        p = add(surface(th, y), mul(n, 0.0012))
        card(m, p, n, flow, norm(cross(n, flow)), 0.009, 0.12, 0.009, i % 8, bend=0.1)
    return m


def eyes(sides=16, rings=10, r=0.0125):
    m = Mesh()
    for s in (1, -1):
        c = (s * EYE_X, EYE_Y, 0.0935)
        grid = []
        for i in range(1, rings):
            ph = math.pi * i / rings
            grid.append([m.vert(add(c, (r * math.sin(ph) * math.cos(2 * math.pi * k / sides),
                                        r * math.sin(ph) * math.sin(2 * math.pi * k / sides), r * math.cos(ph))),
                                {}, "eye") for k in range(sides)])
        front = m.vert(add(c, (0.0, 0.0, r)), {}, "eye")
        back = m.vert(add(c, (0.0, 0.0, -r)), {}, "eye")

        def uv(p):
            return (0.5 + (p[0] - c[0]) / (2 * r), 0.5 - (p[1] - c[1]) / (2 * r))
        for k in range(sides):
            k2 = (k + 1) % sides
            idx = [front, grid[0][k], grid[0][k2]]
            m.face(idx, [uv(m.verts[i]) for i in idx], 0, outward=(0, 0, 1))
            idx = [back, grid[-1][k], grid[-1][k2]]
            m.face(idx, [uv(m.verts[i]) for i in idx], 0, outward=(0, 0, -1))
            for i in range(rings - 2):
                idx = [grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k]]
                m.face(idx, [uv(m.verts[j]) for j in idx], 0, outward=sub(m.verts[idx[0]], c))
    return m


def teeth(n=12):
    m = Mesh()
    c = (0.0, MOUTH_Y, 0.068)
    for top, y0, y1 in ((True, MOUTH_Y + 0.0008, MOUTH_Y + 0.0095), (False, MOUTH_Y - 0.0088, MOUTH_Y - 0.0008)):
        outer, inner = [], []
        for i in range(n + 1):
            a = -1.05 + 2.1 * i / n
            ro, ri = 0.027, 0.021
            outer.append([m.vert((ro * math.sin(a), y, c[2] + ro * math.cos(a) * 0.9), {}, "teeth") for y in (y0, y1)])
            inner.append([m.vert((ri * math.sin(a), y, c[2] + ri * math.cos(a) * 0.9), {}, "teeth") for y in (y0, y1)])
        for i in range(n):
            fwd = (math.sin(-1.05 + 2.1 * (i + 0.5) / n), 0.0, math.cos(-1.05 + 2.1 * (i + 0.5) / n))
            uv = [(0, 0)] * 4
            m.face([outer[i][0], outer[i + 1][0], outer[i + 1][1], outer[i][1]], uv, 0, outward=fwd)
            m.face([inner[i][0], inner[i + 1][0], inner[i + 1][1], inner[i][1]], uv, 0, outward=mul(fwd, -1))
            m.face([outer[i][1], outer[i + 1][1], inner[i + 1][1], inner[i][1]], uv, 0, outward=(0, 1, 0))
            m.face([outer[i][0], outer[i + 1][0], inner[i + 1][0], inner[i][0]], uv, 0, outward=(0, -1, 0))
    return m


def add_head_parts(make, full):
    """make(name, mesh, material names) creates one rigid object under the armature."""
    make("Scalp", scalp(), ["Hair"])
    make("high_poly", eyes(), ["Eyes"])
    if not full:
        return
    make("Teeth", teeth(), ["Teeth"])
    make("Edges", edges(), ["Hair"])
    for name in CUTS:
        make(name, cut(name), ["Hair"])
