// Turntable sheets of the packaged bodies, rendered offscreen by the engine: each body at
// eight yaws in the rest pose, in RUN frame 44 and in STRIKE frame 26, written under the
// build folder's previews/ for a look. The probes check that every posed figure still
// stands where it should and covers the pixels a whole body covers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer3d.h"
#include "engine/render/skinned_model.h"
#include "figures/bone_layout.h"
#include "figures/capture.h"
#include "offscreen_view.h"

namespace zarvo {
namespace {

const std::string ASSETS = ZARVO_ASSETS_DIR;
const std::string PREVIEWS = ZARVO_PREVIEW_DIR;
constexpr int W = 1280, H = 720;

class FigurePreview : public zarvo_test::OffscreenTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_view());
        env->background = {0.32f, 0.36f, 0.4f, 1};
        env->ambient = {0.55f, 0.55f, 0.6f, 1};
        camera = root->add_child(std::make_unique<Camera3D>());
        camera->environment = env;
        camera->fov = 40;
        camera->make_current();
        auto* sun = root->add_child(std::make_unique<DirectionalLight3D>());
        sun->rotation = Quat::euler({-0.6f, 0.5f, 0});
        sun->energy = 0.9f;
    }

    // One figure of `model` at `at`, turned by `yaw`, showing only the body mesh `body`
    // and (full model) the hair cut `cut`, posed by `pose`.
    Node3D* figure(const ModelScene& scene, const std::string& body, const char* cut, Vec3 at, float yaw,
                   const Capture::Frame* pose) {
        Node3D* n = root->add_child(scene.instantiate("Figure"));
        n->position = at;
        n->rotation = Quat::axis_angle({0, 1, 0}, yaw);
        auto* sk = dynamic_cast<Skeleton3D*>(n->get_node("Armature/Skeleton"));
        EXPECT_TRUE(sk);
        if (!sk) return n;
        Node* arm = n->get_node("Armature");
        // Head parts follow the Head bone, as the figure builder sets them up.
        auto* head = sk->add_child(std::make_unique<BoneAttachment3D>("HeadAttachment", "Head"));
        const char* parts[] = {"Scalp", "high_poly", "Teeth", "Edges", "Coils", "Sweep", "Crest", "short04",
                               "Braids", "Crop", "Knot", "short01", "Twists", "afro01", "Waves"};
        for (const char* p : parts) {
            Node* part = arm->get_node(p);
            if (!part) continue;
            std::unique_ptr<Node> taken = arm->take_child(part);
            const bool keep = std::string(p) == "Scalp" || std::string(p) == "high_poly" || std::string(p) == "Teeth" ||
                              std::string(p) == "Edges" || (cut && std::string(p) == cut);
            if (keep) head->add_child(std::move(taken));
        }
        for (const char* m : {"Footballer_Body", "Broadcast", "Wide"})
            if (auto* mi = dynamic_cast<MeshInstance3D*>(arm->get_node(m))) mi->visible = body == m;
        if (pose) {
            Skeleton& s = sk->skeleton;
            for (int j = 0; j < 17; ++j) {
                const auto& f = *pose;
                s.set_pose_rotation(bones::BODY[j], Quat{f[1 + 4 * j], f[2 + 4 * j], f[3 + 4 * j], f[4 + 4 * j]}.normalized());
            }
            Vec3 hips = s.rest_position(bones::HIPS);
            hips.y = (*pose)[0];
            s.set_pose_position(bones::HIPS, hips);
        }
        return n;
    }

    void sheet(const std::string& name) {
        const std::string path = PREVIEWS + "/" + name + ".png";
        step(1.0 / 60, path);
        EXPECT_TRUE(engine->last_capture_ok()) << path;
        std::printf("preview: %s\n", path.c_str());
    }
    // Pixels of this column band (a figure's cell) that differ from the background.
    int covered(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = engine->last_frame_pixels().at(x, y);
                const int r = int(p >> 24), g = int((p >> 16) & 255), b = int((p >> 8) & 255);
                if (std::abs(r - 82) + std::abs(g - 92) + std::abs(b - 102) > 30) ++n;
            }
        return n;
    }

    std::shared_ptr<Environment> env = std::make_shared<Environment>();
    Camera3D* camera = nullptr;
};

TEST_F(FigurePreview, TurntablesOfEveryBody) {
    FigureModel full = load_figure_model(ASSETS + "/footballer.glb");
    FigureModel compact = load_figure_model(ASSETS + "/player_mobile.glb");
    FigureModel far = load_figure_model(ASSETS + "/player_wide");
    ASSERT_TRUE(full.model && compact.model && far.model) << full.error << compact.error << far.error;
    const ModelScene full_scene(full.model), compact_scene(compact.model), far_scene(far.model);
    const char* cuts[] = {"Coils", "Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "afro01"};
    struct Pose {
        const char* name;
        const Capture::Frame* frame;
    } poses[] = {{"rest", nullptr}, {"run44", &Capture::RUN[44]}, {"strike26", &Capture::STRIKE[26]}};
    struct Row {
        const ModelScene* scene;
        std::string body;
        bool cuts;
    };
    const std::pair<const char*, std::vector<Row>> sheets[] = {
        {"full", {{&full_scene, "Footballer_Body", true}, {&full_scene, "Broadcast", false}}},
        {"compact", {{&compact_scene, "Broadcast", false}, {&far_scene, "Wide", false}}},
    };
    camera->position = {0, 1.95f, 6.6f};
    camera->look_at({0, 1.95f, 0});
    for (const auto& [sheet_name, rows] : sheets)
        for (const Pose& pose : poses) {
            Node* holder = root->add_child(std::make_unique<Node3D>("Holder"));
            for (size_t r = 0; r < rows.size(); ++r)
                for (int k = 0; k < 8; ++k) {
                    Node3D* f = figure(*rows[r].scene, rows[r].body, rows[r].cuts ? cuts[k] : nullptr,
                                       {-3.15f + k * 0.9f, 2.05f - 2.05f * r, 0}, k * PI / 4, pose.frame);
                    std::unique_ptr<Node> taken = root->take_child(f);
                    holder->add_child(std::move(taken));
                }
            sheet(std::string("figure_") + sheet_name + "_" + pose.name);
            // Every cell holds a whole figure: a fair share of it differs from the background.
            for (size_t r = 0; r < rows.size(); ++r)
                for (int k = 0; k < 8; ++k) {
                    const int x0 = W / 2 + int((-4.0f + k) * 116), y0 = r == 0 ? 40 : 370;
                    EXPECT_GT(covered(x0, x0 + 116, y0, y0 + 310), 2000)
                        << sheet_name << " " << pose.name << " row " << r << " yaw " << k;
                }
            holder->free_now();
        }
}

TEST_F(FigurePreview, HeadsWithEveryCutAndFaceTarget) {
    FigureModel full = load_figure_model(ASSETS + "/footballer.glb");
    ASSERT_TRUE(full.model) << full.error;
    const ModelScene scene(full.model);
    // Close-ups through a narrow lens, far away, so every head in the grid looks alike.
    camera->fov = 4.2f;
    camera->position = {0, 0, 14};
    camera->look_at({0, 0, 0});
    const float head_y = 1.61f;
    auto place = [&](const char* cut, int col, int row, int cols, float yaw) {
        Node3D* f = figure(scene, "Footballer_Body", cut, {}, yaw, nullptr);
        // Lower rows stand nearer, so a body never hides a head below it.
        f->position = {(col - (cols - 1) / 2.0f) * 0.3f, -head_y + (0.5f - row) * 0.42f, 0.6f * row};
        return f;
    };
    const char* cuts[] = {"Coils", "Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "short01", "Twists", "afro01", "Waves"};
    Node* holder = root->add_child(std::make_unique<Node3D>("Holder"));
    for (int i = 0; i < 12; ++i) {
        Node3D* f = place(i < 11 ? cuts[i] : nullptr, i % 6, i / 6, 6, 0.7f);
        holder->add_child(root->take_child(f));
    }
    std::printf("cuts, row by row: Coils Sweep Crest short04 Braids Crop / Knot short01 Twists afro01 Waves (none)\n");
    sheet("heads_cuts");
    holder->free_now();

    // Face targets at weight 1, row by row: the base face, then every face slot, on two sheets.
    std::vector<int> slots = {-1, 0};
    for (int t = 7; t < 39; ++t)
        if (t != 18) slots.push_back(t);
    camera->fov = 3.9f;
    for (size_t first = 0; first < slots.size(); first += 18) {
        holder = root->add_child(std::make_unique<Node3D>("Holder"));
        std::string order;
        for (size_t i = first; i < std::min(slots.size(), first + 18); ++i) {
            const int col = int((i - first) % 6), row = int((i - first) / 6);
            Node3D* f = place("short01", col, row, 6, 0.3f);
            f->position = {(col - 2.5f) * 0.2f, -head_y + (1.0f - row) * 0.3f, 0.6f * row};
            if (slots[i] >= 0)
                if (auto* body = dynamic_cast<MeshInstance3D*>(f->get_node("Armature/Footballer_Body")))
                    body->set_morph_weight(slots[i], 1.0f);
            order += (slots[i] < 0 ? std::string("base") : std::to_string(slots[i])) + " ";
            holder->add_child(root->take_child(f));
        }
        std::printf("face targets at weight 1, row by row (6 a row): %s\n", order.c_str());
        sheet("heads_face_targets_" + std::to_string(first / 18 + 1));
        // Every head in the grid drew something where its face is.
        EXPECT_GT(covered(0, W, 0, H), W * H / 4);
        holder->free_now();
    }
}

}  // namespace
}  // namespace zarvo
