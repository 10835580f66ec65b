#include "FocusStrip.h"

TolvaneEditor::FocusStrip::FocusStrip (TolvaneProcessor& processor) : processorRef (processor) { rebindToMic (1); }

TolvaneEditor::FocusStrip::~FocusStrip() = default;

void TolvaneEditor::FocusStrip::rebindToMic (int mic) { micIndex = juce::jlimit (0, 3, mic); }
