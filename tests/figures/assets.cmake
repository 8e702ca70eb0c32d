# The skeleton check on small fixtures.
zarvo_test(bone_layout_test ${CMAKE_CURRENT_LIST_DIR}/bone_layout_test.cpp LIBS zarvo_bone_layout)
# The capture clips against the skeleton.
zarvo_test(capture_test ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp LIBS zarvo_capture zarvo_bone_layout)
