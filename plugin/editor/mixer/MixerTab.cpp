#include "MixerTab.h"

TolvaneEditor::MixerTab::MixerTab (TolvaneProcessor& processor) : processorRef (processor) {}

TolvaneEditor::MixerTab::~MixerTab() = default;
