// The compact profile's materials and the start-up shader warm-up, under a GLES 3.0
// context of the software renderer with the compatibility renderer.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "engine/render/skinned_model.h"
#include "offscreen_view.h"
#include "scene/mobile_materials.h"
#include "skinned_fixture.h"

using namespace zarvo;

namespace {

// The test model with its body mesh named as the compact footballer's, "Broadcast".
std::vector<uint8_t> broadcast_glb() {
    // A GLB file is a 12-byte header followed by chunks, where a chunk is a 4-byte length, a
    // 4-byte type and then its data. The JSON chunk comes first, so its length sits at byte 12 and
    // its text starts at byte 20. The lengths are copied out with memcpy because the byte buffer
    // promises no alignment for a uint32_t.
    const std::vector<uint8_t> glb = fixture::skinned_glb();
    uint32_t json_len = 0;
    std::memcpy(&json_len, glb.data() + 12, 4);
    nlohmann::json doc = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + json_len);
    for (auto& node : doc["nodes"])
        if (node.value("name", "") == "Body") node["name"] = "Broadcast";
    // The binary chunk starts right after the JSON text. Its length is read from the first four
    // bytes, and its data begins 8 bytes further on, past length and type.
    const size_t bin_at = 20 + json_len;
    uint32_t bin_len = 0;
    std::memcpy(&bin_len, glb.data() + bin_at, 4);
    std::vector<uint8_t> bin(glb.begin() + long(bin_at + 8), glb.begin() + long(bin_at + 8 + bin_len));
    // Packed anew rather than patched in place: "Broadcast" is five characters longer than "Body",
    // so the JSON length and the position of the binary chunk change.
    return fixture::glb(doc, bin);
}

class WarmUp : public zarvo_test::OffscreenTest {
  protected:
    // The view must be open before epoxy is asked about the context, since the query needs a
    // current one. The last assertion stops a desktop GL context from passing for GLES.
    void SetUp() override {
        zarvo_test::ViewOptions v;
        v.width = v.height = 64;
        v.gles = true;
        v.kind = RendererKind::COMPATIBILITY;
        v.keep_pixels = false;
        ASSERT_TRUE(open_view(v));
        ASSERT_FALSE(epoxy_is_desktop_gl());
    }
    void frame() { step(1.0 / 30); }
};

}  // namespace

TEST_F(WarmUp, FourStepsOneLineAndTheModelKeptForTheLoader) {
    // The file goes under the same directory the MobileMaterials object is given, so the relative
    // path passed to begin() finds it.
    const std::string dir = std::string(ZARVO_PACKED_DIR) + "/test_data";
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> bytes = broadcast_glb();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the warm-up reads the file.
    std::ofstream(dir + "/warm_player.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    MobileMaterials warm(ZARVO_PACKED_DIR);
    std::vector<std::string> lines;
    warm.console = [&](const std::string& l) { lines.push_back(l); };
    RetainedScenes retained;
    // A hand-driven clock makes the printed time exact: begin() is called at 1000 and the four
    // steps run at 1040, 1080, 1120 and 1160, which gives 160.
    int64_t now = 1000;
    warm.begin(root, &retained, "test_data/warm_player.glb", [&] { return now; });
    EXPECT_EQ(warm.step, -1);
    EXPECT_EQ(warm.label(), "Preparando la cancha");
    ASSERT_NE(warm.camera, nullptr);
    EXPECT_TRUE(warm.camera->current());
    EXPECT_FALSE(warm.preview->visible);
    const char* captions[] = {"Preparando la cancha", "Preparando la lluvia y las redes", "Preparando los uniformes",
                              "Preparando los uniformes"};
    // The step number equals the index of the call just made, going from -1 before the first call
    // to 3 after the fourth, which is the one that returns true.
    for (int call = 0; call < 4; ++call) {
        now += 40;
        const bool done = warm.draw_next();
        EXPECT_EQ(done, call == 3) << call;
        EXPECT_EQ(warm.step, call);
        // Step 3 has no caption of its own: the last one stays.
        EXPECT_EQ(warm.label(), captions[call]);
        if (call < 3) {
            EXPECT_TRUE(warm.preview->visible);
        }
        if (call == 2) {
            EXPECT_NE(retained.model("test_data/warm_player.glb"), nullptr);
            // The skinned far body with the far-body material, before the camera, small.
            auto* sk = dynamic_cast<Skeleton3D*>(warm.camera->get_child("Skeleton"));
            // A missing child and a child of another type both come out of the dynamic_cast as
            // null, so these assertions cover either case before the pointer is used.
            ASSERT_NE(sk, nullptr);
            EXPECT_FLOAT_EQ(sk->scale.x, 0.04f);
            auto* body = dynamic_cast<MeshInstance3D*>(sk->get_child("Broadcast"));
            ASSERT_NE(body, nullptr);
            auto* m = dynamic_cast<ShaderMaterial*>(body->material_override.get());
            ASSERT_NE(m, nullptr);
            // std::get throws if the parameter is held as another type, so this checks that the
            // role is stored as an int as well as its value.
            EXPECT_EQ(std::get<int>(m->get("role")), 10);
            EXPECT_FALSE(body->cast_shadow);
        }
        frame();
    }
    // Checked after the fourth call, so the time is printed once for the whole warm-up and not
    // once per step.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ZarvoGraphics: startup_programs_ms=160");
    // Everything it added is gone after the frame; a later call does nothing.
    EXPECT_EQ(root->child_count(), 0u);
    EXPECT_TRUE(warm.draw_next());
    EXPECT_EQ(warm.step, 3);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(WarmUp, WithoutAModelItStillRunsItsFourSteps) {
    MobileMaterials warm(ZARVO_PACKED_DIR);
    int printed = 0;
    warm.console = [&](const std::string&) { ++printed; };
    // No scene store, no model path and no clock: begin() has to accept the absence of all three.
    warm.begin(root, nullptr, "", nullptr);
    int calls = 0;
    while (!warm.draw_next()) {
        // Counts the calls that returned false. The finishing call ends the loop before the
        // increment, so 3 here means four steps.
        ++calls;
        frame();
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(printed, 1);
    // A model path that does not load is left out the same way.
    MobileMaterials other(ZARVO_PACKED_DIR);
    other.console = [&](const std::string&) { ++printed; };
    RetainedScenes retained;
    other.begin(root, &retained, "assets/no_such_model.glb", nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(other.draw_next());
        frame();
    }
    EXPECT_TRUE(other.draw_next());
    // A failed load must not leave an entry behind under the missing path.
    EXPECT_TRUE(retained.empty());
    // The counter is shared by both objects: one line from the first and one from the second.
    EXPECT_EQ(printed, 2);
}

TEST_F(WarmUp, EveryKindRoleAndEffectBuildsAndDrawsAsGlslEs) {
    MobileMaterials mm(ZARVO_PACKED_DIR);
    // Two requests with equal arguments must give separate materials, so a parameter set on one
    // cannot show up on the other. Both pointers live until the comparison ends, so a reused
    // address cannot confuse it.
    EXPECT_NE(mm.world(5, {1, 0, 0, 1}), mm.world(5, {1, 0, 0, 1}));
    // The list ends up with 19 materials: the lawn, 7 world kinds, 8 actor roles and 3 effects.
    std::vector<std::shared_ptr<ShaderMaterial>> all;
    all.push_back(mm.lawn());
    for (int kind = 0; kind <= 6; ++kind) all.push_back(mm.world(kind, {0.5f, 0.6f, 0.7f, 1}));
    for (int role : {0, 4, 5, 6, 7, 8, 9, 10}) all.push_back(mm.actor(role));
    for (int effect = 0; effect <= 2; ++effect) all.push_back(mm.effect(effect));
    auto* cam = root->add_child(std::make_unique<Camera3D>());
    cam->position = {0, 0, 6};
    cam->environment = std::make_shared<Environment>();
    cam->make_current();
    std::string error;
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i]->shader(), nullptr) << i;
        EXPECT_EQ(all[i]->warnings(), 0) << i;
        EXPECT_TRUE(renderer->warm_up(*all[i], false, false, &error)) << i << ": " << error;
        EXPECT_TRUE(renderer->warm_up(*all[i], false, true, &error)) << i << ": " << error;
        auto box = std::make_unique<MeshInstance3D>();
        box->mesh = make_mesh(box_surface({0.3f, 0.3f, 0.3f}));
        box->material_override = all[i];
        // Six boxes to a row, one unit apart, so none hides another from the camera at z = 6. Box
        // 7 lands at (-1.5, -0.5) and the last, 18, at (-2.5, 1.5).
        box->position = {float(i % 6) - 2.5f, float(i / 6) - 1.5f, 0};
        root->add_child(std::move(box));
    }
    for (const auto& m : {mm.actor(10), mm.actor(7)}) EXPECT_TRUE(renderer->warm_up(*m, true, false, &error)) << error;
    frame();
    // One draw call per box, 19 in total. A box out of view, or two boxes merged into one call,
    // would change the count.
    EXPECT_EQ(renderer->stats().draw_calls, int(all.size()));
}
