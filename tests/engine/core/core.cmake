zarvo_test(test_node_tree ${CMAKE_CURRENT_LIST_DIR}/node_test.cpp LIBS zarvo_engine)
zarvo_test(test_frame_clock ${CMAKE_CURRENT_LIST_DIR}/frame_clock_test.cpp LIBS zarvo_engine)
zarvo_test(test_engine_window ${CMAKE_CURRENT_LIST_DIR}/engine_window_test.cpp
  LIBS zarvo_engine PkgConfig::ZARVO_EPOXY PkgConfig::ZARVO_SDL2 ENV "${ZARVO_GL_ENV}")
if(TARGET test_engine_window)
  target_compile_definitions(test_engine_window PRIVATE ZARVO_TEST_OUT="${CMAKE_CURRENT_BINARY_DIR}")
endif()

zarvo_test(test_files ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp LIBS zarvo_engine)
zarvo_test(test_input_platform ${CMAKE_CURRENT_LIST_DIR}/input_platform_test.cpp
  LIBS zarvo_engine PkgConfig::ZARVO_SDL2)
zarvo_test(test_resource_loader ${CMAKE_CURRENT_LIST_DIR}/resource_loader_test.cpp LIBS zarvo_engine)
zarvo_test(test_headers_together ${CMAKE_CURRENT_LIST_DIR}/headers_together_test.cpp LIBS zarvo_render zarvo_engine zarvo_simulation zarvo_online)
zarvo_test(test_task_pool ${CMAKE_CURRENT_LIST_DIR}/task_pool_test.cpp LIBS zarvo_engine)
