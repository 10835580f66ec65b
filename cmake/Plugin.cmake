# The plug-in: shared code (static library `Tolvane`) and the VST3 bundle (`Tolvane_VST3`).

file(GLOB_RECURSE TOLVANE_RESOURCE_FILES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/*.wav"
    "${PROJECT_SOURCE_DIR}/resources/*.jpg"
    "${PROJECT_SOURCE_DIR}/resources/*.svg"
    "${PROJECT_SOURCE_DIR}/resources/fonts/*.ttf"
    "${PROJECT_SOURCE_DIR}/resources/fonts/*.otf")

juce_add_binary_data(TolvaneData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${TOLVANE_RESOURCE_FILES})
set_target_properties(TolvaneData PROPERTIES POSITION_INDEPENDENT_CODE ON)
# juceaide's rule only watches the list of file names; let it also rerun when a file's contents
# change (a regenerated impulse response or picture keeps its name).
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TolvaneData/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${TOLVANE_RESOURCE_FILES})

juce_add_plugin(Tolvane
    PRODUCT_NAME "Tolvane"
    VERSION 1.3.2
    COMPANY_NAME "Brenmoor Recording Studios LLC"
    COMPANY_WEBSITE "https://brenmoor.example.com"
    COMPANY_EMAIL "support@brenmoor.example.com"
    PLUGIN_MANUFACTURER_CODE Zorv
    PLUGIN_CODE Tolv
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE TOLVANE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/plugin/*.cpp"
    "${PROJECT_SOURCE_DIR}/plugin/*.h")
target_sources(Tolvane PRIVATE ${TOLVANE_SOURCES})
target_include_directories(Tolvane PUBLIC "${PROJECT_SOURCE_DIR}/plugin")

target_compile_definitions(Tolvane PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

set_target_properties(Tolvane PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Tolvane
    PRIVATE
        TolvaneData
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_basics
        tolvane_warnings
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# JUCE's FFT, on which every juce::dsp::Convolution runs, uses FFTW instead of its own fallback:
# the convolutions, most of the plug-in's cost, run about twice as fast. FFTW is linked statically
# and its symbols stay inside the bundle (no run-time dependency, no clash with a host's own copy).
# FFTW allocates a work buffer on every execution of JUCE's in-place transforms; the --wrap options
# route those allocations to a pool that planning fills (plugin/engine/FftwScratch.cpp), so the
# audio thread allocates nothing.
find_library(TOLVANE_FFTW3F_LIBRARY NAMES libfftw3f.a fftw3f REQUIRED)
target_compile_definitions(Tolvane PUBLIC JUCE_DSP_USE_STATIC_FFTW=1)
target_link_libraries(Tolvane PRIVATE "${TOLVANE_FFTW3F_LIBRARY}")
target_link_options(Tolvane INTERFACE
    "LINKER:--exclude-libs,libfftw3f.a"
    "LINKER:--wrap=fftwf_kernel_malloc,--wrap=fftwf_kernel_free"
    "LINKER:--wrap=fftwf_execute_dft,--wrap=fftwf_execute_dft_r2c,--wrap=fftwf_execute_dft_c2r"
    "LINKER:--wrap=fftwf_plan_dft_1d,--wrap=fftwf_plan_dft_r2c_1d,--wrap=fftwf_plan_dft_c2r_1d")
