# Component registry, translation component, grid interface, outside library
# bindings, record count label, Excel automation calls.
list(APPEND COMUNITS_SOURCES
  uScrollComponents.cpp
  uChkCount.cpp
  DBGridInterface.cpp
  uDastrelInt.cpp
  uTrelbyInt.cpp
  uOvxResLib.cpp
  uAutoInterface.cpp
  Lang/uLangComp.cpp
)
list(APPEND COMUNITS_LINK qel_rtl qel_vcl qel_data qel_ora qel_pelmora qel_xls)
list(APPEND COMUNITS_TEST_GROUPS coreB)
set(COMUNITS_TESTS_coreB
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uScrollComponentsTest.cpp
  tests/uChkCountTest.cpp
  tests/DBGridInterfaceTest.cpp
  tests/uDastrelIntTest.cpp
  tests/uTrelbyIntTest.cpp
  tests/uAutoInterfaceTest.cpp
  tests/uLangCompTest.cpp
)

# The binding tests copy the outside libraries from the build's host folder
# (DastrelNoSort.so from test-bin): build them first. (Deferred: the test
# target is made after this file.)
function(comunits_coreB_test_deps)
  if(NOT TARGET ComUnits_coreB_tests)
    return()
  endif()
  target_compile_definitions(ComUnits_coreB_tests PRIVATE QEL_TEST_BIN_DIR="${QEL_TEST_BIN_DIR}")
  foreach(lib Dastrel DastrelNoSort Trelby OvxRes)
    if(TARGET ${lib})
      add_dependencies(ComUnits_coreB_tests ${lib})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL comunits_coreB_test_deps)
