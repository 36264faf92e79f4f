# Shell operator tests: item-ID list arithmetic on hand-made lists, and the
# operator on a real folder of the test prefix.
kem_test(kemuifrw_shell_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shellop_tests.cpp
  LIBS kemuifrw classlib shell32 ole32 uuid)
