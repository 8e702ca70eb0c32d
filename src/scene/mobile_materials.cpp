/*
 * Hands out a fresh material on each request over one shared shader library, and steps through a
 * start-up pass that puts tiny objects in front of a temporary camera. begin builds the camera and
 * a hidden quad; draw_next then advances one step per call and leaves its objects in place, so a
 * frame must be drawn between calls. Everything shown hangs under the camera, and freeing it on
 * the closing call clears the lot. The footballer model loaded on the way stays in the retained
 * map.
 */
#include "scene/mobile_materials.h"

#include <cstdio>
#include <utility>

#include "engine/render/gltf_loader.h"
#include "engine/render/skinned_model.h"

namespace zarvo {

namespace {

std::shared_ptr<ShaderMaterial> make(const std::shared_ptr<ShaderLibrary>& lib, const char* name) {
    return std::make_shared<ShaderMaterial>(lib->get(name));
}

// One unit box, scaled small, as an instanced batch under the camera.
MultiMeshInstance3D* tiny_batch(Camera3D* camera, std::shared_ptr<Material> m, Vec3 at, bool per_instance) {
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = make_mesh(box_surface());
    mm->use_colors = per_instance;
    mm->use_custom_data = per_instance;
    mm->set_instance_count(1);
    mm->set_transform(0, Transform::from_trs({}, {}, {0.025f, 0.025f, 0.025f}));
    if (per_instance) {
        mm->set_color(0, {1, 1, 1, 1});
        mm->set_custom_data(0, {0.5f, 0.5f, 0, 0});
    }
    auto node = std::make_unique<MultiMeshInstance3D>("WarmBatch");
    node->multimesh = std::move(mm);
    node->material_override = std::move(m);
    node->cast_shadow = false;
    // Relative to the camera: z = -1 is one metre ahead of it.
    node->position = at;
    return camera->add_child(std::move(node));
}

// The first node of `root`'s subtree whose name is `name` and that is a T.
template <class T>
T* find_named(Node* root, std::string_view name) {
    // Searches depth first, a node before its children. An empty name accepts the first T found,
    // which is how the skeleton is looked up.
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root); t && (name.empty() || root->name() == name)) return t;
    for (size_t i = 0; i < root->child_count(); ++i)
        if (T* f = find_named<T>(root->child(i), name)) return f;
    return nullptr;
}

}  // namespace

// packed_dir has been moved from by the time shaders_ is set, so the shader path is built from
// packed_dir_, which the class must keep declaring first.
MobileMaterials::MobileMaterials(std::string packed_dir, std::shared_ptr<ShaderLibrary> shaders)
    : packed_dir_(std::move(packed_dir)),
      shaders_(shaders ? std::move(shaders) : std::make_shared<ShaderLibrary>(packed_dir_ + "/assets/shaders")) {}

std::shared_ptr<ShaderMaterial> MobileMaterials::world(int kind, Color paint) const {
    auto m = make(shaders_, "turf_mobile");
    m->set("surface_kind", kind);
    m->set("color", paint);
    if (kind == 6) m->blend = BlendMode::ALPHA;  // lettering: only the letters cover
    return m;
}

std::shared_ptr<ShaderMaterial> MobileMaterials::lawn() const {
    return make(shaders_, "turf_mobile");
}

std::shared_ptr<ShaderMaterial> MobileMaterials::actor(int role) const {
    auto m = make(shaders_, "kit_mobile");
    m->set("role", role);
    return m;
}

std::shared_ptr<ShaderMaterial> MobileMaterials::effect(int kind) const {
    auto m = make(shaders_, "effects_mobile");
    m->set("effect", kind);
    return m;
}

void MobileMaterials::begin(Node* parent, RetainedScenes* cache, std::string path,
                            std::function<int64_t()> clock_ms) {
    // Only a pointer is kept, so the loader's map must outlive the warm-up.
    retained = cache ? cache : &own_cache_;
    player_path = std::move(path);
    clock_ms_ = std::move(clock_ms);
    started = clock_ms_ ? clock_ms_() : 0;
    step = -1;
    done_ = false;
    auto cam = std::make_unique<Camera3D>("WarmCamera");
    cam->environment = std::make_shared<Environment>();
    camera = parent->add_child(std::move(cam));
    camera->make_current();
    auto quad = std::make_unique<MeshInstance3D>("WarmPreview");
    quad->mesh = make_mesh(quad_surface({0.04f, 0.04f}));
    quad->position = {0, 0, -1};
    quad->cast_shadow = false;
    // Stays hidden until the first step has given it a material.
    quad->visible = false;
    preview = camera->add_child(std::move(quad));
}

bool MobileMaterials::draw_next() {
    // The null camera also covers a call before begin, which answers true without counting a step.
    if (done_ || !camera) return true;
    ++step;
    if (step == 0) {
        // Quad and batch share one material, so the same shader is drawn both as a plain mesh and
        // as an instanced one.
        auto m = world(1);
        preview->material_override = m;
        tiny_batch(camera, m, {0.04f, 0, -1}, false);
    } else if (step == 1) {
        auto m = effect(1);
        preview->material_override = m;
        tiny_batch(camera, m, {-0.04f, 0, -1}, true);
    } else if (step == 2) {
        preview->material_override = actor(4);
        if (!player_path.empty()) {
            // A model already in the map is not read again. If loading fails, the error is printed
            // and the warm-up goes on without a figure.
            std::shared_ptr<ModelData> data = retained->model(player_path);
            if (!data) {
                ModelLoadResult r = load_gltf_file(packed_dir_ + "/" + player_path);
                if (r.model) {
                    retained->put(player_path, r.model);
                    data = r.model;
                } else {
                    std::fprintf(stderr, "warm-up: %s did not load: %s\n", player_path.c_str(), r.error.c_str());
                }
            }
            if (data) {
                ModelScene scene(data);
                std::unique_ptr<Node3D> inst = scene.instantiate("WarmModel");
                auto* skeleton = find_named<Skeleton3D>(inst.get(), "");
                auto* body = find_named<MeshInstance3D>(inst.get(), "Broadcast");
                if (skeleton && body && skeleton->parent()) {
                    // take_child hands over ownership. The skeleton, with the body moved beneath
                    // it, is lifted out of the instance and given to the camera; whatever else the
                    // instance holds is destroyed at the end of this block.
                    std::unique_ptr<Node> sk = skeleton->parent()->take_child(skeleton);
                    if (body->parent() && body->parent() != skeleton) {
                        std::unique_ptr<Node> b = body->parent()->take_child(body);
                        skeleton->add_child(std::move(b));
                    }
                    // The far-body mesh: the skinned mesh of assets/player_wide, bound like Broadcast.
                    ModelLoadResult wide = load_gltf_file(packed_dir_ + "/assets/player_wide");
                    if (wide.model) {
                        int mesh = -1;
                        // The last node with both a mesh and a skin wins. With none, mesh stays -1
                        // and the body keeps the mesh it came with.
                        for (const ModelNode& node : wide.model->nodes)
                            if (node.mesh >= 0 && node.skin >= 0) mesh = node.mesh;
                        if (mesh >= 0) body->mesh = ModelScene(wide.model).mesh(mesh);
                    }
                    body->material_override = actor(10);
                    body->cast_shadow = false;
                    skeleton->scale = {0.04f, 0.04f, 0.04f};
                    skeleton->position = {-0.05f, -0.04f, -1};
                    camera->add_child(std::move(sk));
                }
            }
        }
    } else {
        camera->clear_current();
        camera->queue_free();
        // queue_free leaves the deletion for later, so the pointers are cleared now and no later
        // call can reach the dying nodes.
        camera = nullptr;
        preview = nullptr;
        done_ = true;
        const int64_t ms = clock_ms_ ? clock_ms_() - started : 0;
        const std::string line = "ZarvoGraphics: startup_programs_ms=" + std::to_string(ms);
        if (console) {
            console(line);
        } else {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
        return true;
    }
    preview->visible = true;
    return false;
}

std::string_view MobileMaterials::label() const {
    // Step -1 shows the first caption and step 3, the closing call, keeps the last.
    return LABELS[size_t(step < 0 ? 0 : (step > 2 ? 2 : step))];
}

}  // namespace zarvo
