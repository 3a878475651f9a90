# The real game on the terminal screen inside tmux: a whole round typed with
# send-keys, the screen read with capture-pane, the terminal checked after
# every way out. Skips itself where tmux is missing.
add_executable(terminal_test terminal_test.cpp)
target_compile_definitions(terminal_test PRIVATE MIRTALAN_BINARIO="$<TARGET_FILE:mirtalan>"
  MIRTALAN_DADOS="${PROJECT_BINARY_DIR}/dados")
target_link_libraries(terminal_test PRIVATE GTest::gtest_main)
add_dependencies(terminal_test mirtalan vozes difones mbrola voz_motor)
gtest_discover_tests(terminal_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
