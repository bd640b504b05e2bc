# HCT colours against the reference colour library (label "oracle"). The expected colours are
# committed (hct-fixture.txt, written once by write-fixture.mjs); a second test reruns the
# generator and fails when the committed file no longer matches what the library computes.
set(hct_oracle_dir ${CMAKE_CURRENT_SOURCE_DIR}/oracles/hct)
add_executable(oracle_hct ${hct_oracle_dir}/HctOracleTest.cpp)
tarnwick_test_binary(oracle_hct tarnwick_test_main)
target_compile_definitions(oracle_hct PRIVATE TARNWICK_HCT_FIXTURE="${hct_oracle_dir}/hct-fixture.txt")
gtest_discover_tests(oracle_hct DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS oracle)

tarnwick_add_node_test(hct_oracle_fixture_current ${hct_oracle_dir}/write-fixture.mjs --check)
set_tests_properties(hct_oracle_fixture_current PROPERTIES LABELS oracle TIMEOUT 60)
