# Network tests against the local test server (tests/server): one server per build tree, started
# by a ctest fixture on 127.0.0.1 with a port the system picks; the tests read the port from its
# state folder. Label core_net, like the network tests that need no server: they run in the
# sanitized core stage only (scripts/test-sanitized.sh).

set(net_server_state ${CMAKE_CURRENT_BINARY_DIR}/server-state)

file(GLOB net_server_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/server/cpp/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/server/cpp/*.h)
add_executable(test_server_net ${net_server_sources}
  ${CMAKE_CURRENT_SOURCE_DIR}/core/net/NetTestSupport.cpp)
tarnwick_test_binary(test_server_net tarnwick_test_main)

tarnwick_add_node_test(net_server_start ${CMAKE_CURRENT_SOURCE_DIR}/server/launch.js start ${net_server_state})
tarnwick_add_node_test(net_server_stop ${CMAKE_CURRENT_SOURCE_DIR}/server/launch.js stop ${net_server_state})
# The server's sync rules, spoken to as devices would; it starts a server of its own.
tarnwick_add_node_test(net_server_sync --test ${CMAKE_CURRENT_SOURCE_DIR}/server/sync.test.js)
# The focus history endpoints over the synced and hand-added focus records.
tarnwick_add_node_test(net_server_focus --test ${CMAKE_CURRENT_SOURCE_DIR}/server/focus.test.js)
# The focus statistics the server computes, from a fixture of focus records.
tarnwick_add_node_test(net_server_statistics --test ${CMAKE_CURRENT_SOURCE_DIR}/server/statistics.test.js)
set_tests_properties(net_server_statistics PROPERTIES LABELS core_net TIMEOUT 60)
set_tests_properties(net_server_sync PROPERTIES LABELS core_net TIMEOUT 120)
set_tests_properties(net_server_focus PROPERTIES LABELS core_net TIMEOUT 60)
set_tests_properties(net_server_start PROPERTIES LABELS core_net FIXTURES_SETUP net_server TIMEOUT 60)
set_tests_properties(net_server_stop PROPERTIES LABELS core_net FIXTURES_CLEANUP net_server TIMEOUT 60)

gtest_discover_tests(test_server_net
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS core_net FIXTURES_REQUIRED net_server
    ENVIRONMENT "TARNWICK_TEST_SERVER_STATE=${net_server_state}")

# The sign-in pages against the same server, offscreen. Label ui_account, so the UI stage runs it;
# named test_server_* because, like test_server_net, it needs the server the ctest fixture starts
# and so is not among the binaries run whole without it.
if(TARNWICK_BUILD_UI)
  file(GLOB net_server_ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/ui/*.cpp)
  add_executable(test_server_ui_account ${net_server_ui_sources}
    ${CMAKE_CURRENT_SOURCE_DIR}/server/cpp/ServerTestSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/net/NetTestSupport.cpp)
  tarnwick_test_binary(test_server_ui_account tarnwick_test_ui_main)
  gtest_discover_tests(test_server_ui_account
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ui_account FIXTURES_REQUIRED net_server
      ENVIRONMENT "TARNWICK_TEST_SERVER_STATE=${net_server_state}")
endif()

# The sign-in journeys in the real window against the same server: the real-window stage (label
# window, an X display of its own) with the server fixture. The journeys live apart from
# test_window so that the other real-window tests need no server.
if(TARNWICK_BUILD_UI)
  add_executable(test_server_window
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/SignInJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/AccountJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/TwoDeviceJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/ConflictJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/PagesJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/SharedListJourneyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/server/WindowServerSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/server/peer/PeerProcess.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/RealWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window/RealWindow.h
    ${CMAKE_CURRENT_SOURCE_DIR}/window/window_main.cpp)
  target_link_libraries(test_server_window PRIVATE tarnwick_test_common tarnwick_app)
  target_precompile_headers(test_server_window REUSE_FROM tarnwick_test_ui_main)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/test_server_window_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_include_directories(test_server_window PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/window-generated)
  gtest_discover_tests(test_server_window
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS window RESOURCE_GROUPS x_display:1 TIMEOUT 120 FIXTURES_REQUIRED net_server
      ENVIRONMENT "TARNWICK_TEST_SERVER_STATE=${net_server_state}")
endif()

# Convergence of devices through the live connection: each device is the application's window in
# a process of its own (sync_window_peer, offscreen, its own profile), driven by the tests over
# its standard input. Two devices of one user and two users sharing a category run offscreen
# (test_server_ui_sync, label ui_sync); the real-window stage has one journey with the test's own
# window as one of the devices (test_server_window).
if(TARNWICK_BUILD_UI)
  add_executable(sync_window_peer ${CMAKE_CURRENT_SOURCE_DIR}/server/peer/SyncWindowPeer.cpp)
  target_link_libraries(sync_window_peer PRIVATE tarnwick_test_common tarnwick_app)
  target_precompile_headers(sync_window_peer REUSE_FROM tarnwick_test_ui_main)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/sync_window_peer_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

  file(GLOB net_server_sync_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/syncwin/*.cpp)
  add_executable(test_server_ui_sync ${net_server_sync_sources}
    ${CMAKE_CURRENT_SOURCE_DIR}/server/peer/PeerProcess.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/server/cpp/ServerTestSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/net/NetTestSupport.cpp)
  tarnwick_test_binary(test_server_ui_sync tarnwick_test_main)
  foreach(t test_server_ui_sync test_server_window)
    target_compile_definitions(${t} PRIVATE TARNWICK_SYNC_WINDOW_PEER="$<TARGET_FILE:sync_window_peer>")
    add_dependencies(${t} sync_window_peer)
  endforeach()
  gtest_discover_tests(test_server_ui_sync
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ui_sync TIMEOUT 180 FIXTURES_REQUIRED net_server
      ENVIRONMENT "TARNWICK_TEST_SERVER_STATE=${net_server_state}")
endif()
