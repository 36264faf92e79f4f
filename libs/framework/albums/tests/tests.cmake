# The album family's tests: the model on disk, the drop target, the album
# views and dialogs (windows are made and their pixels read back; screens
# are saved as screens/albums-*.png). The test picture plug-ins of the
# plug-in manager take "*.tsa" files as supported media; SIP_TestWave takes
# "*.wav", so that pictures can have linked sounds.
set(ALBUMS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
kem_test_library(SIP_TestWave PLUGIN SOURCES ${ALBUMS_TEST_DIR}/waveplugin.cpp LIBS plghub1 classlib)
file(GLOB ALBUMS_TESTS CONFIGURE_DEPENDS ${ALBUMS_TEST_DIR}/*_tests.cpp)
kem_test(kemuifrw_albums_tests
  SOURCES ${ALBUMS_TESTS} ${ALBUMS_TEST_DIR}/album_env.cpp ${ALBUMS_TEST_DIR}/album_ui.cpp ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs
  DEPENDS IIP_TestLo SIP_TestWave
  SERIAL TIMEOUT 600)
target_include_directories(kemuifrw_albums_tests PRIVATE ${CMAKE_SOURCE_DIR}/libs/controls/tests)

# Timing of the album views on a large tree; not a test.
add_executable(kemuifrw_albums_bench ${ALBUMS_TEST_DIR}/../bench/album_bench.cpp ${ALBUMS_TEST_DIR}/album_env.cpp)
target_link_libraries(kemuifrw_albums_bench PRIVATE kem_settings kemuifrw kemuictl kemlwapi plghub1 classlib GTest::gtest)
set_target_properties(kemuifrw_albums_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEM_TEST_DIR})
add_dependencies(kem_tests kemuifrw_albums_bench)
