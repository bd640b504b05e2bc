# The sync fault harness: `sync_device` is one device (one process, its own profile) and
# harness.js runs seeded schedules of many of them against one test server of its own. It runs in
# the development build's stage (label sync_harness); scripts/sync-soak.sh runs any seed range.
file(GLOB sync_device_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sync/device/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sync/device/*.h)
add_executable(sync_device ${sync_device_sources})
target_link_libraries(sync_device PRIVATE tarnwick_test_common Qt6::Network)
target_precompile_headers(sync_device REUSE_FROM tarnwick_test_common)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/sync_device_autogen/mocs_compilation.cpp
  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# The harness's rules judged on fixed stories, right endings and losses (tests/sync/device/RuleChecks.h).
add_test(NAME sync_harness_rules COMMAND sync_device --check-rules)
set_tests_properties(sync_harness_rules PROPERTIES LABELS sync_harness)
tarnwick_add_node_test(sync_harness ${CMAKE_CURRENT_SOURCE_DIR}/sync/harness.js
  --device $<TARGET_FILE:sync_device> --from 1 --to 200)
# Two devices per schedule: one user's two devices, and two users sharing a category.
tarnwick_add_node_test(sync_harness_pairs ${CMAKE_CURRENT_SOURCE_DIR}/sync/harness.js
  --device $<TARGET_FILE:sync_device> --pairs --from 1 --to 200)
# The limit is three times the longest run seen on two cores of a heavily loaded machine (the
# pairs: 274 s, and about a tenth more since the two-user schedules end with a second shared
# list), well over three times a quiet run: a slow machine never fails them, a hang still ends.
set_tests_properties(sync_harness sync_harness_pairs PROPERTIES LABELS sync_harness TIMEOUT 1000)
# The two runs take turns, each beside at most one other test of a two-job stage (its schedules
# are timed, so it keeps the load it was measured with), and a cold ctest starts them first, the
# longer one before the other: they are the longest tests of their stage.
set_tests_properties(sync_harness sync_harness_pairs PROPERTIES RESOURCE_LOCK sync_harness_run)
set_tests_properties(sync_harness_pairs PROPERTIES COST 2000)
set_tests_properties(sync_harness PROPERTIES COST 1500)
