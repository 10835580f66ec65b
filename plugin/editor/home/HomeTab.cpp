#include "HomeTab.h"

TolvaneEditor::HomeTab::HomeTab (TolvaneProcessor& processor) : processorRef (processor) {}

TolvaneEditor::HomeTab::~HomeTab() = default;
