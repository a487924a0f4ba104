# Amounts in words, settings file, common functions and message boxes,
# long-path file functions, report parameters, form settings and period
# functions, Oracle schema functions.
list(APPEND COMUNITS_SOURCES
  ConvertUnit.cpp
  uINIConfig.cpp
  uComFunctions.cpp
  uLongPathFunctions.cpp
  uLongPathFilesFunctions.cpp
  uParams.cpp
  uComFormGFG.cpp
  uComFuncOfServices.cpp
  uOraFunctions.cpp
)
list(APPEND COMUNITS_LINK qel_rtl qel_data qel_vcl qel_ora qel_ovx qel_pelmora)
list(APPEND COMUNITS_TEST_GROUPS coreA)
set(COMUNITS_TESTS_coreA
  tests/ConvertUnitTest.cpp
  tests/uINIConfigTest.cpp
  tests/uComFunctionsTest.cpp
  tests/uLongPathFilesFunctionsTest.cpp
  tests/uParamsTest.cpp
  tests/uComFormGFGTest.cpp
  tests/uOraFunctionsTest.cpp
  ${CMAKE_SOURCE_DIR}/platform/rtl/testing/RussianQtEnvironment.cpp
)

# The button-image test loads OvxRes.so from the build's host folder: build it
# first. (Deferred: the test target is made after this file.)
# The service-id test loads a small stand-in deliverable from the test
# program's own folder (test-bin).
add_library(ComUnits_coreA_service_stub MODULE tests/ServiceListStub.cpp)
set_target_properties(ComUnits_coreA_service_stub PROPERTIES PREFIX "")
function(comunits_coreA_test_deps)
  if(NOT TARGET ComUnits_coreA_tests)
    return()
  endif()
  # Both are needed: a test finding either missing fails.
  add_dependencies(ComUnits_coreA_tests ComUnits_coreA_service_stub OvxRes)
endfunction()
cmake_language(DEFER CALL comunits_coreA_test_deps)
