# Renders the demo twice, every microphone and a tail program on, and requires identical files. The
# first render starts from a short wait for the impulse-response reload and the second from the usual
# one: the host must reach the same settled state either way.
file(MAKE_DIRECTORY "${OUT_DIR}")
foreach(run 1 2)
    if(run EQUAL 1)
        set(settle 0.25)
    else()
        set(settle 1.0)
    endif()
    execute_process(COMMAND "${HOST}" demo "${BUNDLE}" --length 1.0 --tail 1.0 --settle ${settle}
                            --set m0_mute=0 --set m2_mute=0 --set m3_mute=0 --set tailType=14
                            --set m1_satDrive=40 --set drive=30 --set mod=50 --set duck=40
                            --out "${OUT_DIR}/twice-${run}.wav"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "render ${run} failed (${rc})")
    endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/twice-1.wav" "${OUT_DIR}/twice-2.wav"
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "the same input rendered twice gave different output")
endif()
