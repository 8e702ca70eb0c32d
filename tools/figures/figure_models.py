# Builds the packaged footballer models with headless Blender:
#   blender --background --factory-startup -t 1 --python-exit-code 1 --python figure_models.py --
#           <skeleton.txt> <clips.txt> <output folder>
# writes footballer.glb (full model), player_mobile.glb (compact model) and player_wide
# (the far body, a GLB without extension). Nothing depends on the clock or on random
# draws: the same inputs give the same bytes.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy  # noqa: E402

numpy.bool = bool  # Debian's numpy dropped the alias the glTF add-on still uses

import body  # noqa: E402
import geometry  # noqa: E402
import heads  # noqa: E402
import morphs  # noqa: E402

FPS = 30
# Albedo of the model's own materials (linear RGB); the kit surfaces get the game's materials.
COLORS = {
    "Trim": (0.02, 0.02, 0.025), "Shorts": (0.06, 0.08, 0.16), "Socks": (0.8, 0.8, 0.8),
    "Boots": (0.015, 0.015, 0.018), "Band": (0.85, 0.85, 0.82), "Skin": (0.55, 0.36, 0.26),
    "Shirt": (0.7, 0.08, 0.08), "Wide": (1.0, 1.0, 1.0), "Hair": (0.05, 0.035, 0.025),
    "Eyes": (0.9, 0.9, 0.88), "Teeth": (0.85, 0.82, 0.72),
}


def to_blender(p):
    """Model frame (x left, y up, z forward) to Blender's (x, y back, z up)."""
    return (p[0], -p[2], p[1])


def fresh_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    return scene


def make_armature(bones, glob):
    arm = bpy.data.armatures.new("Armature")
    obj = bpy.data.objects.new("Armature", arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    made = []
    for (name, parent, _), g in zip(bones, glob):
        eb = arm.edit_bones.new(name)
        # Every bone straight up with zero roll: identity rest rotations in the glTF.
        eb.head = to_blender(g)
        eb.tail = to_blender((g[0], g[1] + 0.03, g[2]))
        eb.roll = 0.0
        if parent >= 0:
            eb.parent = made[parent]
            eb.use_connect = False
        made.append(eb)
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in obj.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return obj


def material(name):
    m = bpy.data.materials.get(name)
    if m:
        return m
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    c = COLORS[name]
    bsdf.inputs["Base Color"].default_value = (c[0], c[1], c[2], 1.0)
    bsdf.inputs["Roughness"].default_value = 0.7
    bsdf.inputs["Metallic"].default_value = 0.0
    bsdf.inputs["Specular"].default_value = 0.3
    return m


def mesh_object(name, mesh, arm, material_names, skinned=True, part_colors=None, targets=None):
    """A Blender object from a geometry.Mesh; skinned meshes get vertex groups and an
    armature modifier, rigid ones just sit under the armature (head parts)."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([to_blender(p) for p in mesh.verts], [], [f[0] for f in mesh.faces])
    for mn in material_names:
        me.materials.append(material(mn))
    surfaces = [f[2] for f in mesh.faces]
    me.polygons.foreach_set("material_index", surfaces)
    me.polygons.foreach_set("use_smooth", [True] * len(mesh.faces))
    uv = me.uv_layers.new(name="UVMap")
    flat = []
    for f in mesh.faces:
        for u, v in f[1]:
            flat += [u, 1.0 - v]
    uv.data.foreach_set("uv", flat)
    if part_colors is not None:
        # One colour per vertex (the far body's vertices are not shared between parts).
        col = me.color_attributes.new("Part", "FLOAT_COLOR", "POINT")
        data = [0.0] * (4 * len(mesh.verts))
        for f, part in zip(mesh.faces, part_colors):
            r = geometry.PART_IDS[part] / 8.0 + 1.0 / 16.0
            for i in f[0]:
                data[4 * i:4 * i + 4] = [r, 0.0, 0.0, 1.0]
        col.data.foreach_set("color", data)
    me.update()
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    obj.parent = arm
    if skinned:
        groups = {}
        for b in arm.data.bones:
            groups[b.name] = obj.vertex_groups.new(name=b.name)
        for i, w in enumerate(mesh.weights):
            total = sum(w.values())
            # At most four influences, normalised.
            top = sorted(w.items(), key=lambda kv: (-kv[1], kv[0]))[:4]
            total = sum(v for _, v in top)
            for bone, v in top:
                groups[bone].add([i], v / total, "REPLACE")
        mod = obj.modifiers.new("Armature", "ARMATURE")
        mod.object = arm
    if targets:
        obj.shape_key_add(name="Basis", from_mix=False)
        for tname, deltas in targets:
            key = obj.shape_key_add(name=tname, from_mix=False)
            co = []
            for p, d in zip(mesh.verts, deltas):
                co += to_blender((p[0] + d[0], p[1] + d[1], p[2] + d[2]))
            key.data.foreach_set("co", co)
    return obj


def split_parts(mesh, parts):
    """The far body on one surface, its vertices unshared between parts: the exporter
    writes a vertex's colour once, so a vertex on a part boundary would take either part."""
    out = geometry.Mesh()
    copies = {}
    for (idx, uvs, _), part in zip(mesh.faces, parts):
        new = []
        for i in idx:
            if (i, part) not in copies:
                copies[(i, part)] = out.vert(mesh.verts[i], mesh.weights[i], mesh.tags[i])
            new.append(copies[(i, part)])
        out.faces.append((new, uvs, 0))
    return out


def read_clips(path):
    clips = []
    cur = None
    for line in open(path):
        f = line.split()
        if not f or f[0].startswith("#"):
            continue
        if f[0] == "clip":
            cur = (f[1], int(f[2]), [])
            clips.append(cur)
        else:
            cur[2].append([float(x) for x in f])
    return clips


BODY = ["Hips", "Spine", "Chest", "Neck", "Head", "UpperArm_L", "Forearm_L", "Hand_L", "UpperArm_R", "Forearm_R",
        "Hand_R", "Thigh_L", "Shin_L", "Foot_L", "Thigh_R", "Shin_R", "Foot_R"]


def add_clips(arm, clips, hips_rest):
    arm.animation_data_create()
    for name, fps, frames in clips:
        act = bpy.data.actions.new(name)
        n = len(frames)
        times = [float(i) * FPS / fps for i in range(n)]

        def curve(path, index, group, values):
            fc = act.fcurves.new(data_path=path, index=index, action_group=group)
            fc.keyframe_points.add(n)
            co = []
            for t, v in zip(times, values):
                co += [t, v]
            fc.keyframe_points.foreach_set("co", co)
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
            fc.update()

        # Hips height as the bone's offset along its own +y (straight up); in place.
        curve('pose.bones["Hips"].location', 1, "Hips", [f[0] - hips_rest for f in frames])
        for j, bone in enumerate(BODY):
            path = 'pose.bones["%s"].rotation_quaternion' % bone
            # Model-frame quaternion x, y, z, w; a straight bone's local axes are the model's.
            for comp, src in enumerate((4, 1, 2, 3)):
                curve(path, comp, bone, [f[src + 4 * j] for f in frames])
        track = arm.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, act)
    arm.animation_data.action = None


def export(path, animations, morph):
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_animations=animations, export_nla_strips=True,
        export_skins=True, export_morph=morph, export_morph_normal=False, export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_colors=True, export_extras=False,
        export_cameras=False, export_lights=False, export_tangents=False, export_materials="EXPORT",
        export_frame_range=False, export_force_sampling=True, export_def_bones=False,
        export_optimize_animation_size=False)


def build(kind, skeleton, clips, out):
    fresh_scene()
    bones, glob, names = geometry.read_skeleton(skeleton)
    arm = make_armature(bones, glob)
    surfaces = geometry.SURFACES
    if kind == "full":
        full = body.Body(glob, names, 3).build()
        mesh_object("Footballer_Body", full, arm, surfaces, targets=morphs.targets(full, glob, names))
        mesh_object("Broadcast", body.Body(glob, names, 2).build(), arm, surfaces)
        heads.add_head_parts(lambda n, m, mats: mesh_object(n, m, arm, mats, skinned=False), full=True)
    elif kind == "compact":
        mesh_object("Broadcast", body.Body(glob, names, 1).build(), arm, surfaces)
        heads.add_head_parts(lambda n, m, mats: mesh_object(n, m, arm, mats, skinned=False), full=False)
    else:
        far = body.Body(glob, names, 0)
        m = split_parts(far.build(), far.part_of_face)
        mesh_object("Wide", m, arm, ["Wide"], part_colors=far.part_of_face)
    if kind != "far":
        add_clips(arm, read_clips(clips), glob[0][1])
    name = {"full": "footballer.glb", "compact": "player_mobile.glb", "far": "player_wide.glb"}[kind]
    path = os.path.join(out, name)
    export(path, animations=kind != "far", morph=kind == "full")
    if kind == "far":
        # The far body is looked up at assets/player_wide, by content, not by extension.
        os.replace(path, os.path.join(out, "player_wide"))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 3:
        raise SystemExit("usage: figure_models.py -- <skeleton.txt> <clips.txt> <output folder>")
    skeleton, clips, out = argv
    os.makedirs(out, exist_ok=True)
    for kind in ("full", "compact", "far"):
        build(kind, skeleton, clips, out)


main()
