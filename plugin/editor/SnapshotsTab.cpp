#include "SnapshotsTab.h"

TolvaneEditor::SnapshotsTab::SnapshotsTab (TolvaneProcessor& processor) : processorRef (processor) {}

TolvaneEditor::SnapshotsTab::~SnapshotsTab() = default;
