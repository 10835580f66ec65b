# What real hosts do over a session, through the VST3 interface on the built bundle: activations at
# every rate and block size, parameter flushes, bypass mid-stream, the sidechain switched between
# activations, mono and stereo inputs, sessions loaded and the editor opened while audio runs, and
# fresh instances that leave nothing behind. The editor step needs a display (scripts/test.sh runs
# CTest under xvfb-run) and is skipped, saying so, without one.
add_test(NAME host.patterns
         COMMAND ${TOLVANE_TEST_HOST} patterns ${TOLVANE_TEST_BUNDLE})
set_tests_properties(host.patterns PROPERTIES TIMEOUT 180 LABELS host)

# The processing, parameter flush and bypass patterns once more under Memcheck: no invalid access,
# no read of uninitialised memory, nothing definitely lost. Sanitizer builds have their own checks
# (and cannot run under Valgrind).
find_program(TOLVANE_VALGRIND valgrind)
if(TOLVANE_VALGRIND AND NOT TOLVANE_SANITIZERS)
    add_test(NAME host.patterns.memcheck
             COMMAND ${TOLVANE_VALGRIND} --quiet --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite
                     ${TOLVANE_TEST_HOST} patterns ${TOLVANE_TEST_BUNDLE} --only flushes --only bypass)
    set_tests_properties(host.patterns.memcheck PROPERTIES TIMEOUT 300 LABELS host)
endif()
