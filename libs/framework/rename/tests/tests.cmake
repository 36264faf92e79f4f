# The file rename dialog: numbering, the batch rename in passes with linked
# sounds, and the dialog's forms driven from a timer (screens are saved as
# screens/albums-rename-*.png). The album tests' plug-ins read "*.tsa"
# pictures and "*.wav" sounds.
set(RENAME_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(RENAME_ALBUM_TESTS ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
kem_test(kemuifrw_rename_tests
  SOURCES ${RENAME_TEST_DIR}/rename_tests.cpp ${RENAME_ALBUM_TESTS}/album_env.cpp ${RENAME_ALBUM_TESTS}/album_ui.cpp
          ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs
  DEPENDS IIP_TestLo SIP_TestWave
  SERIAL TIMEOUT 300)
target_include_directories(kemuifrw_rename_tests PRIVATE ${CMAKE_SOURCE_DIR}/libs/controls/tests ${RENAME_ALBUM_TESTS})
