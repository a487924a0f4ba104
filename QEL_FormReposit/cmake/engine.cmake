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
)
list(APPEND QELFORMREPOSIT_LINK ComUnits qel_xls Qt6::PrintSupport)
list(APPEND QELFORMREPOSIT_SOURCES
  uEXLOraBaseForm.cpp
  Debug.cpp
  EXLBaseQvComReport.cpp
)
