# The resource generator (optional): regenerates resources/ from code. Its results are committed,
# so the plug-in and the tests never need it.

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/resource-generator" "${CMAKE_BINARY_DIR}/tools/resource-generator")
