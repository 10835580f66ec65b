#include "MixerTab.h"

#include "ChannelCard.h"
#include "FocusStrip.h"
#include "MasterBus.h"

TolvaneEditor::MixerTab::MixerTab (TolvaneProcessor& processor) : processorRef (processor)
{
    addAndMakeVisible (captionLabel);
    capsLabel (captionLabel, juce::CharPointer_UTF8 ("CHANNELS  \xc2\xb7  4 MICS"), 14.0f, Palette::text3);
    captionLabel.setJustificationType (juce::Justification::centredLeft);

    focusStrip = std::make_unique<FocusStrip> (processorRef);
    masterBus = std::make_unique<MasterBus> (processorRef);
    addAndMakeVisible (*focusStrip);
    addAndMakeVisible (*masterBus);

    for (int mic = 0; mic < (int) cards.size(); ++mic)
    {
        cards[(size_t) mic] = std::make_unique<ChannelCard> (processorRef, mic, [this] (int m) { selectMic (m); });
        addAndMakeVisible (*cards[(size_t) mic]);
    }

    // The host's "irIndex" picks the first microphone shown; the page never writes it back.
    selectMic ((int) processorRef.apvts.getRawParameterValue ("irIndex")->load());
}

// Members go in reverse order: master bus, focus strip, cards 3..0, caption.
TolvaneEditor::MixerTab::~MixerTab() = default;

void TolvaneEditor::MixerTab::selectMic (int mic)
{
    selectedMic = juce::jlimit (0, 3, mic);

    for (int k = 0; k < (int) cards.size(); ++k)
        if (auto* card = cards[(size_t) k].get())
        {
            card->selected = (k == selectedMic);
            card->repaint();
        }

    // Rebinding recreates every attachment of the strip; the shown microphone keeps them.
    if (focusStrip != nullptr && focusStrip->micIndex != selectedMic)
        focusStrip->rebindToMic (selectedMic);
}

void TolvaneEditor::MixerTab::resized()
{
    // Rectangle's removeFrom... take at most what is left.
    auto area = getLocalBounds().withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (12).withTrimmedBottom (12);
    auto column = area.removeFromLeft (252);

    captionLabel.setBounds (column.removeFromTop (18));
    column.removeFromTop (4);

    // Not below zero on a page too short for its cards: a negative take would grow the column.
    const int cardHeight = juce::jmax (0, column.getHeight() / 4 - 6);
    for (size_t k = 0; k < cards.size(); ++k)
    {
        if (k > 0)
            column.removeFromTop (6);
        const auto cardArea = column.removeFromTop (cardHeight);
        if (cards[k] != nullptr)
            cards[k]->setBounds (cardArea);
    }

    area.removeFromLeft (10);
    const auto masterArea = area.removeFromRight (248);
    area.removeFromRight (10);

    if (masterBus != nullptr)
        masterBus->setBounds (masterArea);
    if (focusStrip != nullptr)
        focusStrip->setBounds (area);
}
