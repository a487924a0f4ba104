# The regional report layer end to end on a demo database, with the real
# parameters module of ComDBForm_QEL.so: a test report over a template
# compiled from tests/sheets, read back with openpyxl.
set(comdbform_template_dir ${CMAKE_CURRENT_BINARY_DIR}/regional-templates)
set(comdbform_template ${comdbform_template_dir}/RegionalRep.xlsx)
file(GLOB comdbform_template_sheets ${CMAKE_CURRENT_SOURCE_DIR}/tests/sheets/*.sheet)
add_custom_command(OUTPUT ${comdbform_template}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${comdbform_template_dir}
  COMMAND qel-xlsx-template ${comdbform_template} ${comdbform_template_sheets}
  DEPENDS qel-xlsx-template ${comdbform_template_sheets}
  COMMENT "Compiling the regional test template")
add_custom_target(comdbform_regional_template DEPENDS ${comdbform_template})

list(APPEND COMDBFORM_TEST_GROUPS regional)
set(COMDBFORM_TESTS_regional
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/RegionalReportTest.cpp
)
set(COMDBFORM_TESTLINK_regional ComDBForm_QEL QEL_FormReposit qel_server)
function(comdbform_regional_test_deps)
  if(NOT TARGET ComDBForm_regional_tests)
    return()
  endif()
  add_dependencies(ComDBForm_regional_tests comdbform_regional_template)
  target_compile_definitions(ComDBForm_regional_tests PRIVATE
    QEL_REGIONAL_TEMPLATES="${comdbform_template_dir}" QEL_SYSTEM_PYTHON="${QEL_SYSTEM_PYTHON}")
endfunction()
cmake_language(DEFER CALL comdbform_regional_test_deps)
