zarvo_test(test_net ${CMAKE_CURRENT_LIST_DIR}/net_test.cpp LIBS zarvo_net)
