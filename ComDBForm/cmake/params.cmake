# The parameters module: its class chain and the library's cache of it.
list(APPEND COMDBFORM_SOURCES
  uBase_ParamsDM.cpp
  uBase_ParamsDMOfProject.cpp
  uBase_ParamsDMOfFenmarProject.cpp
  uQel_ParamsDM.cpp
)
list(APPEND COMDBFORM_LINK ComUnits qel_ora)
list(APPEND COMDBFORM_TEST_GROUPS params)
set(COMDBFORM_TESTS_params
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uQel_ParamsDMTest.cpp
)
set(COMDBFORM_TESTLINK_params ComDBFormCore qel_server)
