# The regional report layer: the regional report base (currency, digits,
# caption groups, formatted entries), the regional report module and the
# regional data module that sends selections to the server's lists.
list(APPEND QELFORMREPOSIT_SOURCES
  uEXLBaseFenmarReport.cpp
  uEXLBaseQvComReport_Qel.cpp
  uQel_ComDataModule.cpp
)
list(APPEND QELFORMREPOSIT_TEST_GROUPS regional)
set(QELFORMREPOSIT_TESTS_regional
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uEXLBaseFenmarReportTest.cpp
  tests/uEXLBaseQvComReport_QelTest.cpp
  tests/uQel_ComDataModuleTest.cpp
)
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries QEL_FormReposit_regional_tests PRIVATE qel_server)
endif()
