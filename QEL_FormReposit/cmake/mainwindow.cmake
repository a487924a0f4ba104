# The regional main window: report format from the local setting, the
# parameters module, the regional data module and the mail records; the
# parts the plug-in windows build their parameter pages and their field
# tables from.
list(APPEND QELFORMREPOSIT_SOURCES
  uQEL_LOCAL_CFG.cpp
  uDecoratedMainBaseForm_QEL.cpp
  uComDBFormCalls.cpp
  uParamPageControls.cpp
  uFieldTable.cpp
)
list(APPEND QELFORMREPOSIT_TEST_GROUPS mainwindow)
set(QELFORMREPOSIT_TESTS_mainwindow
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uDecoratedMainBaseForm_QELTest.cpp
  tests/uParamPageControlsTest.cpp
)
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries QEL_FormReposit_mainwindow_tests PRIVATE qel_server qel_vcl_testing)
  cmake_language(DEFER CALL target_include_directories QEL_FormReposit_mainwindow_tests PRIVATE ${CMAKE_SOURCE_DIR}/Source/FormReposit/tests)
endif()
