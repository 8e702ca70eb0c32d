zarvo_test(test_math3d math3d_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_mesh mesh_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_image image_test.cpp LIBS zarvo_scene3d)
zarvo_test(test_gltf_loader gltf_loader_test.cpp LIBS zarvo_scene3d)
