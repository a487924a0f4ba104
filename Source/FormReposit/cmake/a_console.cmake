# The console handshake with the host.
list(APPEND FORMREPOSIT_SOURCES
  QuillorInterface.cpp
)
list(APPEND FORMREPOSIT_LINK qel_host_contract qel_vcl qel_rtl)
list(APPEND FORMREPOSIT_TEST_GROUPS console)
set(FORMREPOSIT_TESTS_console
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/QuillorInterfaceTest.cpp
)
