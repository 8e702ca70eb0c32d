# The skeleton check on small fixtures.
zarvo_test(bone_layout_test ${CMAKE_CURRENT_LIST_DIR}/bone_layout_test.cpp LIBS zarvo_bone_layout)
# The capture clips against the skeleton.
zarvo_test(capture_test ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp LIBS zarvo_capture zarvo_bone_layout)
# The packaged models against the contract the figure code relies on.
zarvo_test(model_contract_test ${CMAKE_CURRENT_LIST_DIR}/model_contract_test.cpp LIBS zarvo_bone_layout)
target_compile_definitions(model_contract_test PRIVATE ZARVO_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
add_dependencies(model_contract_test figure_models)
# Turntable sheets of the bodies under build/previews/.
zarvo_test(figure_preview_test ${CMAKE_CURRENT_LIST_DIR}/figure_preview_test.cpp
  LIBS zarvo_bone_layout zarvo_capture zarvo_render
  ENV SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330)
target_include_directories(figure_preview_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine)
target_compile_definitions(figure_preview_test PRIVATE ZARVO_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets"
  ZARVO_PREVIEW_DIR="${CMAKE_BINARY_DIR}/previews")
add_dependencies(figure_preview_test figure_models)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/previews)
