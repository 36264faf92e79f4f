# The folder family's tests: the folder tree on real folders of the test
# prefix (laid out to the current folder, following changes made beside it,
# drives that go away). They share the album tests' private world.
set(FOLDERS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(FOLDERS_ALBUM_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
file(GLOB FOLDERS_TESTS CONFIGURE_DEPENDS ${FOLDERS_TEST_DIR}/*_tests.cpp)
kem_test(kemuifrw_folders_tests
  SOURCES ${FOLDERS_TESTS} ${FOLDERS_ALBUM_TEST_DIR}/album_env.cpp ${FOLDERS_ALBUM_TEST_DIR}/album_ui.cpp ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs
  DEPENDS IIP_TestLo SIP_TestWave
  SERIAL TIMEOUT 600)
target_include_directories(kemuifrw_folders_tests PRIVATE ${CMAKE_SOURCE_DIR}/libs/controls/tests ${FOLDERS_ALBUM_TEST_DIR})
