# The parameters-module interface: IParamDM, the emitent name map and the
# routine that reaches ComDBForm_QEL.so's _GetIntParamDM by name.
list(APPEND QELFORMREPOSIT_SOURCES
  uParamDMInt.cpp
)
list(APPEND QELFORMREPOSIT_LINK ComUnits ${CMAKE_DL_LIBS})
list(APPEND QELFORMREPOSIT_TEST_GROUPS params)
set(QELFORMREPOSIT_TESTS_params
  tests/uParamDMIntTest.cpp
)
