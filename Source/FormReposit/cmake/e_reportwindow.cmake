# The report main window: report list and parameter pages, the run loop and
# its output, the e-mail queue of the deliverable.
list(APPEND FORMREPOSIT_SOURCES
  ServiceIntUnit.cpp
  uFilesForEMail.cpp
  uDecoratedMainBaseForm1.cpp
  uDecoratedMainBaseForm1Run.cpp
  uDecoratedMainBaseForm1Mail.cpp
  uRunProgress.cpp
)
list(APPEND FORMREPOSIT_LINK qel_ovx qel_pelmora Dastrel)
list(APPEND FORMREPOSIT_TEST_GROUPS reportwindow)
set(FORMREPOSIT_TESTS_reportwindow
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uFilesForEMailTest.cpp
  tests/ReportWindowFixture.h
  tests/uDecoratedMainBaseForm1Test.cpp
)
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries FormReposit_reportwindow_tests PRIVATE qel_server)
  # The sending test talks to the python3-aiosmtpd loopback server of the mail sender tests.
  cmake_language(DEFER CALL target_compile_definitions FormReposit_reportwindow_tests PRIVATE
    QEL_SYSTEM_PYTHON="${QEL_SYSTEM_PYTHON}")
endif()
