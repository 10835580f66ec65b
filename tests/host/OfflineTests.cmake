# A session as a host renders it from a new instance: offline bounces (the defaults, a restored
# session, an instance that played before, automation of the reloading parameters), each bounced twice
# and compared bit for bit, the first two with the settled render too; and the restored session played
# live from its first activation, no 50 ms window louder than the settled render. See OfflineRender.cmake.
add_executable(tolvane_render_compare "${PROJECT_SOURCE_DIR}/tests/host/RenderCompare.cpp")
target_include_directories(tolvane_render_compare PRIVATE $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_render_compare PRIVATE $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>)
target_link_libraries(tolvane_render_compare PRIVATE Tolvane tolvane_warnings)

foreach(case defaults session played automated live)
    if(case STREQUAL "live")
        set(test_name host.live.session)
    else()
        set(test_name host.offline.${case})
    endif()
    add_test(NAME ${test_name}
             COMMAND ${CMAKE_COMMAND}
                     -DHOST=${TOLVANE_TEST_HOST} -DBUNDLE=${TOLVANE_TEST_BUNDLE}
                     -DCOMPARE=$<TARGET_FILE:tolvane_render_compare> -DCASE=${case}
                     -DOUT_DIR=${CMAKE_BINARY_DIR}/host-out/offline-${case}
                     -P "${PROJECT_SOURCE_DIR}/tests/host/OfflineRender.cmake")
    set_tests_properties(${test_name} PROPERTIES TIMEOUT 180 LABELS host)
endforeach()
