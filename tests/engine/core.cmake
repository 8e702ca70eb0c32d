# Core engine tests. The GL ones render offscreen through Mesa's software renderer.
# The test helper passes one variable through ENV; gl_test_env.h sets the others.
set(ZARVO_GL_ENV "SDL_VIDEODRIVER=offscreen")

zarvo_test(test_node_tree ${CMAKE_CURRENT_LIST_DIR}/node_test.cpp LIBS zarvo_engine)
zarvo_test(test_frame_clock ${CMAKE_CURRENT_LIST_DIR}/frame_clock_test.cpp LIBS zarvo_engine)
zarvo_test(test_engine_window ${CMAKE_CURRENT_LIST_DIR}/engine_window_test.cpp
  LIBS zarvo_engine PkgConfig::ZARVO_EPOXY ENV "${ZARVO_GL_ENV}")
if(TARGET test_engine_window)
  target_compile_definitions(test_engine_window PRIVATE ZARVO_TEST_OUT="${CMAKE_CURRENT_BINARY_DIR}")
endif()
