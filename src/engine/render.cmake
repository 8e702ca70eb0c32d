# The 3D side of the engine: maths, meshes, images, glTF models and the renderer.

# stb's decoder and writer, compiled once for the whole engine.
add_library(zarvo_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_impl.cpp)
target_include_directories(zarvo_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(zarvo_stb PRIVATE -w)
set_target_properties(zarvo_stb PROPERTIES POSITION_INDEPENDENT_CODE ON)

# What needs no GL context: maths, CPU meshes and images, glTF models and skeletons.
add_library(zarvo_scene3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/math3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
)
target_include_directories(zarvo_scene3d PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zarvo_scene3d PUBLIC zarvo_stb PRIVATE zarvo_warnings)
