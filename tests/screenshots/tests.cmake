# The screenshot helper (scripts/screenshots.sh): the application's window on a seeded profile,
# pictured route by route and dialog by dialog. Its registry of pictures (what each one opens and
# what it must show) is a library of its own, which the real-window tests open screen by screen
# as well.
if(TARNWICK_BUILD_UI)
  file(GLOB screenshot_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/*.h)
  list(FILTER screenshot_sources EXCLUDE REGEX "(ScreenshotMain|Test)\\.cpp$")
  add_library(tarnwick_shots STATIC ${screenshot_sources})
  target_include_directories(tarnwick_shots PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/screenshots)
  target_link_libraries(tarnwick_shots PUBLIC tarnwick_test_common tarnwick_ui)
  add_executable(tarnwick_screenshots ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/ScreenshotMain.cpp)
  target_link_libraries(tarnwick_screenshots PRIVATE tarnwick_shots tarnwick_app)
  # The self-check: every picture is taken (offscreen, nothing written) and must show what its
  # name says, no two names may come out the same, and each must come out the same when all are
  # taken again in the opposite order.
  add_test(NAME screenshot_self_check COMMAND tarnwick_screenshots --check)
  # The longest test of its stage: a high cost makes a cold ctest start it first, beside the
  # short ones, instead of last and alone.
  set_tests_properties(screenshot_self_check PROPERTIES LABELS ui_screenshots TIMEOUT 600 COST 1000
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LC_ALL=C.UTF-8")
  # The helper's own parts: where two drawings of a picture differ.
  add_executable(test_screenshot_parts ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/PictureDifferenceTest.cpp)
  target_link_libraries(test_screenshot_parts PRIVATE tarnwick_shots)
  tarnwick_test_binary(test_screenshot_parts tarnwick_test_ui_main)
  # They run after the self-check, which makes ctest start the self-check first: a cold ctest
  # starts the tests that others wait for (the server fixture's tests) before any other, whatever
  # its cost, and the self-check, the longest test of its stage, would wait behind them.
  gtest_discover_tests(test_screenshot_parts
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ui_screenshots DEPENDS screenshot_self_check)
endif()
