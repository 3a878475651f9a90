# The phonetic engine's text stages on small fixtures.
add_executable(motor_test ${CMAKE_CURRENT_LIST_DIR}/motor_test.cpp)
target_link_libraries(motor_test PRIVATE engine voices GTest::gtest_main GTest::gmock)
gtest_discover_tests(motor_test DISCOVERY_TIMEOUT 30)

# The engine API on fake synthesizer libraries: a whole one, and one that
# lacks a function the engine never calls.
add_library(mbrola_falso SHARED ${CMAKE_CURRENT_LIST_DIR}/mbrola_falso.cpp)
set_target_properties(mbrola_falso PROPERTIES OUTPUT_NAME mbrola LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/falso)
add_library(mbrola_incompleto SHARED ${CMAKE_CURRENT_LIST_DIR}/mbrola_falso.cpp)
target_compile_definitions(mbrola_incompleto PRIVATE FALSO_SEM_APPENDF0)
set_target_properties(mbrola_incompleto PROPERTIES OUTPUT_NAME mbrola
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/incompleto)
add_executable(tts_test ${CMAKE_CURRENT_LIST_DIR}/tts_test.cpp)
target_link_libraries(tts_test PRIVATE engine voices GTest::gtest_main GTest::gmock)
target_compile_definitions(tts_test PRIVATE MBROLA_FALSO="$<TARGET_FILE:mbrola_falso>"
  MBROLA_INCOMPLETO="$<TARGET_FILE:mbrola_incompleto>")
add_dependencies(tts_test mbrola_falso mbrola_incompleto)
gtest_discover_tests(tts_test DISCOVERY_TIMEOUT 30)
