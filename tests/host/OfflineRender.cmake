# Renders the drum groove as a host's offline bounce does (tolvane-host offline: a new instance,
# offline processing, its blocks as fast as possible from the first one after the preparation) in one
# of four ways, twice each, and requires the two bounces to be the same bit for bit; some ways compare
# more (tolvane_render_compare):
#   defaults:  the default settings; the bounce must also be the settled render (demo) of them;
#   session:   every microphone open and the large church's tail, restored by a state load before the
#              first preparation; the bounce must also be the settled render of those settings;
#   played:    an instance that played live for a second, re-activated for the bounce, tail program on;
#   automated: "size" and "tailType" moved by automation in the middle of the bounce; before the first
#              move the bounce must be the one without automation, and differ from it within 0.1 s after.
# live plays the session restored the same way live from its first activation (tolvane-host live-check).
# Every step runs even when an earlier one failed, so that the output shows everything measured.
file(MAKE_DIRECTORY "${OUT_DIR}")
set(groove --demo --length 2 --tail 2)
set(session_settings --set m0_mute=0 --set m1_mute=0 --set m2_mute=0 --set m3_mute=0 --set tailType=17)
set(session_state "${OUT_DIR}/session.state")
set(failures "")

macro(step what)
    message(STATUS "${what}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND failures "${what}")
    endif()
endmacro()

if(CASE STREQUAL "defaults")
    set(bounce ${groove})
    set(settled demo "${BUNDLE}" --length 2 --tail 2)
elseif(CASE STREQUAL "session" OR CASE STREQUAL "live")
    step("save the session" "${HOST}" save-state "${BUNDLE}" --out "${session_state}" ${session_settings})
    set(bounce ${groove} --state "${session_state}")
    set(settled demo "${BUNDLE}" --length 2 --tail 2 ${session_settings})
elseif(CASE STREQUAL "played")
    set(bounce ${groove} --set tailType=17 --played 1)
elseif(CASE STREQUAL "automated")
    set(groove --demo --length 3 --tail 1.5 --set tailType=10)
    set(bounce ${groove} --automate size=70@1.0 --automate tailType=17@1.5)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()

if(CASE STREQUAL "live")
    step("play the session live from its first activation"
         "${HOST}" live-check "${BUNDLE}" ${bounce} --out "${OUT_DIR}/live.wav")
else()
    foreach(run 1 2)
        step("bounce ${run}" "${HOST}" offline "${BUNDLE}" ${bounce} --out "${OUT_DIR}/${CASE}-${run}.wav")
    endforeach()
    step("the two bounces are the same" "${COMPARE}" same "${OUT_DIR}/${CASE}-1.wav" "${OUT_DIR}/${CASE}-2.wav")

    if(settled)
        step("the settled render" "${HOST}" ${settled} --out "${OUT_DIR}/${CASE}-settled.wav")
        step("the bounce is the settled render"
             "${COMPARE}" settled "${OUT_DIR}/${CASE}-1.wav" "${OUT_DIR}/${CASE}-settled.wav" 100)
    endif()
    if(CASE STREQUAL "automated")
        step("the bounce without automation" "${HOST}" offline "${BUNDLE}" ${groove} --out "${OUT_DIR}/${CASE}-still.wav")
        step("the automation changes the bounce when its first move is due"
             "${COMPARE}" until "${OUT_DIR}/${CASE}-1.wav" "${OUT_DIR}/${CASE}-still.wav" 1.0)
    endif()
endif()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "failed:\n  ${failures}")
endif()
