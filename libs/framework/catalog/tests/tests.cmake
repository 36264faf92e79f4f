# Catalogue tests: the data store's lock and the sort orders.
kem_test(kemuifrw_catalog_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_tests.cpp
  LIBS kemuifrw kemuictl classlib shell32 ole32 uuid)
