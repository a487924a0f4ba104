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
list(APPEND COMUNITS_LINK qel_rtl qel_data qel_vcl qel_ora qel_pelmora)
list(APPEND COMUNITS_TEST_GROUPS coreA)
set(COMUNITS_TESTS_coreA
  tests/ConvertUnitTest.cpp
  tests/uINIConfigTest.cpp
  tests/uComFunctionsTest.cpp
  tests/uLongPathFilesFunctionsTest.cpp
  tests/uParamsTest.cpp
  tests/uComFormGFGTest.cpp
  tests/uOraFunctionsTest.cpp
)
