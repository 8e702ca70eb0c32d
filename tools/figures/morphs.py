# The 39 morph targets of the full body, by slot. Each target moves only its region: the
# hands for the grips, the body for the body shapes, the face (head vertices) for the
# rest. Weights may be negative (the eyelids widen, the asymmetries swing to the other side).
import math

from body import EYE_X, EYE_Y, MOUTH_Y
from geometry import add, sub, mul, norm, length, smooth

# Slot names, in order; the game addresses them by index.
NAMES = [
    "eyelids", "grip_R", "body_belly", "body_chest", "body_shoulders", "body_thighs", "body_arms",
    "jaw_open", "pucker", "brow_raise_L", "brow_raise_R", "lip_press", "squint", "smile", "grimace",
    "frown", "lip_raise", "pain", "grip_L", "smile_asym", "blink_asym", "scan_0", "scan_1", "mouth_shift",
    "scan_2", "scan_3", "scan_4", "scan_5", "scan_6", "structure_x", "structure_y", "eye_spacing",
    "cheek_L", "cheek_R", "sneer_L", "sneer_R", "scan_7", "scan_8", "scan_9",
]
assert len(NAMES) == 39

CUTOFF = 0.02  # falloff below which a target leaves a vertex exactly where it is


def g(p, c, r):
    d = sub(p, c)
    e = math.exp(-(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / (r * r))
    return e if e > CUTOFF else 0.0


def gs(p, c, r):
    """g for an anisotropic radius (rx, ry, rz)."""
    d = sub(p, c)
    e = math.exp(-((d[0] / r[0]) ** 2 + (d[1] / r[1]) ** 2 + (d[2] / r[2]) ** 2))
    return e if e > CUTOFF else 0.0


def front(p):
    return 1.0 if p[2] > 0.03 else 0.0


def eyelid(p, side):
    """Closing the lids of one eye (side +1 left, −1 right): the upper lid comes down most."""
    c = (side * EYE_X, EYE_Y, 0.09)
    w = gs(p, c, (0.022, 0.014, 0.04)) * front(p)
    if w == 0.0 or p[0] * side < 0:
        return (0.0, 0.0, 0.0)
    # The lids meet on the eye's middle line: each lid vertex moves by its own height
    # above (or below) it, the upper lid a touch past so that they close.
    dy = p[1] - EYE_Y
    amount = -dy * (1.08 if dy > 0 else 0.92)
    return (0.0, amount * w, 0.002 * w)


def face_delta(slot, p):
    """Head-frame displacement of head vertex p for a face target."""
    fr = front(p)
    L, R = 1.0, -1.0
    mouth = (0.0, MOUTH_Y, 0.1)
    if slot == 0:
        a, b = eyelid(p, L), eyelid(p, R)
        return add(a, b)
    if slot == 20:  # blink asymmetry: the left eye closes, the right opens (signed)
        a, b = eyelid(p, L), eyelid(p, R)
        return sub(a, b)
    if slot == 7:  # jaw open: the chin and lower lip drop and draw back
        w = gs(p, (0.0, -0.06, 0.06), (0.06, 0.045, 0.08)) * smooth(MOUTH_Y + 0.001, MOUTH_Y - 0.004, p[1])
        return (0.0, -0.018 * w, -0.005 * w)
    if slot == 8:  # pucker
        w = gs(p, mouth, (0.03, 0.015, 0.03)) * fr
        return (-0.25 * p[0] * w, 0.0, 0.006 * w)
    if slot in (9, 10):  # brow raise of one side
        s = L if slot == 9 else R
        w = gs(p, (s * 0.032, 0.068, 0.1), (0.024, 0.014, 0.04)) * fr
        return (0.0, 0.005 * w, 0.0)
    if slot == 11:  # lips pressed
        w = gs(p, mouth, (0.028, 0.01, 0.03)) * fr
        return (0.0, -(p[1] - MOUTH_Y) * 0.5 * w, -0.002 * w)
    if slot == 12:  # squint: lower lids up, cheeks up a touch
        w = (gs(p, (EYE_X, EYE_Y - 0.01, 0.09), (0.02, 0.01, 0.04)) +
             gs(p, (-EYE_X, EYE_Y - 0.01, 0.09), (0.02, 0.01, 0.04))) * fr
        return (0.0, 0.003 * w, 0.001 * w)
    if slot == 13:  # smile: corners out and up
        out = (0.0, 0.0, 0.0)
        for s in (L, R):
            w = gs(p, (s * 0.024, MOUTH_Y, 0.09), (0.018, 0.014, 0.04)) * fr
            out = add(out, (s * 0.006 * w, 0.007 * w, -0.002 * w))
        return out
    if slot == 14:  # grimace: corners wide, lips apart
        out = (0.0, 0.0, 0.0)
        for s in (L, R):
            w = gs(p, (s * 0.022, MOUTH_Y, 0.09), (0.02, 0.015, 0.04)) * fr
            out = add(out, (s * 0.006 * w, -0.001 * w, -0.002 * w))
        return out
    if slot == 15:  # frown: brows down and together
        w = gs(p, (0.0, 0.066, 0.1), (0.05, 0.014, 0.04)) * fr
        return (-0.15 * p[0] * w, -0.004 * w, 0.001 * w)
    if slot == 16:  # upper lip raise
        w = gs(p, (0.0, MOUTH_Y + 0.008, 0.1), (0.025, 0.008, 0.04)) * fr
        return (0.0, 0.003 * w, 0.001 * w)
    if slot == 17:  # pain: inner brows up, eyes squeezed
        w = gs(p, (0.0, 0.066, 0.1), (0.02, 0.014, 0.04)) * fr
        v = (gs(p, (EYE_X, EYE_Y, 0.09), (0.02, 0.012, 0.04)) + gs(p, (-EYE_X, EYE_Y, 0.09), (0.02, 0.012, 0.04))) * fr
        return (0.0, 0.004 * w - 0.002 * v * (1 if p[1] > EYE_Y else -1), 0.0)
    if slot == 19:  # smile asymmetry: the left corner up, the right down (signed)
        out = (0.0, 0.0, 0.0)
        for s in (L, R):
            w = gs(p, (s * 0.024, MOUTH_Y, 0.09), (0.018, 0.014, 0.04)) * fr
            out = add(out, (0.0, s * 0.004 * w, 0.0))
        return out
    if slot == 23:  # mouth shift to the left (signed)
        w = gs(p, mouth, (0.035, 0.016, 0.04)) * fr
        return (0.004 * w, 0.0, 0.0)
    if slot == 29:  # face structure: wider
        w = gs(p, (0.0, -0.01, 0.05), (0.08, 0.06, 0.1)) * smooth(-0.02, 0.03, p[2])
        return (0.08 * p[0] * w, 0.0, 0.0)
    if slot == 30:  # face structure: longer jaw
        w = gs(p, (0.0, -0.05, 0.06), (0.07, 0.04, 0.08)) * smooth(0.01, -0.03, p[1])
        return (0.0, -0.006 * w, 0.002 * w)
    if slot == 31:  # eyes further apart
        out = (0.0, 0.0, 0.0)
        for s in (L, R):
            w = gs(p, (s * EYE_X, EYE_Y, 0.09), (0.016, 0.012, 0.04)) * fr
            out = add(out, (s * 0.003 * w, 0.0, 0.0))
        return out
    if slot in (32, 33):  # cheek lift of one side
        s = L if slot == 32 else R
        w = gs(p, (s * 0.042, 0.012, 0.085), (0.02, 0.018, 0.04)) * fr
        return (0.0, 0.004 * w, 0.002 * w)
    if slot in (34, 35):  # sneer of one side: the nostril and the upper lip up
        s = L if slot == 34 else R
        w = gs(p, (s * 0.014, 0.0, 0.11), (0.012, 0.018, 0.04)) * fr
        return (0.0, 0.004 * w, 0.0)
    scan = {21: 0, 22: 1, 24: 2, 25: 3, 26: 4, 27: 5, 28: 6, 36: 7, 37: 8, 38: 9}
    if slot in scan:
        i = scan[slot]
        # Ten identity shapes: nose width, nose length, jaw width, chin, cheekbones, brow
        # ridge, lip fullness, eye depth, forehead, face depth.
        shapes = [
            ((0.0, 0.012, 0.12), (0.018, 0.02, 0.03), lambda q: (0.25 * q[0], 0.0, 0.0)),
            ((0.0, 0.015, 0.12), (0.012, 0.025, 0.03), lambda q: (0.0, -0.002, 0.004)),
            ((0.0, -0.05, 0.04), (0.08, 0.03, 0.08), lambda q: (0.08 * q[0], 0.0, 0.0)),
            ((0.0, -0.065, 0.09), (0.025, 0.015, 0.04), lambda q: (0.0, -0.003, 0.004)),
            ((0.0, 0.015, 0.07), (0.07, 0.015, 0.05), lambda q: (0.05 * q[0], 0.0, 0.002)),
            ((0.0, 0.066, 0.1), (0.05, 0.01, 0.04), lambda q: (0.0, 0.0, 0.004)),
            (mouth, (0.026, 0.01, 0.03), lambda q: (0.0, 0.25 * (q[1] - MOUTH_Y), 0.002)),
            ((0.0, EYE_Y, 0.09), (0.06, 0.012, 0.04), lambda q: (0.0, 0.0, -0.003)),
            ((0.0, 0.11, 0.07), (0.06, 0.03, 0.05), lambda q: (0.0, 0.003, 0.003)),
            ((0.0, 0.0, 0.1), (0.06, 0.08, 0.04), lambda q: (0.0, 0.0, 0.005)),
        ]
        c, r, fn = shapes[i]
        w = gs(p, c, r) * (fr if i != 2 else 1.0)
        d = fn(p)
        return (d[0] * w, d[1] * w, d[2] * w)
    raise ValueError(slot)


def grip_delta(p, wrist, side):
    """Grip: the hand tightens, the palm hollows and the finger pads press in."""
    s = 1 if side == 0 else -1
    d = sub(p, wrist)
    t = smooth(0.0, -0.1, d[1])
    # Toward the palm side (−x for the left hand, +x for the right) and a little shorter.
    return (-s * 0.004 * t, 0.003 * t, -0.15 * d[2] * t * 0.2)


def body_delta(slot, p, tag):
    x, y, z = p
    if slot == 2 and tag == "torso":  # belly
        w = math.exp(-((y - 1.02) / 0.08) ** 2) * smooth(-0.02, 0.06, z)
        return (0.0, 0.0, 0.025 * w) if w > CUTOFF else (0.0, 0.0, 0.0)
    if slot == 3 and tag == "torso":  # chest
        w = math.exp(-((y - 1.26) / 0.07) ** 2) * smooth(0.0, 0.07, z)
        return (0.0, 0.0, 0.015 * w) if w > CUTOFF else (0.0, 0.0, 0.0)
    if slot == 4 and tag in ("torso", "arm_L", "arm_R"):  # shoulders broader
        w = smooth(1.28, 1.4, y) * smooth(0.08, 0.18, abs(x))
        return (math.copysign(0.012, x) * w, 0.0, 0.0) if w > CUTOFF else (0.0, 0.0, 0.0)
    if slot == 5 and tag in ("leg_L", "leg_R"):  # thighs
        c = 0.09 if tag == "leg_L" else -0.09
        w = math.exp(-((y - 0.72) / 0.12) ** 2)
        return (0.15 * (x - c) * w, 0.0, 0.15 * z * w) if w > CUTOFF else (0.0, 0.0, 0.0)
    if slot == 6 and tag in ("arm_L", "arm_R"):  # arms
        c = 0.185 if tag == "arm_L" else -0.185
        w = math.exp(-((y - 1.25) / 0.08) ** 2) + 0.6 * math.exp(-((y - 1.0) / 0.06) ** 2)
        return (0.15 * (x - c) * w, 0.0, 0.15 * (z + 0.01) * w) if w > CUTOFF else (0.0, 0.0, 0.0)
    return (0.0, 0.0, 0.0)


def targets(mesh, glob, names):
    """[(name, per-vertex deltas)] for the full body, slot by slot."""
    head = glob[names["Head"]]
    wrists = [glob[names["Hand_L"]], glob[names["Hand_R"]]]
    out = []
    for slot, name in enumerate(NAMES):
        deltas = []
        for p, tag in zip(mesh.verts, mesh.tags):
            d = (0.0, 0.0, 0.0)
            if slot in (1, 18):
                side = 1 if slot == 1 else 0
                if tag == "hand_" + "LR"[side]:
                    d = grip_delta(p, wrists[side], side)
            elif 2 <= slot <= 6:
                d = body_delta(slot, p, tag)
            elif tag == "head":
                d = face_delta(slot, sub(p, head))
            deltas.append(d)
        out.append((name, deltas))
    return out
