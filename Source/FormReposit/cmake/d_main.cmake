# The service main window base and the dialog base.
list(APPEND FORMREPOSIT_SOURCES
  uMainBaseForm.cpp
  uDlgBaseForm.cpp
)
list(APPEND FORMREPOSIT_LINK qel_host_contract)
list(APPEND FORMREPOSIT_TEST_GROUPS main)
set(FORMREPOSIT_TESTS_main
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uMainBaseFormTest.cpp
  tests/uDlgBaseFormTest.cpp
)
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries FormReposit_main_tests PRIVATE qel_server)
endif()
