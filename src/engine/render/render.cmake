# The 3D side of the engine: maths, meshes, images, glTF models and the renderer.

# stb comes from the core engine (zarvo_stb, core.cmake).

# What needs no GL context: CPU meshes and images, glTF models and skeletons.
add_library(zarvo_scene3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skeleton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gltf_loader.cpp
)
target_include_directories(zarvo_scene3d PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zarvo_scene3d PUBLIC zarvo_stb zarvo_base PRIVATE zarvo_warnings)

# tinygltf, compiled once, with nlohmann-json.
add_library(zarvo_tinygltf STATIC ${CMAKE_CURRENT_LIST_DIR}/gltf_impl.cpp)
target_compile_options(zarvo_tinygltf PRIVATE -w)
target_link_libraries(zarvo_scene3d PRIVATE zarvo_tinygltf)

# The renderer: GL programs, textures, the 3D nodes and the 3D pass.
add_library(zarvo_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/material.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skinned_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_shadows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpu_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/post_chain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retained_scenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/particles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/label3d.cpp
)
target_link_libraries(zarvo_render PUBLIC zarvo_scene3d zarvo_engine PkgConfig::ZARVO_EPOXY PRIVATE zarvo_warnings)
