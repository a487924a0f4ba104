# The plug-in service frame: the service table and the bodies of the three
# exports that each deliverable defines with QEL_SERVICE_FRAME.
list(APPEND QELFORMREPOSIT_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/uServiceFrame.h
  ${CMAKE_CURRENT_SOURCE_DIR}/uServiceFrame.cpp)
list(APPEND QELFORMREPOSIT_LINK qel_host_contract qel_pelmora qel_vcl)
