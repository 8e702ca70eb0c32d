# The crest and letter readers on fixtures, and the generated images, crests and letters.
zarvo_test(packed_files_test ${CMAKE_CURRENT_LIST_DIR}/packed_files_test.cpp LIBS zarvo_packed_files)
zarvo_test(generated_assets_test ${CMAKE_CURRENT_LIST_DIR}/generated_assets_test.cpp
  LIBS zarvo_packed_files zarvo_scene3d zarvo_club)
target_compile_definitions(generated_assets_test PRIVATE
  ZARVO_BUILD_DIR="${CMAKE_BINARY_DIR}"
  ZARVO_FONT_BOLD="${ZARVO_FONT_BOLD}"
  ZARVO_MAKE_SCENE_IMAGES="$<TARGET_FILE:make_scene_images>"
  ZARVO_MAKE_CRESTS="$<TARGET_FILE:make_crests>"
  ZARVO_MAKE_LETTERS="$<TARGET_FILE:make_letters>"
  ZARVO_MAKE_FIGURE_IMAGES="$<TARGET_FILE:make_figure_images>")
add_dependencies(generated_assets_test make_scene_images_files make_crests_files make_letters_files make_figure_images_files zarvo_icon)
