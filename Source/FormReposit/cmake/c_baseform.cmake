# The base form (session, schema, access, grids, marks, commands), the grid
# interface implementation and the small grid and panel components.
list(APPEND FORMREPOSIT_SOURCES
  uFormRepositSettings.cpp
  uBaseForm.cpp
  uBaseFormGrids.cpp
  uTDBGridInterface_IMPL.cpp
  uFieldLabels.cpp
  uBaseFormSettings.cpp
)
list(APPEND FORMREPOSIT_LINK qel_data qel_ora qel_vcl qel_ovx qel_pelmora Dastrel)
list(APPEND FORMREPOSIT_TEST_GROUPS baseform)
set(FORMREPOSIT_TESTS_baseform
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uBaseFormTest.cpp
)
# The window tests run against the server stand-in's demo database.
if(QEL_BUILD_TESTS)
  cmake_language(DEFER CALL target_link_libraries FormReposit_baseform_tests PRIVATE qel_server)
endif()
