# The function plug-in frame's handshake with its host, its placement, its
# forwarding of messages, and the two-child pane and the splitter.
kem_test(kemuifrw_frame_tests
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/pane_tests.cpp
                 ${CMAKE_SOURCE_DIR}/libs/controls/tests/controls1/harness.cpp
                 ${CMAKE_SOURCE_DIR}/libs/controls/tests/pixels.cpp
         LIBS kemuifrw kemuictl kemuidrw kemgloss kemlwapi classlib windowscodecs ole32 SERIAL)
