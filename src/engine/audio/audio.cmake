# Sound: OpenAL Soft output (or loopback, or silent), players, and the OGG Vorbis and
# MP3 decoders.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARVO_OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(ZARVO_VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)
pkg_check_modules(ZARVO_MPG123 REQUIRED IMPORTED_TARGET GLOBAL libmpg123)

add_library(zarvo_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_device.cpp
)
target_include_directories(zarvo_audio PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zarvo_audio
  PUBLIC zarvo_engine
  PRIVATE zarvo_warnings PkgConfig::ZARVO_OPENAL PkgConfig::ZARVO_VORBISFILE PkgConfig::ZARVO_MPG123)
