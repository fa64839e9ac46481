# engine_add_test_suite(<target>
#   DISPLAY none|x11|keys
#   [WINE_DISPLAY none|x11|keys]
#   [WORKING_DIRECTORY <dir>]
#   [TIMEOUT <seconds>]
#   [COST <number>])
#
# Registers a GoogleTest program's tests with CTest, each test found when the
# tests run (so that building never needs Wine).
#
# DISPLAY says what the suite needs of an X display. Every test program
# runs on a private screen of its own (tests/CMakeLists.txt), so no two
# tests share one and none reaches the caller's:
#   none  nothing: the tests run with DISPLAY unset and get no screen, so
#         that nothing in them (Vulkan's layers included) talks to one;
#   x11   windows on a display (label "display");
#   keys  key presses, focus or the screen's pixels (label "keys").
# WINE_DISPLAY is the need of the Windows build's tests under Wine, when it
# differs: Wine's windows and its Direct3D live on the X display.
#
# TIMEOUT is in seconds (the test preset's applies otherwise); COST starts
# long suites first.
function(engine_add_test_suite target)
  cmake_parse_arguments(PARSE_ARGV 1 suite ""
    "DISPLAY;WINE_DISPLAY;WORKING_DIRECTORY;TIMEOUT;COST" "")
  if(suite_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "engine_add_test_suite(${target}): unknown ${suite_UNPARSED_ARGUMENTS}")
  endif()
  set(display ${suite_DISPLAY})
  if(WIN32 AND suite_WINE_DISPLAY)
    set(display ${suite_WINE_DISPLAY})
  endif()
  if(NOT display MATCHES "^(none|x11|keys)$")
    message(FATAL_ERROR "engine_add_test_suite(${target}): DISPLAY none, x11 or keys")
  endif()

  # Each property takes one value: GoogleTest's discovery flattens lists.
  set(properties)
  if(display STREQUAL "none")
    list(APPEND properties ENVIRONMENT "DISPLAY=")
  elseif(display STREQUAL "x11")
    list(APPEND properties LABELS display)
  else()
    list(APPEND properties LABELS keys)
  endif()
  if(suite_TIMEOUT)
    list(APPEND properties TIMEOUT ${suite_TIMEOUT})
  endif()
  if(suite_COST)
    list(APPEND properties COST ${suite_COST})
  endif()

  set(working_directory)
  if(suite_WORKING_DIRECTORY)
    set(working_directory WORKING_DIRECTORY ${suite_WORKING_DIRECTORY})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    ${working_directory} PROPERTIES ${properties})
endfunction()
