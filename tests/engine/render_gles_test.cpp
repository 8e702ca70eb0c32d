// Every renderer shader also builds, and draws, on a GLES 3.0 context of the
// software renderer (the mobile and compatibility renderers' GLSL ES 3.00).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/renderer3d.h"

using namespace zarvo;

namespace {

// Gives each test its own hidden window with a current GLES context. A failed ASSERT in SetUp
// skips the test body but still runs TearDown, so both handles start as null and are checked
// before release.
class GlesContext : public ::testing::Test {
protected:
    void SetUp() override {
        // The 0 keeps a driver already set in the environment. The variable has to be in place
        // before SDL_Init picks the video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // SDL reads these attributes when it creates the window and the context, so they come
        // first. They are requests; the epoxy asserts below check what was really made.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("gles", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_TRUE(context) << SDL_GetError();
        ASSERT_FALSE(epoxy_is_desktop_gl());
        // epoxy reports 10 × major + minor, so 30 is version 3.0, and a later ES version passes
        // too.
        ASSERT_GE(epoxy_gl_version(), 30);
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    RendererOptions options(bool float_targets) const {
        RendererOptions o;
        // GLSL wants the version line first, and ES fragment shaders have no default float
        // precision, so the header states one.
        o.glsl_header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        o.float_targets = float_targets;
        o.shadow_map_size = 256;
        return o;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace

TEST_F(GlesContext, EveryProgramCompilesAsGlslEs300) {
    // As a local it is destroyed before TearDown deletes the context that holds its GL objects.
    Renderer3D renderer(options(true));
    std::string error;
    EXPECT_TRUE(renderer.compile_all_builtin(&error)) << error;
    // A user shader with both entry points, every parameter type and instancing.
    auto shader = Shader::from_source(R"(
uniform int i = 1;
uniform bool b;
uniform float f = 0.5;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform color c = color(1.0, 0.5, 0.0, 1.0);
uniform mat3 m;
uniform sampler2D tex;
void vertex() { VERTEX += NORMAL * f * INSTANCE_CUSTOM.x; }
void fragment() {
    ALBEDO = c.rgb * texture(tex, UV).rgb + m * v3;
    ALPHA = b ? 0.5 : v4.a;
    EMISSION = vec3(v2, float(i)) * smoothstep(0.85, 4.8, VIEW_DEPTH);
}
)");
    ShaderMaterial mat(shader);
    EXPECT_TRUE(renderer.warm_up(mat, true, false, &error)) << error;
    EXPECT_TRUE(renderer.warm_up(mat, false, true, &error)) << error;
}

TEST_F(GlesContext, DrawsWithoutFloatTargets) {
    Renderer3D renderer(options(false));
    Node root("root");
    auto* cam = root.add_child(std::make_unique<Camera3D>());
    cam->position = {0, 0, 3};
    cam->environment = std::make_shared<Environment>();
    cam->environment->tonemap = ToneMap::ACES;  // not available without float targets: linear
    auto mesh = std::make_unique<MeshInstance3D>();
    mesh->mesh = make_mesh(box_surface());
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {0, 0.5f, 1, 1};
    // With no light in the scene, the albedo alone decides the pixel.
    m->unshaded = true;
    mesh->material_override = m;
    root.add_child(std::move(mesh));
    renderer.render(&root, 64, 64);
    uint8_t px[4] = {};
    // The box stays at the origin in front of the camera, so it covers the centre of the 64 × 64
    // view.
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(px[0], 0);
    // 0.5 × 255 = 127.5, which may round either way; 0 and 1 convert exactly.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(renderer.stats().draw_calls, 1);
}
