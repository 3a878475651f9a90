# The synthesizer library through its C interface, on voices the tests write.
add_executable(mbrola_test ${CMAKE_CURRENT_LIST_DIR}/mbrola_test.cpp)
target_include_directories(mbrola_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mbrola_test PRIVATE mbrola GTest::gtest_main)
gtest_discover_tests(mbrola_test DISCOVERY_TIMEOUT 30)

# The build's voice for the library: its inventory against the generated
# diphone list, the quality of phrases spoken with it, and the game's words
# through the engine's text stages against espeak-ng and the recordings. The reader is
# compiled in to list the voice's diphones.
add_executable(voz_motor_test ${CMAKE_CURRENT_LIST_DIR}/voz_motor_test.cpp
  ${PROJECT_SOURCE_DIR}/biblioteca/mbrola/voz.cpp)
target_include_directories(voz_motor_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(voz_motor_test PRIVATE mbrola engine espeak_br GTest::gtest_main)
target_compile_definitions(voz_motor_test PRIVATE MIRTALAN_DIR_MOTOR="${PROJECT_BINARY_DIR}/dados/motor"
  MIRTALAN_DADOS="${PROJECT_BINARY_DIR}/dados")
add_dependencies(voz_motor_test voz_motor vozes)
gtest_discover_tests(voz_motor_test DISCOVERY_TIMEOUT 30)
