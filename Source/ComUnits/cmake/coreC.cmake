# Item-ID lists, row-selection marks and the server-side marking data module.
list(APPEND COMUNITS_SOURCES
  uItemID.cpp
)
list(APPEND COMUNITS_LINK qel_rtl qel_data qel_vcl qel_ora qel_pelmora Dastrel)
list(APPEND COMUNITS_TEST_GROUPS coreC)
set(COMUNITS_TESTS_coreC
  tests/CoreCTestEnvironment.cpp
  tests/uItemIDTest.cpp
)
