# Renders a click through the bundle in one of three ways and hands the renders to tolvane_room_check.
#   microphones: each microphone alone (solo), wet only, no fade-in, pre-delay or modulation;
#   reverse:     the mid pair forward and with "reverse" on, at the longest decay;
#   programs:    every tail program (choices 2 to 24), tail only.
file(MAKE_DIRECTORY "${OUT_DIR}")
set(click "${OUT_DIR}/click.wav")
execute_process(COMMAND "${CHECK}" click "${click}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write the click")
endif()

function(render out)
    execute_process(COMMAND "${HOST}" render "${BUNDLE}" --in "${click}" --out "${out}" ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "render ${out} failed: ${err}")
    endif()
endfunction()

set(wet --set drywet=100 --set predelay=0 --set mod=0)
set(renders)

if(MODE STREQUAL "microphones")
    foreach(mic 0 1 2 3)
        render("${OUT_DIR}/mic${mic}.wav" ${wet} --set attack=0 --set m${mic}_mute=0 --set m${mic}_solo=1 --tail 2.5)
        list(APPEND renders "${OUT_DIR}/mic${mic}.wav")
    endforeach()
    set(check mics)
elseif(MODE STREQUAL "reverse")
    # At the longest decay the envelope falls more slowly than the reversed room rises (at the
    # default decay the envelope's fall outweighs the mid pair's reversed build-up).
    render("${OUT_DIR}/forward.wav" ${wet} --set decay=100 --tail 2.5)
    render("${OUT_DIR}/reversed.wav" ${wet} --set decay=100 --set reverse=1 --tail 2.5)
    set(renders "${OUT_DIR}/forward.wav" "${OUT_DIR}/reversed.wav")
    set(check rising)
elseif(MODE STREQUAL "programs")
    foreach(choice RANGE 2 24)
        render("${OUT_DIR}/program${choice}.wav" ${wet} --set tailType=${choice} --set tailMix=100 --tail 4.5)
        list(APPEND renders "${OUT_DIR}/program${choice}.wav")
    endforeach()
    set(check tails)
else()
    message(FATAL_ERROR "unknown mode ${MODE}")
endif()

execute_process(COMMAND "${CHECK}" ${check} ${renders} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${MODE} check failed")
endif()
