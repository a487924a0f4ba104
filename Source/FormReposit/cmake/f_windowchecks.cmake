# Every window of the chain checked for clipped texts in Russian and English.
list(APPEND FORMREPOSIT_TEST_GROUPS windowchecks)
set(FORMREPOSIT_TESTS_windowchecks
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/WindowClippingTest.cpp
)
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries FormReposit_windowchecks_tests PRIVATE qel_server qel_vcl_testing)
endif()
