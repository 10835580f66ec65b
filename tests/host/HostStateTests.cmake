# A session saved by the host through VST3 (moved parameters, named and populated snapshot slots, the
# active slot) comes back whole in a new instance and renders the same audio bit for bit.
add_test(NAME host.state_roundtrip
         COMMAND ${TOLVANE_TEST_HOST} state-roundtrip ${TOLVANE_TEST_BUNDLE})
set_tests_properties(host.state_roundtrip PROPERTIES TIMEOUT 180)
