# Helpers shared by every folder of the tree.

# qel_program(TARGET ...): parts of the program. Built into the program folder
# (QEL_HOST_DIR) and installed into it; everything else is built into test-bin.
function(qel_program)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${QEL_HOST_DIR}
      LIBRARY_OUTPUT_DIRECTORY ${QEL_HOST_DIR})
    install(TARGETS ${target}
      RUNTIME DESTINATION ${QEL_INSTALL_PROGRAM_DIR}
      LIBRARY DESTINATION ${QEL_INSTALL_PROGRAM_DIR})
  endforeach()
endfunction()

# qel_platform_library(NAME SOURCES ... [LINK ...])
# A platform stand-in: a shared library, loaded once per process, with its
# public headers in its own folder (included as "<layer>/<Header>.h").
function(qel_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;PRIVATE_LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  qel_program(${name})
endfunction()

# qel_add_gtest(NAME SOURCES ... [LINK ...])
# A GoogleTest executable registered with CTest, built into test-bin. Tests
# run Qt offscreen, with the build's program folder as the host executable's
# folder (QEL_TEST_HOST_DIR).
function(qel_add_gtest name)
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/platform/rtl/testing/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE
    QEL_TEST_HOST_DIR="${QEL_HOST_DIR}" QEL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  # The host folder and source tree reach the tests through TestEnvironment.cpp:
  # a list-valued ENVIRONMENT does not survive test discovery.
  # A case is named by the generator of its instantiation; the value that
  # Google Test prints beside the name (a byte dump for a plain struct) is only
  # a comment and never becomes a part of the test's name.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
  # The whole program once more under a Russian locale: number texts must not
  # follow the C library's locale, which Qt sets from the environment.
  add_test(NAME ${name}_ru_RU COMMAND ${name})
  set_tests_properties(${name}_ru_RU PROPERTIES
    ENVIRONMENT "LC_ALL=ru_RU.UTF-8;QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# qel_add_bench(NAME SOURCES ... [LINK ...]): a Google Benchmark executable,
# built into the program folder (scripts/bench.sh runs them there); never
# installed.
function(qel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QEL_HOST_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# The python interpreter that has Debian's openpyxl, dbfread and aiosmtpd.
find_program(QEL_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
