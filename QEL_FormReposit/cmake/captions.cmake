# Caption groups: the table of dictionary keys with translated captions and
# the rules that pick and build them.
list(APPEND QELFORMREPOSIT_SOURCES
  uCaptionGroups.cpp
)
list(APPEND QELFORMREPOSIT_LINK qel_pelmora)
list(APPEND QELFORMREPOSIT_TEST_GROUPS captions)
set(QELFORMREPOSIT_TESTS_captions
  tests/uCaptionGroupsTest.cpp
)
