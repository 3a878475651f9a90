# The pronunciation measure and the engine's rules: the espeak-ng mapping on
# fixed strings, the figures of both rule sets over the held-out words, the
# engine's hand-checked golden list and its generated diphone list.
add_executable(pronuncia_test ${CMAKE_CURRENT_LIST_DIR}/pronuncia_test.cpp)
target_link_libraries(pronuncia_test PRIVATE pronuncia_medida diphone engine GTest::gtest_main)
target_compile_definitions(pronuncia_test PRIVATE
  MIRTALAN_DADOS_FONTE="${CMAKE_CURRENT_LIST_DIR}/../dados"
  MIRTALAN_TESTES_DADOS="${CMAKE_CURRENT_LIST_DIR}/dados"
  MIRTALAN_DICIONARIO="${MIRTALAN_DICIONARIO}"
  MIRTALAN_DFN="${PROJECT_BINARY_DIR}/dados/motor/portug.dfn")
add_dependencies(pronuncia_test voz_motor)
gtest_discover_tests(pronuncia_test DISCOVERY_TIMEOUT 30)
