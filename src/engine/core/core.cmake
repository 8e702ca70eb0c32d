# Core engine: window and GL context, loop, node tree, input, files, platform queries,
# frame capture, GL programs and the threaded loader. The canvas area adds its sources
# to the same library (the engine draws the canvas every frame).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARVO_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(ZARVO_EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
pkg_check_modules(ZARVO_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
find_package(Threads REQUIRED)

# stb's image reader and writer, compiled once for the whole program: whatever else
# decodes or writes images links this target instead of compiling stb again.
add_library(zarvo_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_impl.cpp)

add_library(zarvo_engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
target_include_directories(zarvo_engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zarvo_engine
  PUBLIC zarvo_base
  PRIVATE zarvo_warnings zarvo_stb PkgConfig::ZARVO_SDL2 PkgConfig::ZARVO_EPOXY PkgConfig::ZARVO_FREETYPE
          Threads::Threads)
