# Mesh geometry for the footballer models, in plain Python (no Blender): swept tubes
# with per-ring skin weights, the head with its eye openings and mouth slit, the hands,
# the head parts and the hair cuts. Coordinates are the model's frame (x to the figure's
# left, y up, z forward, metres); UVs are image coordinates (v downward, see uv_layout.md).
import math

# Surfaces of the body meshes, in their fixed order.
TRIM, SHORTS, SOCKS, BOOTS, BAND, SKIN, SHIRT = range(7)
SURFACES = ["Trim", "Shorts", "Socks", "Boots", "Band", "Skin", "Shirt"]
# Part ids of the far body, carried in COLOR_0.
PART_IDS = {"shirt": 0, "sleeve": 1, "shorts": 2, "socks": 3, "boots": 4, "skin": 5, "hair": 6}

HAIR_LENGTH = {"Coils": 0.022, "Sweep": 0.018, "Crest": 0.027, "short04": 0.004, "Braids": 0.006,
               "Crop": 0.012, "Knot": 0.009, "short01": 0.007, "Twists": 0.028, "afro01": 0.034,
               "Waves": 0.014}
CUTS = ["Coils", "Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "short01", "Twists", "afro01", "Waves"]


def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def length(a): return math.sqrt(dot(a, a))
def norm(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 0 else (0.0, 0.0, 0.0)
def lerp(a, b, t): return a + (b - a) * t
def smooth(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def hash01(*ints):
    """A deterministic number in [0, 1) from integers (no random module, no clock)."""
    h = 2166136261
    for v in ints:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
        h ^= h >> 13
        h = (h * 0x5bd1e995) & 0xFFFFFFFF
        h ^= h >> 15
    return h / 4294967296.0


def read_skeleton(path):
    """[(name, parent index, rest offset)] and the global rest position of each bone."""
    bones = []
    names = {}
    for line in open(path):
        f = line.split()
        if not f or f[0] != "bone":
            continue
        parent = -1 if f[3] == "-" else names[f[3]]
        names[f[2]] = len(bones)
        bones.append((f[2], parent, (float(f[4]), float(f[5]), float(f[6]))))
    glob = []
    for name, parent, off in bones:
        glob.append(off if parent < 0 else add(glob[parent], off))
    return bones, glob, names


class Mesh:
    """Vertices with skin weights and a region tag; faces with per-corner UVs and a surface."""

    def __init__(self):
        self.verts, self.weights, self.tags = [], [], []
        self.faces = []  # (vertex indices, corner uvs, surface)

    def vert(self, p, weights, tag):
        self.verts.append(p)
        self.weights.append(weights)
        self.tags.append(tag)
        return len(self.verts) - 1

    def face(self, idx, uvs, surface, outward=None):
        """A face; `outward` (a direction) flips the winding so the normal points along it."""
        if outward is not None and len(idx) >= 3:
            a, b, c = (self.verts[i] for i in idx[:3])
            n = cross(sub(b, a), sub(c, a))
            if length(n) < 1e-12 and len(idx) == 4:
                n = cross(sub(c, a), sub(self.verts[idx[3]], a))
            if dot(n, outward) < 0:
                idx, uvs = list(reversed(idx)), list(reversed(uvs))
        self.faces.append((list(idx), list(uvs), surface))

    def triangles(self):
        return sum(len(f[0]) - 2 for f in self.faces)


class Ring:
    """One cross-section of a swept tube: centre, two axes, radii, skin weights, the surface
    of the band from this ring to the next, an optional radius shaping by angle."""

    def __init__(self, c, u, v, rx, ry, weights, surface, shape=None):
        self.c, self.u, self.v, self.rx, self.ry = c, u, v, rx, ry
        self.weights, self.surface, self.shape = weights, surface, shape


def sweep(mesh, rings, sides, uvfn, tag, cap_start=False, cap_end=False, vertex_weights=None):
    """Vertices around each ring (k = 0 at −v, turning through −u, +v, +u) and quads between
    rings. uvfn(ring index, k / sides, position, surface, the face's k / sides) gives a corner's UV. Returns the
    vertex index grid."""
    grid = []
    for ri, r in enumerate(rings):
        row = []
        for k in range(sides):
            th = -math.pi / 2 - 2 * math.pi * k / sides
            s = r.shape(th) if r.shape else 1.0
            p = add(r.c, add(mul(r.u, r.rx * s * math.cos(th)), mul(r.v, r.ry * s * math.sin(th))))
            w = vertex_weights(p, r.weights) if vertex_weights else r.weights
            row.append(mesh.vert(p, w, tag))
        grid.append(row)
    for ri in range(len(rings) - 1):
        surf = rings[ri].surface
        for k in range(sides):
            k2 = (k + 1) % sides
            idx = [grid[ri][k], grid[ri][k2], grid[ri + 1][k2], grid[ri + 1][k]]
            fk = (k + 0.5) / sides
            uvs = [uvfn(ri, k / sides, mesh.verts[idx[0]], surf, fk), uvfn(ri, (k + 1) / sides, mesh.verts[idx[1]], surf, fk),
                   uvfn(ri + 1, (k + 1) / sides, mesh.verts[idx[2]], surf, fk), uvfn(ri + 1, k / sides, mesh.verts[idx[3]], surf, fk)]
            mid = mul(add(add(mesh.verts[idx[0]], mesh.verts[idx[1]]), add(mesh.verts[idx[2]], mesh.verts[idx[3]])), 0.25)
            cen = mul(add(rings[ri].c, rings[ri + 1].c), 0.5)
            mesh.face(idx, uvs, surf, outward=sub(mid, cen))
    for end, on in ((0, cap_start), (len(rings) - 1, cap_end)):
        if not on:
            continue
        r = rings[end]
        other = rings[1 if end == 0 else end - 1]
        axis = norm(sub(r.c, other.c))
        tip = add(r.c, mul(axis, 0.35 * min(r.rx, r.ry)))
        ci = mesh.vert(tip, r.weights, tag)
        surf = r.surface if end == 0 else rings[end - 1].surface
        for k in range(sides):
            k2 = (k + 1) % sides
            idx = [grid[end][k], grid[end][k2], ci]
            fk = (k + 0.5) / sides
            uvs = [uvfn(end, k / sides, mesh.verts[idx[0]], surf, fk), uvfn(end, (k + 1) / sides, mesh.verts[idx[1]], surf, fk),
                   uvfn(end, fk, tip, surf, fk)]
            mesh.face(idx, uvs, surf, outward=axis)
    return grid


def blend(a, b, t):
    """Skin weights a and b mixed by t (0: all a)."""
    out = {}
    for k, w in a.items():
        out[k] = out.get(k, 0) + w * (1 - t)
    for k, w in b.items():
        out[k] = out.get(k, 0) + w * t
    return {k: w for k, w in out.items() if w > 1e-4}


X, Y, Z = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)
