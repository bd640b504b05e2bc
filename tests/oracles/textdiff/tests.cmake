# Character and line differences against the reference diff library (label "oracle"). The pairs
# and the library's answers are committed (textdiff-fixture.jsonl, written by write-fixture.mjs);
# a second test reruns the generator and fails when the committed file no longer matches what the
# library computes.
set(textdiff_oracle_dir ${CMAKE_CURRENT_SOURCE_DIR}/oracles/textdiff)
add_executable(oracle_textdiff ${textdiff_oracle_dir}/TextDiffOracleTest.cpp)
tarnwick_test_binary(oracle_textdiff tarnwick_test_main)
target_compile_definitions(oracle_textdiff PRIVATE
  TARNWICK_TEXTDIFF_FIXTURE="${textdiff_oracle_dir}/textdiff-fixture.jsonl")
gtest_discover_tests(oracle_textdiff DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS oracle)

tarnwick_add_node_test(textdiff_oracle_fixture_current ${textdiff_oracle_dir}/write-fixture.mjs --check)
set_tests_properties(textdiff_oracle_fixture_current PROPERTIES LABELS oracle TIMEOUT 60)
