# Rendering through the bundle at the sample rates and block sizes hosts use, and the same input
# rendered twice giving bit-identical output. (A VST3 host never exceeds the block size it announced
# — JUCE's own wrapper relies on that — so blocks longer than the prepared size are tested in-process.)

foreach(rate 44100 48000 96000)
    foreach(block 1 64 512 4096)
        add_test(NAME host.render.${rate}.${block}
                 COMMAND ${TOLVANE_TEST_HOST} demo ${TOLVANE_TEST_BUNDLE} --rate ${rate} --block ${block}
                         --length 0.6 --tail 0.4 --set m0_mute=0 --set tailType=1
                         --out "${CMAKE_BINARY_DIR}/host-out/render-${rate}-${block}.wav")
        set_tests_properties(host.render.${rate}.${block} PROPERTIES TIMEOUT 300 LABELS host)
    endforeach()
endforeach()

add_test(NAME host.render.bit-identical
         COMMAND ${CMAKE_COMMAND}
                 -DHOST=${TOLVANE_TEST_HOST} -DBUNDLE=${TOLVANE_TEST_BUNDLE}
                 -DOUT_DIR=${CMAKE_BINARY_DIR}/host-out
                 -P "${PROJECT_SOURCE_DIR}/tests/host/RenderTwice.cmake")
set_tests_properties(host.render.bit-identical PROPERTIES TIMEOUT 300 LABELS host)

add_test(NAME host.errors
         COMMAND ${CMAKE_COMMAND}
                 -DHOST=${TOLVANE_TEST_HOST} -DBUNDLE=${TOLVANE_TEST_BUNDLE}
                 -P "${PROJECT_SOURCE_DIR}/tests/host/HostErrors.cmake")
set_tests_properties(host.errors PROPERTIES TIMEOUT 120 LABELS host)
