# Renders the demo twice in two runs of the host, every microphone and a tail program on, and requires
# identical files: each run renders from its new instance's first activation, so nothing that varies
# between runs (thread timing, where memory lands) may reach the sound.
file(MAKE_DIRECTORY "${OUT_DIR}")
foreach(run 1 2)
    execute_process(COMMAND "${HOST}" demo "${BUNDLE}" --length 1.0 --tail 1.0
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
