#include "Palette.h"

#include "Fonts.h"

void capsLabel (juce::Label& label, const juce::String& text, float size, juce::Colour colour)
{
    label.setText (text.toUpperCase(), juce::dontSendNotification);
    label.setFont (Fonts::FontOptions (size).withStyle ("Semibold"));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
}

juce::String fmtDB (float db)
{
    // The sign follows the unrounded value, so -0.04 reads "-0.0 dB". A negative zero counts as
    // zero: it takes the "+" and is written as a plain zero, since String (-0.0, 1) gives "-0.0".
    const auto value = (double) db;
    juce::String text (value >= 0.0 ? "+" : "");
    text << juce::String (value == 0.0 ? 0.0 : value, 1) << " dB";
    return text;
}
