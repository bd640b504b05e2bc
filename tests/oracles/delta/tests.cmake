# Rich-text round trips against the reference Delta library (label "oracle"). The documents are
# committed (delta-fixture.jsonl, written once by write-fixture.mjs); a second test reruns the
# generator and fails when the committed file no longer matches what the library builds.
set(delta_oracle_dir ${CMAKE_CURRENT_SOURCE_DIR}/oracles/delta)
add_executable(oracle_delta ${delta_oracle_dir}/DeltaOracleTest.cpp)
tarnwick_test_binary(oracle_delta tarnwick_test_main)
target_compile_definitions(oracle_delta PRIVATE TARNWICK_DELTA_FIXTURE="${delta_oracle_dir}/delta-fixture.jsonl")
gtest_discover_tests(oracle_delta DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS oracle)

tarnwick_add_node_test(delta_oracle_fixture_current ${delta_oracle_dir}/write-fixture.mjs --check)
set_tests_properties(delta_oracle_fixture_current PROPERTIES LABELS oracle TIMEOUT 60)
