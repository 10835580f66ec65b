# Renders the demo with the defaults, and again fully dry (which is the input itself), then checks
# the first against the second with tolvane_democheck.
file(MAKE_DIRECTORY "${OUT_DIR}")
set(tail_seconds 3)

foreach(render "demo" "dry")
    set(settings "")
    if(render STREQUAL "dry")
        set(settings --set drywet=0)
    endif()
    execute_process(COMMAND "${HOST}" demo "${BUNDLE}" --tail ${tail_seconds} ${settings}
                            --out "${OUT_DIR}/road-${render}.wav"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the ${render} render failed (${rc})")
    endif()
endforeach()

execute_process(COMMAND "${CHECK}" "${OUT_DIR}/road-demo.wav" "${OUT_DIR}/road-dry.wav" ${tail_seconds}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the demo render failed its checks")
endif()
