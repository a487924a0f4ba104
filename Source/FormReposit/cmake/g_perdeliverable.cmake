# Two stand-in deliverables, each with its own copy of this library, loaded
# into one test host: each keeps its own handshake and e-mail queue. They live
# in a folder of their own, not in the build's host folder.
list(APPEND FORMREPOSIT_TEST_GROUPS perdeliverable)
set(FORMREPOSIT_TESTS_perdeliverable
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/PerDeliverableStateTest.cpp
)
function(formreposit_stub_deliverables)
  if(NOT TARGET FormReposit_perdeliverable_tests)
    return()
  endif()
  set(stub_dir ${CMAKE_BINARY_DIR}/formreposit_stubs)
  foreach(stub FormRepositStubA FormRepositStubB)
    add_library(${stub} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/DeliverableStub.cpp)
    set_target_properties(${stub} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${stub_dir}
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${stub} PRIVATE FormReposit)
    add_dependencies(FormReposit_perdeliverable_tests ${stub})
  endforeach()
  target_compile_definitions(FormReposit_perdeliverable_tests PRIVATE QEL_FORMREPOSIT_STUB_DIR="${stub_dir}")
endfunction()
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL formreposit_stub_deliverables)
endif()
