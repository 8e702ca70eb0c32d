zarvo_test(test_math3d ${CMAKE_CURRENT_LIST_DIR}/math3d_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_mesh ${CMAKE_CURRENT_LIST_DIR}/mesh_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_image ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_gltf_loader ${CMAKE_CURRENT_LIST_DIR}/gltf_loader_test.cpp LIBS zarvo_scene3d)
