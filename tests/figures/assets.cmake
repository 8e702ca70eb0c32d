# The skeleton check on small fixtures.
zarvo_test(bone_layout_test ${CMAKE_CURRENT_LIST_DIR}/bone_layout_test.cpp LIBS zarvo_bone_layout)
# The capture clips against the skeleton.
zarvo_test(capture_test ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp LIBS zarvo_capture zarvo_bone_layout)
# The packaged models against the contract the figure code relies on.
zarvo_test(model_contract_test ${CMAKE_CURRENT_LIST_DIR}/model_contract_test.cpp LIBS zarvo_bone_layout)
target_compile_definitions(model_contract_test PRIVATE ZARVO_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
add_dependencies(model_contract_test figure_models)
