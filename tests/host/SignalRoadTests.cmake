# The demo loop through the built bundle with the defaults: it sounds, it is not the input, a room
# tail rings on after the input stops, and it holds no NaN and peaks below 4.
add_executable(tolvane_democheck "${PROJECT_SOURCE_DIR}/tests/host/DemoCheck.cpp")
target_include_directories(tolvane_democheck PRIVATE $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_democheck PRIVATE $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>)
target_link_libraries(tolvane_democheck PRIVATE Tolvane tolvane_warnings)

add_test(NAME host.demo.signal-road
         COMMAND ${CMAKE_COMMAND}
                 -DHOST=${TOLVANE_TEST_HOST} -DBUNDLE=${TOLVANE_TEST_BUNDLE}
                 -DCHECK=$<TARGET_FILE:tolvane_democheck>
                 -DOUT_DIR=${CMAKE_BINARY_DIR}/host-out
                 -P "${PROJECT_SOURCE_DIR}/tests/host/DemoRoad.cmake")
set_tests_properties(host.demo.signal-road PROPERTIES TIMEOUT 300 LABELS host)
