# The report module chain: the data-module base, the sheet operations and the
# cell parser, the report module with its dictionary and build, the Oracle
# report module, the cursor report base and the Oracle object types.
list(APPEND QELFORMREPOSIT_SOURCES
  uOvxBaseDM.cpp
  uEXLOperation.cpp
  uEXLMyCellsParser.cpp
  uEXLInt.cpp
  EXLBaseReport.cpp
  EXLBaseReportDict.cpp
  EXLBaseReportSheet.cpp
  uReportLinesDataSet.cpp
)
list(APPEND QELFORMREPOSIT_LINK ComUnits qel_xls Qt6::PrintSupport)
list(APPEND QELFORMREPOSIT_SOURCES
  uEXLOraBaseForm.cpp
  Debug.cpp
  EXLBaseQvComReport.cpp
)
list(APPEND QELFORMREPOSIT_SOURCES uOracleBaseTypes.cpp)

# Tests: small report modules over a test template workbook compiled from
# tests/sheets, and procedures registered in the test program itself.
set(engine_template_dir ${CMAKE_CURRENT_BINARY_DIR}/engine-templates)
set(engine_template ${engine_template_dir}/EngineRep.xlsx)
file(GLOB engine_template_sheets ${CMAKE_CURRENT_SOURCE_DIR}/tests/sheets/*.sheet)
add_custom_command(OUTPUT ${engine_template}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${engine_template_dir}
  COMMAND qel-xlsx-template ${engine_template} ${engine_template_sheets}
  DEPENDS qel-xlsx-template ${engine_template_sheets}
  COMMENT "Compiling the engine test template")
add_custom_target(engine_test_template DEPENDS ${engine_template})

list(APPEND QELFORMREPOSIT_TEST_GROUPS engine)
set(QELFORMREPOSIT_TESTS_engine
  tests/EngineTestSupport.cpp
  tests/uEXLOperationTest.cpp
  tests/EXLBaseReportTest.cpp
  tests/EXLBaseQvComReportTest.cpp
  tests/uOracleBaseTypesTest.cpp
  tests/uReportLinesDataSetTest.cpp
)
function(qelformreposit_engine_test_deps)
  if(NOT TARGET QEL_FormReposit_engine_tests)
    return()
  endif()
  add_dependencies(QEL_FormReposit_engine_tests engine_test_template)
  target_link_libraries(QEL_FormReposit_engine_tests PRIVATE qel_server)
  target_compile_definitions(QEL_FormReposit_engine_tests PRIVATE
    QEL_ENGINE_TEMPLATES="${engine_template_dir}" QEL_SYSTEM_PYTHON="${QEL_SYSTEM_PYTHON}")
endfunction()
cmake_language(DEFER CALL qelformreposit_engine_test_deps)
