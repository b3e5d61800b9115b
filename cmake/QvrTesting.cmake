# qvr_add_test(<name> SOURCES <files...> LIBS <targets...> [KEYRING])
# One GoogleTest executable per unit, run offscreen by CTest. KEYRING runs it
# inside a private D-Bus session with an unlocked Secret Service.
function(qvr_add_test name)
  cmake_parse_arguments(ARG "KEYRING" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE qvr_compile_rules qvr_testsupport ${ARG_LIBS} GTest::gtest)
  set(env "QT_QPA_PLATFORM=offscreen;QVR_BIN_DIR=${QVR_BIN_DIR};QVR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_KEYRING)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
    # Everything else runs as on a machine without a credential store.
    list(APPEND env "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/qvr-no-bus")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 180)
endfunction()
