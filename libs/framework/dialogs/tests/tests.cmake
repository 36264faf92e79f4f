# The message box, the progress dialog, the find-progress window, the
# overwrite question, the about window and the global functions, driven by
# messages; and the message box and progress
# dialog shown in each installation language (screens/framework-<LANG>.png).
set(KEMUIFRW_CONTROLS_TESTS ${CMAKE_SOURCE_DIR}/libs/controls/tests)
kem_test(kemuifrw_dialogs_tests
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/../../global/tests/global_tests.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/../../about/tests/about_tests.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/modal.cpp ${CMAKE_CURRENT_LIST_DIR}/overwrite_tests.cpp
                 ${KEMUIFRW_CONTROLS_TESTS}/controls1/harness.cpp ${KEMUIFRW_CONTROLS_TESTS}/pixels.cpp
         LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi classlib windowscodecs ole32
         DEPENDS IIP_TestLo IIP_TestHi MIP_Test SIP_Test SIP_TestWave SERIAL)
kem_test(kemuifrw_dialog_screens
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/modal.cpp
                 ${KEMUIFRW_CONTROLS_TESTS}/controls1/harness.cpp ${KEMUIFRW_CONTROLS_TESTS}/pixels.cpp
         LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi classlib windowscodecs ole32 SERIAL)
foreach(pair ja_JP:JPN de_DE:DEU zh_CN:CHS en_US:ENU)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 locale)
  list(GET pair 1 lang)
  kem_locale_test(kemuifrw_dialog_screens_${lang} PROGRAM kemuifrw_dialog_screens
                  LOCALE ${locale} ENV KEM_SHOT_LANG=${lang})
endforeach()
