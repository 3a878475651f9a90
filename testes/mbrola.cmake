# The synthesizer library through its C interface, on voices the tests write.
add_executable(mbrola_test ${CMAKE_CURRENT_LIST_DIR}/mbrola_test.cpp)
target_include_directories(mbrola_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mbrola_test PRIVATE mbrola GTest::gtest_main)
gtest_discover_tests(mbrola_test DISCOVERY_TIMEOUT 30)
