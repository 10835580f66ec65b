# The editor used as a person uses it: real pointer and key events through the host's window (XTest)
# at the default size and at scale 1.5, with audio playing; see tools/tolvane-host/UiWalk.cpp. Each
# run gets an X server of its own, large enough for the 1920 x 1290 window and with no other test's
# windows in the way of its clicks. The pictures of each step go to shots/ui-walk-1x/ and
# shots/ui-walk-1.5x/ in the build directory.
find_program(TOLVANE_XVFB_RUN xvfb-run)
foreach(walk_scale IN ITEMS 1 1.5)
    set(walk_command ${TOLVANE_TEST_HOST} ui-walk ${TOLVANE_TEST_BUNDLE} --scale ${walk_scale}
                     --shots ${CMAKE_BINARY_DIR}/shots/ui-walk-${walk_scale}x)
    if(TOLVANE_XVFB_RUN)
        set(walk_command ${TOLVANE_XVFB_RUN} -a -s "-screen 0 2048x1400x24" ${walk_command})
    endif()
    add_test(NAME host.ui-walk.${walk_scale}x COMMAND ${walk_command})
    # One at a time: two X servers started at the same moment by `xvfb-run -a` may pick the same number.
    set_tests_properties(host.ui-walk.${walk_scale}x PROPERTIES TIMEOUT 240 LABELS "host;gui" RESOURCE_LOCK ui-walk-display)
endforeach()
