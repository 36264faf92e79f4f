# The album family's tests: the model on disk, the drop target, the album
# views and dialogs (windows are made and their pixels read back; screens
# are saved as screens/albums-*.png). The test picture plug-ins of the
# plug-in manager take "*.tsa" files as supported media.
set(ALBUMS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB ALBUMS_TESTS CONFIGURE_DEPENDS ${ALBUMS_TEST_DIR}/*_tests.cpp)
kem_test(kemuifrw_albums_tests
  SOURCES ${ALBUMS_TESTS} ${ALBUMS_TEST_DIR}/album_env.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32
  DEPENDS IIP_TestLo
  SERIAL TIMEOUT 600)
