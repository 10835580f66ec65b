# Compiler launcher and sanitizer set-up shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(TOLVANE_SANITIZERS)
    add_compile_options(-fsanitize=${TOLVANE_SANITIZERS} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${TOLVANE_SANITIZERS})
    if(TOLVANE_SANITIZERS MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# Warnings for our own code only; JUCE's headers trip several GCC 12 false positives.
add_library(tolvane_warnings INTERFACE)
target_compile_options(tolvane_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow -Wno-unused-parameter>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-dangling-pointer>)
