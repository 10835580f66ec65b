# The host refuses bad requests with a message and a non-zero exit: a missing or unreadable input,
# an unknown parameter, a value outside its range, a bundle that does not load.
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/host-errors")
file(MAKE_DIRECTORY "${scratch}")
file(WRITE "${scratch}/not-a-wav.wav" "RIFF but not really")

set(cases
    "render|${BUNDLE}|--in|${scratch}/missing.wav"
    "render|${BUNDLE}|--in|${scratch}/not-a-wav.wav"
    "demo|${BUNDLE}|--set|nosuchparam=1|--out|${scratch}/x.wav"
    "demo|${BUNDLE}|--set|decay=101|--out|${scratch}/x.wav"
    "demo|${BUNDLE}|--set|tailType=25|--out|${scratch}/x.wav"
    "demo|${scratch}/nothing.vst3|--out|${scratch}/x.wav"
    "demo|${scratch}|--out|${scratch}/x.wav")

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" argv "${case}")
    execute_process(COMMAND "${HOST}" ${argv} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(rc EQUAL 0)
        message(FATAL_ERROR "expected a failure for: ${case}")
    endif()
    if(NOT err MATCHES "tolvane-host: ")
        message(FATAL_ERROR "no message for: ${case}")
    endif()
endforeach()
