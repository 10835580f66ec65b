# The resource generator (optional): regenerates resources/ from code. Its results are committed,
# so the plug-in and the tests never need it.

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/resource-generator" "${CMAKE_BINARY_DIR}/tools/resource-generator")

# cmake --build build --target tolvane-regenerate-resources: rebuilds the generator and rewrites
# every file in resources/ (deterministic: unchanged inputs give byte-identical files).
add_custom_target(tolvane-regenerate-resources
    COMMAND tolvane-resource-generator "${PROJECT_SOURCE_DIR}/resources"
    DEPENDS tolvane-resource-generator
    USES_TERMINAL
    COMMENT "Writing resources/ with the resource generator")
