# Fixtures made at build time: a 1 kHz tone of exactly 0.5 s as OGG (for the loop
# seam) and of 1.0 s as MP3 (for the gapless length).
find_program(ZARVO_SOX sox REQUIRED)
find_program(ZARVO_OGGENC oggenc REQUIRED)
find_program(ZARVO_LAME lame REQUIRED)
set(ZARVO_AUDIO_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/audio_fixtures)
add_custom_command(
  OUTPUT ${ZARVO_AUDIO_FIXTURES}/tone.ogg ${ZARVO_AUDIO_FIXTURES}/tone.mp3 ${ZARVO_AUDIO_FIXTURES}/tiny.mp3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARVO_AUDIO_FIXTURES}
  COMMAND ${ZARVO_SOX} -n -r 22050 -b 16 -c 1 ${ZARVO_AUDIO_FIXTURES}/half.wav synth 0.5 sine 1000 vol 0.5
  COMMAND ${ZARVO_SOX} -n -r 22050 -b 16 -c 1 ${ZARVO_AUDIO_FIXTURES}/second.wav synth 1.0 sine 1000 vol 0.5
  COMMAND ${ZARVO_OGGENC} -Q --serial 7 -q 4 -o ${ZARVO_AUDIO_FIXTURES}/tone.ogg ${ZARVO_AUDIO_FIXTURES}/half.wav
  COMMAND ${ZARVO_LAME} --quiet -b 64 ${ZARVO_AUDIO_FIXTURES}/second.wav ${ZARVO_AUDIO_FIXTURES}/tone.mp3
  # 72-byte frames with no tag frame: any 100 bytes from the start hold a whole frame.
  COMMAND ${ZARVO_LAME} --quiet -t -b 8 --resample 8 ${ZARVO_AUDIO_FIXTURES}/second.wav ${ZARVO_AUDIO_FIXTURES}/tiny.mp3
  VERBATIM)
add_custom_target(zarvo_audio_fixtures DEPENDS ${ZARVO_AUDIO_FIXTURES}/tone.ogg ${ZARVO_AUDIO_FIXTURES}/tone.mp3
                                               ${ZARVO_AUDIO_FIXTURES}/tiny.mp3)

zarvo_test(test_audio_players ${CMAKE_CURRENT_LIST_DIR}/audio_player_test.cpp LIBS zarvo_audio)
if(TARGET test_audio_players)
  add_dependencies(test_audio_players zarvo_audio_fixtures)
  target_compile_definitions(test_audio_players PRIVATE ZARVO_AUDIO_FIXTURES="${ZARVO_AUDIO_FIXTURES}"
                                                        ZARVO_TEST_OUT="${CMAKE_CURRENT_BINARY_DIR}")
endif()
