// 3D text labels: line boxes, colour, orientation, bones and rebuilds.
#include "engine/render/label3d.h"

#include "engine/canvas/font.h"
#include "engine/render/skinned_model.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

// Renders labels at a known scale and measures the pixels they leave, so tests can compare screen
// distances with metres.
class LabelShot : public RenderFixture {
  public:
    // The constructor runs before SetUp, so the base SetUp already finds this picture size.
    LabelShot() { width = 640, height = 360; }
    void SetUp() override {
        RenderFixture::SetUp();
        fonts = std::make_shared<FontLibrary>();
        ASSERT_TRUE(fonts->load_default());
        // An orthographic camera 3 m high: 120 pixels a metre.
        camera->orthographic = true;
        camera->size = 3;
        camera->position = {0, 0, 5};
        env->background = Color::hex("0b1932");
    }
    // Font size times pixel size gives the line box: 42 * 0.014 = 0.588 m, or about 70.6 pixels at
    // this camera's scale. The node is handed over to add, so the returned pointer is only
    // borrowed.
    Label3D* add_label(const std::string& text, Node* parent = nullptr) {
        auto* l = add(std::make_unique<Label3D>(), parent);
        l->set_fonts(fonts);
        l->set_font_size(42);
        l->set_pixel_size(0.014f);
        l->set_color(Color::hex("ffd200"));
        l->set_text(text);
        return l;
    }
    // Rows and columns holding label ink (red well above the background's).
    bool ink(int x, int y) const { return at(x, y).r > 0x80; }
    // Each row is listed once, from the top down, so a step of more than 1 between neighbours is a
    // gap without ink.
    std::vector<int> ink_rows() const {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // Without any ink the result is (-1, -1), which is why tests read a negative x as nothing
    // drawn.
    Vec2f ink_centre() const {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y)) sx += x, sy += y, ++n;
        return n ? Vec2f{float(sx / n), float(sy / n)} : Vec2f{-1, -1};
    }
    std::shared_ptr<FontLibrary> fonts;
};

// 360 pixels over a camera height of 3 m; it must change along with either of them.
constexpr float PX_PER_M = 120.0f;

}  // namespace

TEST_F(LabelShot, TwoLinesStandOneLineBoxApartInTheLabelsColour) {
    Label3D* label = add_label("ZARVO FC\nLA ESQUINA");
    EXPECT_EQ(label->line_count(), 2);
    EXPECT_NEAR(label->line_height(), 0.588f, 1e-5f);
    draw();
    save_png("label_two_lines");
    // Capitals only: each line's ink starts at its cap height, so the two tops stand one line box apart.
    const std::vector<int> rows = ink_rows();
    ASSERT_FALSE(rows.empty());
    int second_top = -1;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i] > rows[i - 1] + 1) second_top = rows[i];
    ASSERT_GT(second_top, 0) << "one block of ink, not two lines";
    const float pitch_m = float(second_top - rows.front()) / PX_PER_M;
    // The 5% tolerance is about 3.5 pixels, which leaves room for tops rounded to whole rows.
    EXPECT_NEAR(pitch_m, 0.588f, 0.588f * 0.05f);
    // The block is centred on the label's origin, and the glyphs' cores carry its colour.
    const Vec2f c = ink_centre();
    EXPECT_NEAR(c.x, width / 2.0f, 6);
    EXPECT_NEAR(c.y, height / 2.0f, 10);
    int solid = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb p = at(x, y);
            // Edge pixels blend with the background, so only fully covered ones come this close to
            // ffd200.
            if (p.r == 0xff && std::abs(p.g - 0xd2) <= 2 && p.b <= 2) ++solid;
        }
    EXPECT_GT(solid, 500);
}

TEST_F(LabelShot, ReadableFromThePlusZSideOnly) {
    Label3D* label = add_label("7");
    draw();
    const Vec2f front = ink_centre();
    // This shows that the label is visible at first; otherwise the check after the turn would also
    // pass on a blank picture.
    EXPECT_GT(front.x, 0);
    // Turned away, its back faces the camera: nothing is drawn.
    label->rotation = Quat::axis_angle({0, 1, 0}, PI);
    draw();
    EXPECT_LT(ink_centre().x, 0);
}

TEST_F(LabelShot, ALabelOnABoneFollowsIt) {
    auto* skel = add(std::make_unique<Skeleton3D>());
    const int chest = skel->skeleton.add_bone("chest", -1, Transform{{}, {0, 0, 0}});
    // The label hangs under the attachment and the attachment under the skeleton, so moving the
    // bone must carry the label along.
    auto* attach = add(std::make_unique<BoneAttachment3D>("back", "chest"), skel);
    Label3D* label = add_label("10", attach);
    draw();
    const Vec2f before = ink_centre();
    skel->skeleton.set_pose_position(chest, {-0.5f, 0.25f, 0});
    draw();
    save_png("label_on_bone");
    const Vec2f after = ink_centre();
    // Comparing two centres cancels the glyphs' own offset. The bone moves -0.5 m, so the ink
    // shifts 60 pixels left.
    EXPECT_NEAR(after.x - before.x, -0.5f * PX_PER_M, 3);
    // Screen y grows downward, so 0.25 m up is 30 pixels less.
    EXPECT_NEAR(after.y - before.y, -0.25f * PX_PER_M, 3);
    EXPECT_NEAR(label->global_position().x, -0.5f, 1e-5f);
}

TEST_F(LabelShot, TheMeshIsMadeOnlyWhenTheTextChanges) {
    Label3D* label = add_label("9");
    const int made = label->rebuilds();
    // Holding the pointer lets the test check that the very same mesh survives, not just an equal
    // one.
    const auto mesh = label->mesh;
    ASSERT_TRUE(mesh);
    label->set_text("9");
    // A new colour must reuse the mesh, as must setting the same text again.
    label->set_color(Color::hex("ffffff"));
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(label->rebuilds(), made);
    EXPECT_EQ(label->mesh, mesh);
    label->set_text("11");
    // The count rises within set_text, before anything is drawn.
    EXPECT_EQ(label->rebuilds(), made + 1);
    draw();
    EXPECT_GT(ink_centre().x, 0);
    // An empty text draws nothing.
    label->set_text("");
    draw();
    EXPECT_LT(ink_centre().x, 0);
    // Clearing the text counts as a rebuild too.
    EXPECT_EQ(label->rebuilds(), made + 2);
}
