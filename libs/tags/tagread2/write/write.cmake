# The writing half of tagread2: templates and the IFD writer, the copies,
# the picture builders, the JFIF conversion and the raw expansion.
set(TAGREAD2_WRITE ${CMAKE_CURRENT_LIST_DIR})
target_sources(tagread2 PRIVATE
    ${TAGREAD2_WRITE}/outbuf.cpp ${TAGREAD2_WRITE}/tagtables.cpp ${TAGREAD2_WRITE}/ifdwriter.cpp
    ${TAGREAD2_WRITE}/tagcopier.cpp ${TAGREAD2_WRITE}/builders.cpp
    ${TAGREAD2_WRITE}/jfifconvert.cpp ${TAGREAD2_WRITE}/imgfile_write.cpp
    ${TAGREAD2_WRITE}/rawexpand.cpp ${TAGREAD2_WRITE}/carry.cpp)
target_link_libraries(tagread2 PRIVATE kemgloss)

# Tests: sources that only a script can make, the writer's cases under
# Wine, then the files written checked by exiftool, exiv2, ImageMagick and
# tiffinfo.
add_test(NAME tagwrite_fixtures
    COMMAND python3 ${TAGREAD2_WRITE}/tests/make_write_fixtures.py ${KEM_TEST_DIR}/fixtures/tagwrite)
set_tests_properties(tagwrite_fixtures PROPERTIES FIXTURES_SETUP tagwrite_sources)
kem_test(tagwrite_tests
    SOURCES ${TAGREAD2_WRITE}/tests/writer_tests.cpp
    LIBS tagread2 tagread classlib
    DEPENDS ijl15)
set_tests_properties(tagwrite_tests PROPERTIES
    FIXTURES_REQUIRED "tagread_files;tagwrite_sources" FIXTURES_SETUP tagwrite_files)
file(MAKE_DIRECTORY ${KEM_TEST_DIR}/tagwrite_out)
add_test(NAME tagwrite_outside_tools
    COMMAND python3 ${TAGREAD2_WRITE}/tests/check_written.py ${KEM_TEST_DIR})
set_tests_properties(tagwrite_outside_tools PROPERTIES FIXTURES_REQUIRED tagwrite_files TIMEOUT 300)

# The writers' and the reader's speed, measured by hand (not a test).
add_executable(tagwrite_bench ${TAGREAD2_WRITE}/bench/writebench.cpp)
_kem_common(tagwrite_bench)
target_link_libraries(tagwrite_bench PRIVATE tagread2 tagread classlib)
set_target_properties(tagwrite_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEM_TEST_DIR})
add_dependencies(tagwrite_bench ijl15)
