#include "PrefsTab.h"

TolvanePrefsTab::TolvanePrefsTab (TolvaneProcessor& processor) : processorRef (processor) {}

TolvanePrefsTab::~TolvanePrefsTab() = default;
