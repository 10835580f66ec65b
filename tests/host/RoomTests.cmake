# The room end to end: a click rendered through the bundle by tolvane-host, one microphone at a
# time, reversed, and through every tail program; tolvane_room_check measures the renders.
add_executable(tolvane_room_check "${PROJECT_SOURCE_DIR}/tests/host/RoomCheck.cpp")
target_link_libraries(tolvane_room_check PRIVATE tolvane_warnings)

foreach(mode microphones reverse programs)
    add_test(NAME host.room.${mode}
             COMMAND ${CMAKE_COMMAND}
                     -DHOST=${TOLVANE_TEST_HOST} -DBUNDLE=${TOLVANE_TEST_BUNDLE}
                     -DCHECK=$<TARGET_FILE:tolvane_room_check> -DMODE=${mode}
                     -DOUT_DIR=${CMAKE_BINARY_DIR}/host-out/room-${mode}
                     -P "${PROJECT_SOURCE_DIR}/tests/host/RenderRoom.cmake")
    set_tests_properties(host.room.${mode} PROPERTIES TIMEOUT 600 LABELS host)
endforeach()
