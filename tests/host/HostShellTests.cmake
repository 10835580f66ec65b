# The plug-in as a host sees it: identity, buses, parameters and processing through the VST3 interface.
add_test(NAME host.conformance
         COMMAND ${TOLVANE_TEST_HOST} conformance ${TOLVANE_TEST_BUNDLE})
set_tests_properties(host.conformance PROPERTIES TIMEOUT 120)
