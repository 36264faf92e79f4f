# The property dialog's texts and file tests, the movie creation-date patch
# on movies built in the test (atom layouts) and made by ffmpeg, and the
# comment and date written through the export plug-in, and the dialog
# itself with its linked sound, movie and sound pages
# (screens/albums-props-*.png). The program runs from a folder of its own
# whose "Plugins" holds the standard picture, movie and sound plug-ins; what
# it writes (props_out) is read back by exiftool and ffprobe.
set(PROPS_ALBUM_TESTS ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
set(PROPS_TEST_DIR ${KEM_TEST_DIR}/props)
kem_test(kemuifrw_properties_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prop_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/prop_sound_tests.cpp
          ${PROPS_ALBUM_TESTS}/album_env.cpp ${PROPS_ALBUM_TESTS}/album_ui.cpp
          ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
  LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32 windowscodecs winmm
  DEPENDS kemmovie_movies
  SERIAL TIMEOUT 180)
target_include_directories(kemuifrw_properties_tests PRIVATE ${PROPS_ALBUM_TESTS} ${CMAKE_SOURCE_DIR}/libs/controls/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../../sound/tests)
target_compile_definitions(kemuifrw_properties_tests PRIVATE PROPS_FIXTURES="X:/libs/framework/properties/tests")
set_target_properties(kemuifrw_properties_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROPS_TEST_DIR})
add_custom_command(TARGET kemuifrw_properties_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROPS_TEST_DIR}/Plugins ${KEM_TEST_DIR}/props_out
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:IXP_Standard> $<TARGET_FILE:IIP_Standard> $<TARGET_FILE:MIP_Standard>
          $<TARGET_FILE:SIP_Standard> ${PROPS_TEST_DIR}/Plugins/)
add_dependencies(kemuifrw_properties_tests IXP_Standard IIP_Standard MIP_Standard SIP_Standard)
set_tests_properties(kemuifrw_properties_tests PROPERTIES WORKING_DIRECTORY ${PROPS_TEST_DIR}
                     FIXTURES_REQUIRED tagread_files FIXTURES_SETUP props_files)
add_test(NAME kemuifrw_properties_outside_tools
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_written.py ${KEM_TEST_DIR}/props_out ${KEM_TEST_DIR}/tagread2_fixtures)
set_tests_properties(kemuifrw_properties_outside_tools PROPERTIES FIXTURES_REQUIRED props_files TIMEOUT 120)
