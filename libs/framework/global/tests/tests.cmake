# Whole pictures and thumbnails of every Exif orientation, read by the
# standard import plug-ins from a test folder of their own and compared
# with ImageMagick's -auto-orient (the other global functions are tested
# in kemuifrw_dialogs_tests).
set(KEMORI_TEST_DIR ${KEM_TEST_DIR}/orientation)
add_custom_command(OUTPUT ${KEMORI_TEST_DIR}/pictures/ref_8.ppm
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_orientation_pictures.sh ${KEMORI_TEST_DIR}/pictures
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_orientation_pictures.sh
  COMMENT "Making the orientation test pictures")
add_custom_target(kemori_pictures DEPENDS ${KEMORI_TEST_DIR}/pictures/ref_8.ppm)
kem_test(kemuifrw_orientation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/orientation_tests.cpp
  LIBS kemuifrw plghub1 classlib
  DEPENDS kemori_pictures IIP_Standard IIP_Standard2 ijl15)
set_target_properties(kemuifrw_orientation_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEMORI_TEST_DIR})
set_tests_properties(kemuifrw_orientation_tests PROPERTIES WORKING_DIRECTORY ${KEMORI_TEST_DIR})
add_custom_command(TARGET kemuifrw_orientation_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEMORI_TEST_DIR}/Plugins
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:ijl15> ${KEMORI_TEST_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE:IIP_Standard2> $<TARGET_FILE:IIP_Standard> ${KEMORI_TEST_DIR}/Plugins/)
