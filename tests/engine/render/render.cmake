zarvo_test(test_mesh ${CMAKE_CURRENT_LIST_DIR}/mesh_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_image ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_gltf_loader ${CMAKE_CURRENT_LIST_DIR}/gltf_loader_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_renderer3d ${CMAKE_CURRENT_LIST_DIR}/renderer3d_test.cpp LIBS zarvo_render ENV "SDL_VIDEODRIVER=offscreen")
zarvo_test(test_skinned_model ${CMAKE_CURRENT_LIST_DIR}/skinned_model_test.cpp LIBS zarvo_render ENV "SDL_VIDEODRIVER=offscreen")
zarvo_test(test_node3d ${CMAKE_CURRENT_LIST_DIR}/node3d_test.cpp LIBS zarvo_render)
zarvo_test(test_render_gles ${CMAKE_CURRENT_LIST_DIR}/render_gles_test.cpp LIBS zarvo_render
  ENV "SDL_VIDEODRIVER=offscreen")
