# Catalogue tests: the data store's lock and the sort orders; the catalogue
# on real folders, in a test folder of its own whose Plugins folder holds
# only the catalogue test plug-in (it reads "*.kct" test pictures). Its drag
# tests move the real mouse, so it runs alone.
set(KEMCAT_TEST_DIR ${KEM_TEST_DIR}/catalog)
kem_test_library(IIP_CatTest PLUGIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/catplugin.cpp LIBS plghub1 classlib)
kem_test_library(SIP_CatTest PLUGIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/catplugin.cpp LIBS plghub1 classlib)
target_compile_definitions(SIP_CatTest PRIVATE CAT_SOUND)
set_target_properties(IIP_CatTest SIP_CatTest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEMCAT_TEST_DIR}/Plugins)
kem_test(kemuifrw_catalog_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/catalog_tests.cpp
  LIBS kemuifrw kemuictl kemlwapi plghub1 classlib shell32 shlwapi ole32 uuid
  DEPENDS IIP_CatTest SIP_CatTest
  SERIAL TIMEOUT 300)
set_target_properties(kemuifrw_catalog_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEMCAT_TEST_DIR})
set_tests_properties(kemuifrw_catalog_tests PROPERTIES WORKING_DIRECTORY ${KEMCAT_TEST_DIR})
# Double-byte names, in the Japanese locale.
kem_locale_test(kemuifrw_catalog_tests_JPN PROGRAM kemuifrw_catalog_tests LOCALE ja_JP
                FILTER Catalog.LongPathsAndDoubleByteNames)

# The catalogue's benchmark program (run by bench/run_bench.sh, not a test).
add_executable(kemcat_bench ${CMAKE_CURRENT_LIST_DIR}/../bench/catbench.cpp)
_kem_common(kemcat_bench)
target_link_libraries(kemcat_bench PRIVATE kemuifrw kemuictl kemlwapi plghub1 classlib psapi ole32 advapi32)
set_target_properties(kemcat_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEM_TEST_DIR}/catbench)
add_dependencies(kem_tests kemcat_bench)
