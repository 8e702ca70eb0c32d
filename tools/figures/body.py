# The footballer body at four levels of detail, built from the skeleton's rest layout:
# 3 full (`Footballer_Body`), 2 mid (`Broadcast` of the full model), 1 compact
# (`Broadcast` of the compact model), 0 far (`player_wide`, mitten hands, no face).
import math

from geometry import (TRIM, SHORTS, SOCKS, BOOTS, BAND, SKIN, SHIRT, X, Y, Z, Mesh, Ring, add, sub, mul,
                      norm, cross, length, lerp, smooth, blend, sweep)

# Per detail level: sides of each tube.
SIDES = {
    3: dict(torso=36, leg=22, arm=18, foot=18, palm=12, finger=6, head=56, neck=20),
    2: dict(torso=20, leg=13, arm=10, foot=10, palm=6, finger=4, head=24, neck=10),
    1: dict(torso=16, leg=10, arm=8, foot=8, palm=5, finger=3, head=18, neck=8),
    0: dict(torso=6, leg=4, arm=4, foot=4, palm=3, finger=0, head=5, neck=0),
}

# The head in the Head bone's frame: ellipsoid centre and radii, eyes, mouth.
HEAD_C = (0.0, 0.045, 0.02)
HEAD_R = (0.078, 0.12, 0.097)
EYE_Y, EYE_X = 0.045, 0.032
MOUTH_Y = -0.0234
CROWN_Y, CHIN_Y = 0.165, -0.075


def pick(levels, detail, keep):
    """A subset of ring levels for lower detail: every `step`-th plus those in keep."""
    if detail == 3:
        return levels
    step = {2: 2, 1: 3, 0: 5}[detail]
    return [y for i, y in enumerate(levels) if i % step == 0 or y in keep or i == len(levels) - 1]


class Body:
    def __init__(self, glob, names, detail):
        self.g, self.n, self.detail = glob, names, detail
        self.s = SIDES[detail]
        self.mesh = Mesh()
        self.part_of_face = []  # far body: the part id of each face

    def pos(self, name):
        return self.g[self.n[name]]

    # ---- UV helpers (image coordinates, see uv_layout.md) ----
    def uv_limb(self, side, kf, v, rect_u0):
        return (rect_u0 + 0.25 * kf, v)

    def build(self):
        self.torso()
        for side in (0, 1):
            self.leg(side)
            self.foot(side)
            self.arm(side)
            self.hand(side)
        self.neck()
        self.head()
        return self.mesh

    # ---- torso ----
    def torso(self):
        # y, half width, half depth, centre z
        prof = [(0.835, 0.11, 0.085, 0.0), (0.86, 0.148, 0.1, 0.0), (0.92, 0.163, 0.108, 0.0), (0.97, 0.16, 0.104, 0.0),
                (1.0, 0.152, 0.1, 0.002), (1.05, 0.148, 0.098, 0.004), (1.10, 0.152, 0.104, 0.006),
                (1.16, 0.162, 0.11, 0.008), (1.22, 0.17, 0.114, 0.006), (1.28, 0.178, 0.112, 0.002),
                (1.33, 0.186, 0.106, -0.002), (1.37, 0.19, 0.098, -0.006), (1.40, 0.178, 0.088, -0.01),
                (1.425, 0.14, 0.075, -0.012), (1.445, 0.095, 0.065, -0.012), (1.46, 0.062, 0.056, -0.012)]
        keep = {0.835, 0.97, 1.0, 1.46, 1.37}
        levels = pick([p[0] for p in prof], self.detail, keep)
        prof = [p for p in prof if p[0] in levels]
        B = self.n

        def weights(y):
            if y < 0.98:
                return {"Hips": 1.0}
            if y < 1.10:
                return blend({"Hips": 1.0}, {"Spine": 1.0}, smooth(0.98, 1.10, y))
            if y < 1.24:
                return blend({"Spine": 1.0}, {"Chest": 1.0}, smooth(1.10, 1.24, y))
            return blend({"Chest": 1.0}, {"Neck": 1.0}, 0.5 * smooth(1.42, 1.46, y))

        def vweights(p, w):
            # The shoulders follow the upper arms part of the way.
            for side, s in ((0, 1), (1, -1)):
                t = 0.55 * smooth(0.11, 0.19, s * p[0]) * smooth(1.28, 1.38, p[1])
                if t > 0:
                    w = blend(w, {"UpperArm_" + "LR"[side]: 1.0}, t)
            return w

        rings = [Ring((0, y, cz), X, Z, hw, hd, weights(y), SHORTS if y < 0.99 else SHIRT) for y, hw, hd, cz in prof]

        def uv(ri, kf, p, surf, fk):
            if surf == SHIRT:
                front = 0.25 <= fk <= 0.75
                u = 0.25 + p[0] if front else 0.75 - p[0]
                return (min(max(u, 0.0 if front else 0.5), 0.5 if front else 1.0), min(0.75, max(0.0, (1.45 - p[1]) / 0.8)))
            return (kf, (1.0 - p[1]) / 0.3)

        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["torso"], uv, "torso", cap_start=True, cap_end=False, vertex_weights=vweights)
        self.parts(start, lambda f: "shirt" if f[2] == SHIRT else "shorts")

    def parts(self, start, fn):
        for f in self.mesh.faces[start:]:
            self.part_of_face.append(fn(f))

    # ---- legs ----
    def leg(self, side):
        s = 1 if side == 0 else -1
        L = "LR"[side]
        hip, knee, ankle = self.pos("Thigh_" + L), self.pos("Shin_" + L), self.pos("Foot_" + L)
        levels = [1.0, 0.945, 0.88, 0.80, 0.72, 0.70, 0.66, 0.60, 0.545, 0.505, 0.47, 0.455, 0.445, 0.40,
                  0.33, 0.25, 0.18, 0.13, 0.095]
        levels = pick(levels, self.detail, {1.0, 0.70, 0.505, 0.455, 0.445, 0.095, 0.72})

        def radius(y):
            if y > 0.945:
                return 0.083
            if y > 0.52:
                return lerp(0.083, 0.052, (0.945 - y) / 0.425) + 0.006 * math.sin((0.945 - y) / 0.425 * math.pi)
            if y > 0.44:
                return 0.05
            return lerp(0.05, 0.03, (0.44 - y) / 0.34) + 0.012 * math.exp(-((y - 0.36) / 0.07) ** 2)

        def surface(y):
            if y > 0.70:
                return SHORTS
            if y > 0.455:
                return SKIN
            if y > 0.445:
                return BAND
            return SOCKS

        def weights(y):
            if y > 0.93:
                return blend({"Thigh_" + L: 1.0}, {"Hips": 1.0}, 0.5 * smooth(0.93, 1.0, y))
            if y > 0.54:
                return {"Thigh_" + L: 1.0}
            if y > 0.47:
                return blend({"Thigh_" + L: 1.0}, {"Shin_" + L: 1.0}, smooth(0.54, 0.47, y))
            if y > 0.12:
                return {"Shin_" + L: 1.0}
            return blend({"Shin_" + L: 1.0}, {"Foot_" + L: 1.0}, 0.5 * smooth(0.12, 0.09, y))

        rings = []
        for y in levels:
            r = radius(y) + (0.014 if y > 0.70 else 0.0)
            cz = -0.008 * math.exp(-((y - 0.36) / 0.08) ** 2)
            rings.append(Ring((hip[0], y, cz), X, Z, r, r * 0.97, weights(y), surface(y)))
        u0 = 0.5 if side == 0 else 0.75

        def uv(ri, kf, p, surf, fk):
            if surf in (SKIN, BAND):
                return (u0 + 0.25 * kf, 0.5 + 0.5 * (0.70 - p[1]) / 0.245)
            if surf == SHORTS:
                return ((0.0 if side == 0 else 0.5) + 0.5 * kf, (1.0 - p[1]) / 0.3)
            return ((0.0 if side == 0 else 0.5) + 0.5 * kf, (0.455 - p[1]) / 0.36)

        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["leg"], uv, "leg_" + L, cap_end=True)
        self.parts(start, lambda f: {SHORTS: "shorts", SKIN: "skin", BAND: "socks", SOCKS: "socks"}[f[2]])

    # ---- feet (boots) ----
    def foot(self, side):
        L = "LR"[side]
        a = self.pos("Foot_" + L)
        # z, centre y, half width, half height (foot frame: the ankle at the origin)
        prof = [(-0.079, -0.05, 0.022, 0.028), (-0.068, -0.042, 0.036, 0.042), (-0.045, -0.033, 0.042, 0.052),
                (-0.01, -0.027, 0.045, 0.058), (0.03, -0.042, 0.047, 0.043), (0.07, -0.058, 0.047, 0.027),
                (0.11, -0.066, 0.044, 0.019), (0.145, -0.071, 0.036, 0.014), (0.168, -0.074, 0.022, 0.01)]
        if self.detail < 3:
            prof = [prof[i] for i in ((0, 2, 3, 5, 7, 8) if self.detail >= 1 else (0, 3, 5, 8))]
        rings = []
        for z, cy, hw, hh in prof:
            w = {"Foot_" + L: 1.0}
            rings.append(Ring((a[0], a[1] + cy, a[2] + z), X, Y, hw, hh, w, BOOTS))
        first = len(self.mesh.verts)

        def uv(ri, kf, p, surf, fk):
            return (kf, ri / max(1, len(rings) - 1))

        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["foot"], uv, "foot_" + L, cap_start=True, cap_end=True,
              vertex_weights=lambda p, w: blend(w, {"Shin_" + L: 1.0}, 0.35 * smooth(a[1] - 0.01, a[1] + 0.03, p[1])))
        sole = a[1] - 0.085
        for i in range(first, len(self.mesh.verts)):
            p = self.mesh.verts[i]
            if p[1] < sole:
                self.mesh.verts[i] = (p[0], sole, p[2])
        faces = self.mesh.faces
        for fi in range(start, len(faces)):
            idx, uvs, surf = faces[fi]
            if max(self.mesh.verts[i][1] for i in idx) < sole + 0.006:
                faces[fi] = (idx, uvs, TRIM)
        self.parts(start, lambda f: "boots")

    # ---- arms ----
    def arm(self, side):
        s = 1 if side == 0 else -1
        L = "LR"[side]
        sh, el, wr = self.pos("UpperArm_" + L), self.pos("Forearm_" + L), self.pos("Hand_" + L)
        levels = [1.455, 1.44, 1.41, 1.37, 1.32, 1.27, 1.235, 1.22, 1.20, 1.155, 1.125, 1.10, 1.06, 1.00,
                  0.95, 0.90, 0.875]
        levels = pick(levels, self.detail, {1.455, 1.235, 1.22, 1.125, 0.875})

        def radius(y):
            top = sh[1] + 0.045
            if y > sh[1]:
                return 0.048 * math.sqrt(max(0.05, 1 - ((y - sh[1]) / (top - sh[1] + 0.005)) ** 2))
            if y > el[1]:
                t = (sh[1] - y) / (sh[1] - el[1])
                return lerp(0.05, 0.037, t) + 0.004 * math.sin(t * math.pi)
            t = (el[1] - y) / (el[1] - wr[1])
            return lerp(0.039, 0.026, t) + 0.005 * math.sin(min(1.0, t * 1.6) * math.pi)

        def weights(y):
            if y > sh[1] - 0.02:
                return blend({"UpperArm_" + L: 1.0}, {"Chest": 1.0}, 0.5 * smooth(sh[1] - 0.02, sh[1] + 0.05, y))
            if y > el[1] + 0.04:
                return {"UpperArm_" + L: 1.0}
            if y > el[1] - 0.04:
                return blend({"UpperArm_" + L: 1.0}, {"Forearm_" + L: 1.0}, smooth(el[1] + 0.04, el[1] - 0.04, y))
            if y > wr[1] + 0.04:
                return {"Forearm_" + L: 1.0}
            return blend({"Forearm_" + L: 1.0}, {"Hand_" + L: 1.0}, 0.4 * smooth(wr[1] + 0.04, wr[1], y))

        rings = []
        for y in levels:
            sleeve = y >= 1.22
            # The sleeve stands off the arm, less so over the shoulder where the shirt lies on it.
            r = radius(y) + (0.011 - 0.006 * smooth(sh[1] - 0.03, sh[1] + 0.04, y) if sleeve else 0.0)
            rz = r * (1.0 if y > el[1] else 0.88 + 0.12 * (y - wr[1]) / (el[1] - wr[1]))
            rings.append(Ring((sh[0], y, sh[2]), X, Z, r, rz, weights(y), SHIRT if sleeve else SKIN))
        u0 = 0.5 if side == 0 else 0.75

        def uv(ri, kf, p, surf, fk):
            if surf == SHIRT:
                return ((0.0 if side == 0 else 0.5) + 0.5 * kf, 0.75 + 0.25 * min(1.0, (1.46 - p[1]) / 0.24))
            return (u0 + 0.25 * kf, 0.5 * min(1.0, max(0.0, (1.22 - p[1]) / (1.22 - wr[1]))))

        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["arm"], uv, "arm_" + L, cap_start=True, cap_end=True)
        self.parts(start, lambda f: "sleeve" if f[2] == SHIRT else "skin")

    # ---- hands ----
    def hand(self, side):
        L = "LR"[side]
        w = self.pos("Hand_" + L)
        tag = "hand_" + L
        u0 = 0.0 if side == 0 else 0.25

        def uv(ri, kf, p, surf, fk):
            back = fk < 0.5
            return (u0 + (0.0 if back else 0.125) + 0.125 * min(1.0, max(0.0, (p[2] + 0.06) / 0.12)),
                    0.5 + 0.25 * min(1.0, max(0.0, (w[1] + 0.02 - p[1]) / 0.21)))

        # Palm: thin across x (the palm faces the thigh), wide along z.
        far = self.detail == 0
        prof = [(0.018, 0.02, 0.026), (0.0, 0.019, 0.031), (-0.035, 0.0175, 0.041), (-0.07, 0.0165, 0.045),
                (-0.09, 0.0145, 0.043)]
        if far:
            prof = [(0.01, 0.02, 0.028), (-0.05, 0.018, 0.044), (-0.13, 0.014, 0.04), (-0.175, 0.008, 0.02)]
        elif self.detail < 3:
            prof = [prof[i] for i in (0, 2, 4)]
        rings = []
        for dy, rx, rz in prof:
            t = smooth(0.018, -0.01, dy)
            wt = blend({"Forearm_" + L: 1.0}, {"Hand_" + L: 1.0}, 0.6 + 0.4 * t)
            rings.append(Ring((w[0], w[1] + dy, w[2] + 0.002), X, Z, rx, rz, wt, SKIN))
        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["palm"], uv, tag, cap_start=True, cap_end=True)
        self.parts(start, lambda f: "skin")
        if far:
            return
        radii = {"Thumb": 0.0105, "Index": 0.0088, "Middle": 0.009, "Ring": 0.0085, "Pinky": 0.0075}
        tips = {"Thumb": 0.024, "Index": 0.022, "Middle": 0.024, "Ring": 0.022, "Pinky": 0.019}
        for d in ("Thumb", "Index", "Middle", "Ring", "Pinky"):
            j = [self.pos("%s%d_%s" % (d, i, L)) for i in (1, 2, 3)]
            dirs = [norm(sub(j[1], j[0])), norm(sub(j[2], j[1])), norm(sub(j[2], j[1]))]
            tip = add(j[2], mul(dirs[2], tips[d]))
            pts = j + [tip]
            names = ["%s%d_%s" % (d, i, L) for i in (1, 2, 3)]
            # (point, weights, radius scale) along the finger.
            stations = []  # (point, weights, radius scale, axis)
            base = sub(j[0], mul(dirs[0], 0.012 if d != "Thumb" else 0.006))
            stations.append((base, blend({"Hand_" + L: 1.0}, {names[0]: 1.0}, 0.3), 1.05, dirs[0]))
            if self.detail == 3:
                for seg in range(3):
                    a, b = pts[seg], pts[seg + 1]
                    if seg > 0:
                        stations.append((a, blend({names[seg - 1]: 1.0}, {names[seg]: 1.0}, 0.5), 1.0 - 0.07 * seg,
                                         norm(add(dirs[seg - 1], dirs[seg]))))
                    stations.append((add(a, mul(sub(b, a), 0.5)), {names[seg]: 1.0}, 0.97 - 0.07 * seg, dirs[seg]))
                stations.append((add(j[2], mul(dirs[2], tips[d] * 0.85)), {names[2]: 1.0}, 0.78, dirs[2]))
            else:
                stations.append((j[1], blend({names[0]: 1.0}, {names[1]: 1.0}, 0.5), 0.95, dirs[1]))
                stations.append((j[2], blend({names[1]: 1.0}, {names[2]: 1.0}, 0.5), 0.88, dirs[2]))
                stations.append((add(j[2], mul(dirs[2], tips[d] * 0.8)), {names[2]: 1.0}, 0.75, dirs[2]))
            rings = []
            for p, wt, sc, axis in stations:
                u = norm(cross(axis, Z)) if abs(axis[2]) < 0.9 else X
                v = norm(cross(u, axis))
                r = radii[d] * sc
                rings.append(Ring(p, u, v, r, r * 0.9, wt, SKIN))
            start = len(self.mesh.faces)
            sweep(self.mesh, rings, self.s["finger"], uv, tag, cap_end=True)
            self.parts(start, lambda f: "skin")

    # ---- neck and head ----
    def head_pos(self):
        return self.pos("Head")

    def neck(self):
        if self.s["neck"] == 0:
            return
        h = self.head_pos()
        levels = [1.37, 1.41, 1.44, 1.465, 1.485, 1.50]
        if self.detail < 3:
            levels = [1.37, 1.44, 1.50]

        def weights(y):
            if y < 1.43:
                return blend({"Chest": 1.0}, {"Neck": 1.0}, smooth(1.37, 1.43, y))
            return blend({"Neck": 1.0}, {"Head": 1.0}, smooth(1.45, 1.50, y))

        rings = [Ring((0, y, h[2] - 0.012), X, Z, 0.05, 0.049, weights(y), SKIN) for y in levels]

        def uv(ri, kf, p, surf, fk):
            return (0.5 * kf, min(0.5, 0.39 + 0.11 * (1.50 - p[1]) / 0.13))

        start = len(self.mesh.faces)
        sweep(self.mesh, rings, self.s["neck"], uv, "neck")
        self.parts(start, lambda f: "skin")

    def head(self):
        h = self.head_pos()
        sides = self.s["head"]
        if self.detail == 3:
            levels = [0.158, 0.148, 0.135, 0.12, 0.105, 0.09, 0.078, 0.068, 0.06, 0.052, 0.0455, 0.039, 0.032,
                      0.024, 0.015, 0.006, -0.003, -0.01, -0.016, -0.0205, MOUTH_Y + 0.0002, MOUTH_Y - 0.0002,
                      -0.027, -0.033, -0.041, -0.05, -0.058, -0.065, -0.071]
        elif self.detail == 2:
            levels = [0.155, 0.13, 0.1, 0.072, 0.045, 0.015, -0.015, -0.04, -0.062, -0.072]
        elif self.detail == 1:
            levels = [0.15, 0.115, 0.075, 0.04, 0.0, -0.035, -0.065]
        else:
            levels = [0.14, 0.07, 0.0, -0.06]
        rings = []
        for y in levels:
            c = math.sqrt(max(0.0, 1 - ((y - HEAD_C[1]) / HEAD_R[1]) ** 2))
            jaw = 1 - 0.22 * smooth(0.0, -0.07, y)
            rings.append(Ring(add(h, (0, y, HEAD_C[2])), X, Z, HEAD_R[0] * c * jaw, HEAD_R[2] * c, {"Head": 1.0}, SKIN,
                              shape=None))

        def uv(ri, kf, p, surf, fk):
            return (0.5 * kf, min(0.39, max(0.0, 0.39 * (CROWN_Y - (p[1] - h[1])) / (CROWN_Y - CHIN_Y))))

        first_v = len(self.mesh.verts)
        start = len(self.mesh.faces)
        sweep(self.mesh, rings, sides, uv, "head", cap_start=True, cap_end=False)
        # Sculpt the face: nose, brow, lips, chin, eye sockets, a fuller back of the skull.
        for i in range(first_v, len(self.mesh.verts)):
            p = sub(self.mesh.verts[i], h)
            self.mesh.verts[i] = add(h, face_sculpt(p))
        if self.detail == 3:
            keep = []
            for f in self.mesh.faces[start:]:
                cen = mul(sub(centroid(self.mesh, f[0]), h), 1.0)
                eye = ((abs(cen[0]) - EYE_X) / 0.0135) ** 2 + ((cen[1] - EYE_Y) / 0.0068) ** 2 < 1 and cen[2] > 0.04
                mouth = abs(cen[1] - MOUTH_Y) < 0.0003 and abs(cen[0]) < 0.025 and cen[2] > 0.05
                if not (eye or mouth):
                    keep.append(f)
            self.mesh.faces[start:] = keep
        self.parts(start, lambda f: "skin" if self.detail > 0 else "hair")
        if self.detail == 0:
            # The far body's head: the upper half reads as hair.
            for k in range(start, len(self.mesh.faces)):
                c = sub(centroid(self.mesh, self.mesh.faces[k][0]), h)
                front = c[2] > 0.04 and c[1] < 0.1
                self.part_of_face[k] = "skin" if (c[1] < 0.06 or front) else "hair"


def centroid(mesh, idx):
    s = (0.0, 0.0, 0.0)
    for i in idx:
        s = add(s, mesh.verts[i])
    return mul(s, 1.0 / len(idx))


def face_sculpt(p):
    """Head-frame position of the plain ellipsoid moved into a face."""
    x, y, z = p
    front = smooth(0.02, 0.07, z)
    nose = 0.021 * math.exp(-(x / 0.011) ** 2 - ((y - 0.012) / 0.019) ** 2) * front
    nose += 0.006 * math.exp(-(x / 0.009) ** 2 - ((y - 0.04) / 0.012) ** 2) * front
    brow = 0.005 * math.exp(-((abs(x) - 0.03) / 0.02) ** 2 - ((y - 0.066) / 0.008) ** 2) * front
    lips = 0.006 * math.exp(-(x / 0.02) ** 2 - ((y - MOUTH_Y) / 0.009) ** 2) * front
    chin = 0.007 * math.exp(-(x / 0.018) ** 2 - ((y + 0.062) / 0.012) ** 2) * front
    socket = -0.009 * math.exp(-((abs(x) - EYE_X) / 0.014) ** 2 - ((y - EYE_Y) / 0.011) ** 2) * front
    cheek = 0.004 * math.exp(-((abs(x) - 0.05) / 0.015) ** 2 - ((y - 0.012) / 0.02) ** 2) * front
    back = -0.006 * smooth(-0.02, -0.07, z) * smooth(-0.03, 0.05, y)
    return (x * (1 + 0.06 * smooth(0.03, -0.06, z) * smooth(0.0, 0.06, y)), y, z + nose + brow + lips + chin + socket + cheek + back)
