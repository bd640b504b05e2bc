# The screenshot helper (scripts/screenshots.sh): the application's window on a seeded profile,
# pictured route by route and dialog by dialog. Built with the tests, never run by ctest.
if(TARNWICK_BUILD_UI)
  file(GLOB screenshot_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/screenshots/*.h)
  add_executable(tarnwick_screenshots ${screenshot_sources}
    ${CMAKE_SOURCE_DIR}/src/app/ServiceHooks.cpp)
  target_include_directories(tarnwick_screenshots PRIVATE ${CMAKE_SOURCE_DIR}/src/app)
  target_link_libraries(tarnwick_screenshots PRIVATE tarnwick_test_common tarnwick_ui)
endif()
