# The library's exports as the host loads them: by full path from the host folder.
list(APPEND COMDBFORM_TEST_GROUPS load)
set(COMDBFORM_TESTS_load
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/ComDBForm_QELTest.cpp
)
set(COMDBFORM_TESTLINK_load QEL_FormReposit qel_server ${CMAKE_DL_LIBS})
