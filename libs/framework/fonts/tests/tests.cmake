# The font combo box on the installed fonts and the JPEG quality dialog.
set(FONTS_ALBUM_TESTS ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
kem_test(kemuifrw_fonts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_tests.cpp ${FONTS_ALBUM_TESTS}/album_env.cpp ${FONTS_ALBUM_TESTS}/album_ui.cpp
          ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs
  SERIAL TIMEOUT 120)
target_include_directories(kemuifrw_fonts_tests PRIVATE ${FONTS_ALBUM_TESTS} ${CMAKE_SOURCE_DIR}/libs/controls/tests)
