# The pickers: their base, the pickers of the library's exports and the
# condition dialog, driven through the modal hook on a demo database. The
# export wrappers are compiled into ComDBForm_QEL.so itself.
list(APPEND COMDBFORM_SOURCES
  uCallerMarks.cpp
  uPickerFields.cpp
  uSelectBaseFrm.cpp
  uSelectTO.cpp
  uSelectTRM.cpp
  uSelectGrpTO.cpp
  uSelectServ.cpp
  uSelectEmitent.cpp
  uFrmSelDTarif.cpp
  uFrmSelLoyal.cpp
  uFrmSelDiscountScheme.cpp
  ufmSelectFirmFull.cpp
  uFrmSelFromDataSet.cpp
  uGIFFrm.cpp
  uFrmSelectCards.cpp
  uFrmSelectClient.cpp
  uSelectClientByGroup.cpp
  uFrmSelectCardGroup.cpp
  uSelectShemCard.cpp
  uFrmSel_Question.cpp
  uEXLQel_Metrics_SelObject.cpp
  uXZEdit.cpp
  uSelectXZ.cpp
)
list(APPEND COMDBFORM_TEST_GROUPS pickers)
set(COMDBFORM_TESTS_pickers
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uSelectBaseFrmTest.cpp
  tests/PosPickersTest.cpp
  tests/OtherPickersTest.cpp
  tests/uSelectServTest.cpp
  tests/CardClientPickersTest.cpp
  tests/QuestionPickerTest.cpp
  tests/ConditionDialogTest.cpp
  uPickerExports.cpp
)
# The grids' tests press keys and click through Qt's own input path (QTest).
if(QEL_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
set(COMDBFORM_TESTLINK_pickers ComDBFormCore qel_server qel_vcl_testing Qt6::Test ${CMAKE_DL_LIBS})
# The static layers' symbols stay inside the library: a unique (STB_GNU_UNIQUE)
# symbol of the standard library coming from them (std::make_shared's tag)
# would otherwise keep the library from ever unloading.
function(comdbform_picker_exports)
  target_sources(ComDBForm_QEL PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/uPickerExports.cpp)
  target_link_options(ComDBForm_QEL PRIVATE -Wl,--exclude-libs,ALL)
endfunction()
cmake_language(DEFER CALL comdbform_picker_exports)
# The metrics report over the compiled QEL_OthersRep template, with the real
# parameters module of ComDBForm_QEL.so, read back with openpyxl.
list(APPEND COMDBFORM_TEST_GROUPS metrics)
set(COMDBFORM_TESTS_metrics
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/MetricsReportTest.cpp
  tests/ConditionReportTest.cpp
)
set(COMDBFORM_TESTLINK_metrics ComDBFormCore ComDBForm_QEL qel_server qel_vcl_testing)
function(comdbform_picker_test_deps)
  if(NOT TARGET ComDBForm_metrics_tests)
    return()
  endif()
  add_dependencies(ComDBForm_metrics_tests report_templates)
  target_compile_definitions(ComDBForm_metrics_tests PRIVATE
    QEL_REPORT_TEMPLATES="${QEL_HOST_DIR}/ReportTemplates" QEL_SYSTEM_PYTHON="${QEL_SYSTEM_PYTHON}")
endfunction()
cmake_language(DEFER CALL comdbform_picker_test_deps)
