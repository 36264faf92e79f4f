# The property dialog's texts and file tests, and the movie creation-date
# patch on movies built in the test (atom layouts) and made by ffmpeg.
set(PROPS_ALBUM_TESTS ${CMAKE_CURRENT_LIST_DIR}/../../albums/tests)
kem_test(kemuifrw_properties_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prop_tests.cpp ${PROPS_ALBUM_TESTS}/album_env.cpp
  LIBS kemuifrw kemuictl kemgloss kemlwapi plghub1 classlib ole32 shell32 advapi32
  SERIAL TIMEOUT 120)
target_include_directories(kemuifrw_properties_tests PRIVATE ${PROPS_ALBUM_TESTS})
target_compile_definitions(kemuifrw_properties_tests PRIVATE PROPS_FIXTURES="X:/libs/framework/properties/tests")
