# Item-ID lists, row-selection marks, the server-side marking data module and
# the data-module base it stands on.
list(APPEND COMUNITS_SOURCES
  uItemID.cpp
  uComFunctionsMarks.cpp
  uBaseDM.cpp
  uRcheckObjectsDM.cpp
  uRCheckingObject.cpp
)
list(APPEND COMUNITS_LINK qel_rtl qel_data qel_vcl qel_ora qel_pelmora Dastrel)
list(APPEND COMUNITS_TEST_GROUPS coreC)
set(COMUNITS_TESTS_coreC
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uItemIDTest.cpp
  tests/uComFunctionsMarksTest.cpp
  tests/uRCheckingObjectTest.cpp
)
# The mark tests run against the server stand-in's demo database.
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries ComUnits_coreC_tests PRIVATE qel_server)
endif()
