# Unit tests (GoogleTest, linked against the plug-in's shared code) and our VST3 test host.

find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE TOLVANE_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/unit/*.cpp")

add_executable(tolvane_tests "${PROJECT_SOURCE_DIR}/tests/TestMain.cpp" ${TOLVANE_TEST_SOURCES})
target_include_directories(tolvane_tests PRIVATE
    "${PROJECT_SOURCE_DIR}/tests"
    $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_tests PRIVATE
    $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>
    TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvane_tests PRIVATE Tolvane GTest::gtest tolvane_warnings)

# Every test runs in its own process: a crash names its test, and JUCE singletons start fresh.
gtest_discover_tests(tolvane_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/tolvane-host" "${CMAKE_BINARY_DIR}/tools/tolvane-host")
# End-to-end tests through tolvane-host on the built bundle, one *Tests.cmake file per concern (other .cmake files there are scripts they run).
set(TOLVANE_TEST_HOST $<TARGET_FILE:tolvane-host>)
set(TOLVANE_TEST_BUNDLE $<TARGET_FILE_DIR:Tolvane_VST3>/../..)
file(GLOB TOLVANE_HOST_TEST_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/host/*Tests.cmake")
foreach(host_test_file IN LISTS TOLVANE_HOST_TEST_FILES)
    include("${host_test_file}")
endforeach()

# The threading stress test: its own executable, so that it can run under ThreadSanitizer alone.
add_executable(tolvane_stress "${PROJECT_SOURCE_DIR}/tests/TestMain.cpp" "${PROJECT_SOURCE_DIR}/tests/stress/StressTest.cpp")
target_include_directories(tolvane_stress PRIVATE $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_stress PRIVATE $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>)
target_link_libraries(tolvane_stress PRIVATE Tolvane GTest::gtest tolvane_warnings)
add_test(NAME stress.threads COMMAND tolvane_stress)
set_tests_properties(stress.threads PROPERTIES TIMEOUT 300 LABELS stress)

# The signal road's benchmark (Google Benchmark): its own label, outside the normal test run.
find_package(benchmark REQUIRED)
add_executable(tolvane_bench "${PROJECT_SOURCE_DIR}/tests/bench/SignalRoadBench.cpp")
target_include_directories(tolvane_bench PRIVATE $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_bench PRIVATE $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>)
target_link_libraries(tolvane_bench PRIVATE Tolvane benchmark::benchmark tolvane_warnings)
add_test(NAME slow.benchmark COMMAND tolvane_bench)
set_tests_properties(slow.benchmark PROPERTIES TIMEOUT 600 LABELS "benchmark;slow")

# What one full repaint of the editor costs per page and size, with live meters, on one core: a
# benchmark of its own beside the signal road's, outside the normal test run.
add_executable(tolvane_paint_bench "${PROJECT_SOURCE_DIR}/tests/bench/PaintBench.cpp")
target_include_directories(tolvane_paint_bench PRIVATE $<TARGET_PROPERTY:Tolvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_paint_bench PRIVATE $<TARGET_PROPERTY:Tolvane,COMPILE_DEFINITIONS>)
target_link_libraries(tolvane_paint_bench PRIVATE Tolvane tolvane_warnings)
add_test(NAME slow.paint-benchmark COMMAND tolvane_paint_bench)
set_tests_properties(slow.paint-benchmark PROPERTIES TIMEOUT 600 LABELS "benchmark;slow")
