# The phonetic engine's text stages on small fixtures.
add_executable(motor_test ${CMAKE_CURRENT_LIST_DIR}/motor_test.cpp)
target_link_libraries(motor_test PRIVATE engine voices GTest::gtest_main GTest::gmock)
gtest_discover_tests(motor_test DISCOVERY_TIMEOUT 30)
