# The sound player and the volume popup, playing Wave files written by the
# test through the standard sound plug-in (silently on the clock when the
# machine has no sound device). Runs from a folder of its own whose
# "Plugins" holds only that plug-in; screens/albums-sound-*.png are saved.
set(SOUND_ALBUM_TESTS ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
set(SOUND_TEST_DIR ${KEM_TEST_DIR}/sound)
kem_test(kemuifrw_sound_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_tests.cpp ${SOUND_ALBUM_TESTS}/album_env.cpp ${SOUND_ALBUM_TESTS}/album_ui.cpp
          ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs
  SERIAL TIMEOUT 120)
target_include_directories(kemuifrw_sound_tests PRIVATE ${SOUND_ALBUM_TESTS} ${CMAKE_SOURCE_DIR}/libs/controls/tests)
set_target_properties(kemuifrw_sound_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SOUND_TEST_DIR})
add_custom_command(TARGET kemuifrw_sound_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_TEST_DIR}/Plugins
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:SIP_Standard> ${SOUND_TEST_DIR}/Plugins/)
add_dependencies(kemuifrw_sound_tests SIP_Standard)
set_tests_properties(kemuifrw_sound_tests PROPERTIES WORKING_DIRECTORY ${SOUND_TEST_DIR})
