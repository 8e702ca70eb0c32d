// The Field's stadium build steps: pitch and markings, goal ends, stands with roofs and
// lamps, box batching, the players' kit colours and the compact warm-up views.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "figures/figure_builder.h"
#include "figures/strips.h"
#include "scene/crowd.h"
#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

// Turns a colour into the six-digit text that piece takes, dropping alpha. Channels are clamped
// first, so each gives exactly two digits: 0.5 becomes 128 and is written "80".
std::string hex_of(Color c) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (float v : {c.r, c.g, c.b}) {
        const int b = int(std::lround(clampf(v, 0, 1) * 255));
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

Color venue_colour(VenueColour v) {
    return {v.r, v.g, v.b, 1};
}

}  // namespace

void Field::pitch() {
    const float w = float(sim->w), h = float(sim->h);
    const Color turf = venue_colour(ground.turf);
    // The apron's top lies at −0.03, a little below ground level, so it shows around the lawn
    // without sharing its plane.
    piece(this, {0, -0.15f, 0}, {2 * w + 24, 0.24f, 2 * h + 22}, hex_of(turf.darkened(0.22f)))->set_name("Apron");
    grass_base = turf;
    last_rain = sim->rainy;
    lawn(sim->rainy ? turf.darkened(0.13f) : turf);
    if (compact) {
        shadow = footprint(this, {0.47f, 0.43f});
        shadow->set_name("BallShadow");
    }
    stripe(0, 0, 0.14f, 2 * h);
    // Five-a-side gets a smaller centre circle of radius 3. The sim's w and h are half-lengths,
    // which is why full extents are written as 2 * w and 2 * h throughout.
    arc(0, 0, sim->n == 5 ? 3.0f : 9.15f, 0, 2 * PI, 48);
    stripe(0, 0, 0.31f, 0.31f);
}

MeshInstance3D* Field::stripe(float x, float z, float sx, float sz) {
    return piece(this, {x, 0.008f, z}, {sx, 0.012f, sz}, LINES);
}

// Draws a curve as straight boxes, each centred on the middle of its step and turned by −al so
// that its long z side follows the tangent. The factor 1.03 overlaps neighbours to close the outer
// corners: radius 9.15 in 48 steps gives boxes 1.23 long. They lie 0.001 higher than the stripes,
// so crossing lines don't share a top face.
void Field::arc(float x, float z, float r, float a, float b, int steps) {
    if (steps < 1) steps = 1;
    for (int k = 0; k < steps; ++k) {
        const float al = a + (b - a) * (float(k) + 0.5f) / float(steps);
        MeshInstance3D* box = piece(this, {x + r * std::cos(al), 0.009f, z + r * std::sin(al)},
                                    {0.12f, 0.012f, r * (b - a) * 1.03f / float(steps)}, WHITE);
        box->rotation = Quat::axis_angle({0, 1, 0}, -al);
    }
}

// Builds one end for d = −1 or +1, along with the touchline on the side of the same sign. The
// calls for both signs together close the pitch outline.
void Field::goal_side(int d) {
    const float w = float(sim->w), h = float(sim->h), g = float(sim->goal), t = float(sim->bar);
    const bool eleven = sim->n != 5;
    const float fd = float(d);
    stripe(0, fd * h, 2 * w, 0.15f);
    stripe(fd * w, 0, 0.15f, 2 * h);
    const float spot = eleven ? 11.0f : 6.0f;
    stripe(fd * (w - spot), 0, 0.3f, 0.3f);
    struct Box {
        float depth, half;
    };
    std::vector<Box> boxes;
    if (eleven) {
        // With eleven a side the boxes reach 16.5 and 5.5 beyond each post, so their half-width
        // depends on the goal's half-width g. The five-a-side box has a fixed size.
        boxes = {{16.5f, 16.5f + g}, {5.5f, 5.5f + g}};
    } else {
        boxes = {{6.0f, 6.0f}};
    }
    for (const Box& b : boxes) {
        stripe(fd * (w - b.depth), 0, 0.14f, 2 * b.half);
        for (float f : {-1.0f, 1.0f}) stripe(fd * (w - b.depth / 2), f * b.half, b.depth, 0.14f);
    }
    if (eleven) {
        if (d < 0) {
            // Only the part of the circle outside the box is drawn. The spot is 11 from the goal
            // line and the box edge 16.5, which leaves 5.5, and acos(5.5 / 9.15) is about 0.925.
            // The arc faces the centre of the pitch: round angle 0 at the −x end, round π at the
            // other.
            arc(fd * (w - 11), 0, 9.15f, -0.925f, 0.925f, 18);
        } else {
            arc(fd * (w - 11), 0, 9.15f, PI - 0.925f, PI + 0.925f, 18);
        }
    }
    for (float z : {-g, g}) {
        piece(this, {fd * w, t / 2, z}, {0.15f, t, 0.15f}, WHITE)->set_name("Post");
        piece(this, {fd * (w + 0.85f), t, z}, {1.7f, 0.07f, 0.07f}, WHITE);
    }
    piece(this, {fd * w, t, 0}, {0.15f, 0.15f, 2 * g + 0.12f}, WHITE)->set_name("Crossbar");
    goal_net.build(*this, d);
}

void Field::stand(int d, int j) {
    const float w = float(sim->w), h = float(sim->h);
    // j = 0 is a stand along a touchline and j = 1 one behind a goal, so length and distance swap
    // roles. The wall's turn below puts its local −z outward in all four cases, and everything
    // after it can be built in one stand frame.
    const float span = j == 0 ? w : h, edge = j == 0 ? h : w;
    Node3D* wall = joint(this, {});
    wall->set_name(std::string("Stand") + (d < 0 ? "-" : "+") + (j == 0 ? "Side" : "End"));
    wall->rotation = Quat::axis_angle({0, 1, 0}, (d > 0 ? PI : 0.0f) + float(j) * PI / 2);
    // The hoarding's front face is at −edge − 2.885, so the sponsor's boards at −2.87 and the
    // nameplate at −2.84 stand just clear of it.
    piece(wall, {0, 0.48f, -edge - 3}, {2 * span + 6, 1, 0.23f}, NAVY)->set_name("Hoarding");
    int rows = ground.rows;
    // Everything below must use this capped count and not ground.rows, or the sponsor's screen,
    // the crowd and the roof would no longer fit the terraces.
    if (compact && rows > 12) rows = 12;
    sponsor.stand(*this, wall, span, edge, rows, j == 1);
    const std::string accent_step = hex_of(venue_colour(ground.accent).darkened(0.58f));
    for (int row = 0; row < rows; ++row) {
        const float r = float(row);
        const bool marked = row % 6 == 0 && row <= 18;
        // Each row rises 0.58 and steps back 1, while its box is 1 high and 1.1 deep, so
        // neighbouring rows overlap and leave no gaps. Rows 0, 6, 12 and 18 take the darkened
        // accent.
        piece(wall, {0, 0.25f + 0.58f * r, -edge - 4.8f - r}, {2 * span + 8 + 1.85f * r, 1, 1.1f},
              marked ? std::string_view(accent_step) : NAVY);
    }
    Stadium::populate(*this, wall, span, edge, rows, venue, compact);
    if (ground.roof > 0) {
        const float fr = float(rows);
        const float H = 0.58f * fr + 3, L = 2 * span + 1.82f * fr, o = -edge - fr - 2;
        Node3D* canopy = wall;
        // The compact roof gets its own node, so that mobile_details can hide it as a whole when
        // the camera is above it. The posts and the beams under it stay on the wall and remain
        // visible.
        if (compact) {
            canopy = joint(wall, {});
            canopy->set_name("Canopy");
            roofs.push_back({canopy, edge, H});
        }
        const int N = ground.roof == 1 ? 1 : (compact ? 5 : 13);
        const std::string accent = hex_of(venue_colour(ground.accent));
        for (int k = 0; k < N; ++k) {
            // The middle of slice k on a scale from −1 to 1 along the roof. Five slices give −0.8,
            // −0.4, 0, 0.4 and 0.8, and a single slab gives 0.
            const float u = (float(k) + 0.5f) * 2 / float(N) - 1;
            const float top = H + float(Venues::roof_lift(ground.roof, u));
            const float x = u * L / 2;
            // Roof kind 3 leans each slice down and away from the middle. At u = 0.8 and L = 120
            // the tilt is −0.069 radians, and it mirrors on the other half. The extra 0.1 of width
            // below covers the seams between slices.
            const float slope = ground.roof == 3 ? std::atan(-10.4f * u / L) : 0.0f;
            const Quat tilt = Quat::axis_angle({0, 0, 1}, slope);
            piece(canopy, {x, top, o}, {L / float(N) + 0.1f, 0.38f, 11}, "17232f")->rotation = tilt;
            piece(canopy, {x, top - 0.25f, o + 5.5f}, {L / float(N) + 0.1f, 0.45f, 0.31f}, accent)->rotation = tilt;
            // Fills the space under a raised slice, from 0.42 below the roof's base height H up to
            // the slice's centre.
            if (N > 1) piece(canopy, {x, (top + H) / 2 - 0.21f, o}, {0.24f, top - H + 0.42f, 10.8f}, "405264");
        }
        if (!compact) Stadium::fixtures(wall, 0.48f * L, edge + fr + 2, H);
        // Made once and shared by all stands. batch_boxes groups by material pointer, so a
        // separate material for each lamp would keep the lamps from being batched.
        if (!lamp_material_) {
            if (compact) {
                lamp_material_ = mobile.world(5, hex("deedff"));
            } else {
                auto m = std::make_shared<StandardMaterial>();
                m->albedo = hex("deedff");
                m->emission = hex("deedff");
                m->emission_energy = 3;
                lamp_material_ = m;
            }
        }
        const int half = int(L / 2);  // whole part, toward zero
        for (int x = -half; x < half; x += 6) {
            const float fx = float(x);
            piece(wall, {fx, H / 2, o - 3}, {0.32f, H, 0.4f}, NAVY);
            piece(wall, {fx, H - 0.5f, o}, {0.16f, 0.55f, 10.9f}, "506372");
            piece(canopy, {fx, H - 0.57f, o + 5.15f}, {3.15f, 0.25f, 0.23f}, "deedff")->material_override =
                lamp_material_;
        }
        // batch_boxes looks only at direct children, so the canopy needs its own call. Its batches
        // stay under the canopy and are hidden with it.
        if (compact) batch_boxes(canopy);
    }
    if (quality == LOW || quality == MEDIUM) batch_boxes(wall);
}

// Replaces plain boxes under `parent` by instanced batches, one for each material and 22-wide
// stretch along x. The boxes are freed, so a box that must later move, change or be found by name
// can't go through here.
void Field::batch_boxes(Node3D* parent) {
    struct Group {
        std::shared_ptr<Material> material;
        std::vector<MeshInstance3D*> boxes;
    };
    std::map<std::pair<const Material*, long>, Group> groups;
    // The map sorts by pointer, which can differ from run to run. This list keeps the order of
    // first appearance, so the batches are added in the same order every time.
    std::vector<std::pair<const Material*, long>> order;
    for (size_t i = 0; i < parent->child_count(); ++i) {
        auto* m = dynamic_cast<MeshInstance3D*>(parent->child(i));
        // Sponsor surfaces have their own quad meshes and drop out here, as do joints, other nodes
        // and the turf.
        if (!m || m->mesh != unit_cube || !m->material_override || m->material_override == turf_material) continue;
        // The rounding puts x = 30 into stretch 1 (1.36) and x = 35 into stretch 2 (1.59). This
        // bounds how far apart the box centres of one batch can lie.
        const std::pair<const Material*, long> key{m->material_override.get(), std::lround(m->position.x / 22)};
        auto [it, fresh] = groups.try_emplace(key);
        if (fresh) {
            it->second.material = m->material_override;
            order.push_back(key);
        }
        it->second.boxes.push_back(m);
    }
    for (const auto& key : order) {
        Group& g = groups[key];
        if (g.boxes.size() < 3) continue;
        auto mm = std::make_shared<MultiMesh>();
        mm->mesh = unit_cube;
        mm->set_instance_count(g.boxes.size());
        // Local transforms are enough because the batch becomes a child of the same parent with no
        // transform of its own. They must be read before the boxes are freed below.
        for (size_t i = 0; i < g.boxes.size(); ++i) mm->set_transform(i, g.boxes[i]->local_transform());
        auto batch = std::make_unique<MultiMeshInstance3D>("Batch");
        batch->multimesh = std::move(mm);
        batch->material_override = g.material;
        for (MeshInstance3D* b : g.boxes) b->free_now();
        parent->add_child(std::move(batch));
    }
}

// Runs after the build steps, since the batching here takes only what already hangs directly on
// the field, such as markings and goal frames. The stands have batched their own boxes.
void Field::finish_stadium() {
    sponsor.update(0);
    if (quality == LOW || quality == MEDIUM) batch_boxes(this);
}

void Field::prepare_official() {
    if (!FigureBuilder::actor(host(), hex("fff124"), FigureBuilder::REFEREE, 0, 50000)) {
        fail_model();
        return;
    }
    if (referee && referee->root)
        referee->root->position = {0.7f * float(sim->ball.x), 0, 0.63f * float(sim->ball.y) - 4.5f};
    // The card: compact, the mobile self-lit kind; otherwise the card's own self-lit materials.
    signal_card = compact ? official.build(host(), mobile.world(5, hex(Official::YELLOW)), mobile.world(5, hex(Official::RED)))
                          : official.build(host());
}

std::string Field::kit_color(int i) const {
    if (!sim || i < 0 || i >= 2 * sim->n) return std::string(WHITE);
    const int s = sim->side(i);
    // The first player of each side is its keeper, so with n = 11 these are indices 0 and 11.
    // Outfield players simply wear their side's palette colour.
    if (i % sim->n != 0) return palette[size_t(s)];
    // A keeper of a club with official kits wears the second colour, or the third when that
    // one is too close to either side's kit.
    if (!Strips::outfits(sim->club_ids[size_t(s)])) return s == 0 ? "ffcd1b" : "eb71ff";
    const std::string_view second = s == 0 ? "2ce285" : "ff712c";
    const Color c = hex(second);
    // The nearer of the two kits decides, because the keeper has to stand out from his own side as
    // well as the opponents.
    const double closest = std::min(Strips::contrast(c, hex(palette[0])), Strips::contrast(c, hex(palette[1])));
    if (closest < 0.65) return s == 0 ? "b161ee" : "00acc1";
    return std::string(second);
}

void Field::add_player(int i) {
    if (kit_colors.size() <= size_t(i)) kit_colors.resize(size_t(i) + 1);
    kit_colors[size_t(i)] = kit_color(i);
    // Figures stay in match order: one that can't be built keeps its place as an empty
    // record, which the frame update passes over.
    const size_t before = athletes.size();
    const bool known = i >= 0 && i < int(sim->players.size());
    const PlayerState* p = known ? &sim->players[size_t(i)] : nullptr;
    const int64_t id = p && p->identity ? int64_t(*p->identity) : int64_t(i);
    // `known` is tested first, so p is never read while null. An index the sim doesn't hold takes
    // the same path as a figure that can't be built.
    const bool built = known && FigureBuilder::actor(host(), hex(kit_colors[size_t(i)]), i, p->num, id);
    if (!built) {
        // Drops whatever a failed build may have appended before adding the one empty record, so
        // the list grows by exactly one and later players keep their index.
        athletes.resize(before);
        athletes.emplace_back();
        athletes.back().identity = id;
        fail_model();
        return;
    }
    if (ActorRecord& a = athletes.back(); a.root) a.root->position = {float(p->p.x), 0, float(p->p.y)};
}

void Field::warm_goal() {
    const float w = float(sim->w);
    // Looks at the +x goal from 10 in front of it, with the rain moved to 8 above the camera so
    // that it falls in view.
    camera->position = {w - 10, 3, 2};
    camera->look_at({w, 1, 0});
    if (rain) rain->position = camera->position + Vec3{0, 8, 0};
}

void Field::warm_stands() {
    // In front of the big screen behind the −w goal, so the stands' and the crowd's shaders compile.
    sponsor.establishing(*camera, 0);
    place_spray();
    if (spray) spray->emitting = sim->rainy;
}

void Field::mobile_details() {
    const Vec3 cam = camera->global_position();
    if (compact) {
        for (const Roof& r : roofs) {
            if (!r.node) continue;
            // The camera is taken into the canopy's own frame, where the stand lies toward −z. The
            // roof is hidden only when the camera is both near or beyond the pitch line and above
            // the roof: with edge 34 and height 9.96, a camera at z = −40 and y = 15 hides it,
            // while y = 8 keeps it.
            const Vec3 c = r.node->global_inverse().xform(cam);
            r.node->visible = c.z > -r.edge + 4 || cam.y < r.height - 1;
        }
    }
    const float D = DetailLevels::BODY_LOD[size_t(std::clamp(quality, LOW, ULTRA))];
    auto detail = [&](ActorRecord& a) {
        if (!a.root) return;
        const Vec3 d = a.root->global_position() - cam;
        // Distances stay squared to spare a root, so the limits below are squares too: 81 for 9 m
        // and 100 for 10 m.
        const float s = dot(d, d);
        if (compact && a.distant && a.broadcast) {
            // On below 9 m, off beyond 10 m: between them a figure keeps the body it shows.
            const bool shown = a.broadcast->visible;
            const bool wanted = shown ? s < 100 : s < 81;
            if (wanted != shown) {
                a.broadcast->visible = wanted;
                if (a.cap) a.cap->visible = wanted;
                a.distant->visible = !wanted;
            }
        }
        // The face stays on for 2 m past D. Outside the compact profile the broadcast body's
        // visibility_begin moves to D while the face shows and back to 0 once it goes. With D = 20
        // the face is on below 22 m and the body's start is 20, so the two ranges overlap.
        const bool near = s < (D + 2) * (D + 2);
        if (a.face && near != a.face->visible) {
            a.face->visible = near;
            if (!compact && a.broadcast) a.broadcast->visibility_begin = near ? D : 0;
        }
    };
    for (ActorRecord& a : athletes) detail(a);
    if (referee) detail(*referee);
}

}  // namespace zarvo
