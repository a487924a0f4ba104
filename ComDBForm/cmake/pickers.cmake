# The pickers: their base, the pickers of the library's exports and the
# condition dialog, driven through the modal hook on a demo database.
list(APPEND COMDBFORM_SOURCES
  uSelectBaseFrm.cpp
)
list(APPEND COMDBFORM_TEST_GROUPS pickers)
set(COMDBFORM_TESTS_pickers
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uSelectBaseFrmTest.cpp
)
set(COMDBFORM_TESTLINK_pickers ComDBFormCore qel_server qel_vcl_testing)
