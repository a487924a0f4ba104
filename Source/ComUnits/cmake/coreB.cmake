# Component registry, translation component, grid interface, outside library
# bindings, record count label, Excel automation calls.
list(APPEND COMUNITS_SOURCES
  uScrollComponents.cpp
  uChkCount.cpp
  DBGridInterface.cpp
)
list(APPEND COMUNITS_LINK qel_rtl qel_vcl qel_data qel_ora qel_pelmora)
list(APPEND COMUNITS_TEST_GROUPS coreB)
set(COMUNITS_TESTS_coreB
  tests/CoreBTestEnvironment.cpp
  tests/uScrollComponentsTest.cpp
  tests/uChkCountTest.cpp
  tests/DBGridInterfaceTest.cpp
)
