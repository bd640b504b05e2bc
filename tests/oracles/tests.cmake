# Tests against independent Node implementations (label "oracle"). Each oracle package in
# tests/oracles/<name>/ is installed by scripts/install-node-deps.sh from its lock file; a missing
# package makes its tests fail with a message, never skip.

# Calendar: lunar dates of every day 1888-2111 and the solar terms of 1890-2110.
set(calendar_oracle_dir ${CMAKE_CURRENT_BINARY_DIR}/oracles/calendar)
add_executable(oracle_calendar
  ${CMAKE_CURRENT_SOURCE_DIR}/oracles/calendar/CalendarOracleTest.cpp)
tarnwick_test_binary(oracle_calendar tarnwick_test_main)

tarnwick_add_node_test(calendar_oracle_expected
  ${CMAKE_CURRENT_SOURCE_DIR}/oracles/calendar/write-expected.js ${calendar_oracle_dir})
set_tests_properties(calendar_oracle_expected PROPERTIES
  LABELS oracle FIXTURES_SETUP calendar_oracle TIMEOUT 120)

foreach(name EveryDayConvertsToTheSameLunarDate NewYearsEveIsTheLastDayOfEveryLunarYear SolarTermsOfEveryYear)
  add_test(NAME calendar_oracle_${name}
    COMMAND oracle_calendar --gtest_filter=CalendarOracle.${name})
  set_tests_properties(calendar_oracle_${name} PROPERTIES
    LABELS oracle FIXTURES_REQUIRED calendar_oracle TIMEOUT 120
    ENVIRONMENT "${TARNWICK_TEST_ENV};CALENDAR_ORACLE_DIR=${calendar_oracle_dir}")
endforeach()

# HCT colours of the colour picker.
include(${CMAKE_CURRENT_SOURCE_DIR}/oracles/hct/tests.cmake)

# Delta documents of the rich-text codec.
include(${CMAKE_CURRENT_SOURCE_DIR}/oracles/delta/tests.cmake)

# Character and line differences of the conflict and history views.
include(${CMAKE_CURRENT_SOURCE_DIR}/oracles/textdiff/tests.cmake)
