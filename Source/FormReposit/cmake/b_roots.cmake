# The window roots: the plain form, the translated root window and the small
# OK/Cancel dialog; the phrase harvest and the button glyph helpers.
list(APPEND FORMREPOSIT_SOURCES
  VariantForm.h
  uComBaseForm.cpp
  uDesignForm.cpp
  uFormGlyphs.cpp
  uPhraseHarvest.cpp
)
list(APPEND FORMREPOSIT_LINK qel_vcl qel_ora qel_ovx qel_pelmora)
list(APPEND FORMREPOSIT_TEST_GROUPS roots)
set(FORMREPOSIT_TESTS_roots
  ${CMAKE_SOURCE_DIR}/platform/vcl/testing/QtTestEnvironment.cpp
  tests/uComBaseFormTest.cpp
)
