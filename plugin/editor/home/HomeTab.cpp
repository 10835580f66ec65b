/*
 * Builds the HOME page and keeps its read-outs current. The constructor binds twelve knobs and
 * three toggle buttons to processor parameters through attachments, then starts a timer that
 * rewrites each knob's read-out from its raw parameter value. `resized` fills the card, photo and
 * band rectangles, which `paint` and the two layout helpers read afterwards. `knobs()` rebuilds a
 * table of references on every call: entries 0 to 2 belong to the top-right card and 3 to 11 to
 * the band, and the constructor, the layout code and the timer all rely on that order.
 */
#include "HomeTab.h"

#include "HomeReadouts.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
// 1000 / 41 gives about 24 read-out refreshes per second.
constexpr int kTimerIntervalMs = 41;
// The arc runs from 216° to 504° measured clockwise from twelve o'clock, so it sweeps 288° and
// leaves a 72° gap centred at six o'clock.
constexpr float kRotaryStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kRotaryEnd = 2.8f * juce::MathConstants<float>::pi;

const juce::Colour kCardTop { 0xff171b22u };
const juce::Colour kCardBottom { 0xff11151bu };
const juce::Colour kBandFill { 0xff0e1217u };

/** Styles a value read-out under a knob: plain text `size` high, secondary text colour, centred. */
void valueLabel (juce::Label& label, float size)
{
    label.setFont (Fonts::FontOptions (size));
    label.setColour (juce::Label::textColourId, Palette::text2);
    label.setJustificationType (juce::Justification::centred);
}

/** A raised card: a vertical gradient from `top` to `bottom` with a hairline outline and, when
    `accent` is not fully transparent, a stripe along the top edge that fades out to the right. */
void drawCard (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, juce::Colour top, juce::Colour bottom)
{
    const auto card = r.toFloat();
    // Both gradient points share the same X, so the gradient runs only from top to bottom.
    g.setGradientFill (juce::ColourGradient (top, card.getX(), card.getY(), bottom, card.getX(), card.getBottom(),
                                             false));
    g.fillRoundedRectangle (card, 10.0f);

    g.setColour (Palette::rule);
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    // Both calls in `paint` pass transparentBlack, so this stripe is skipped for them.
    if (accent.getAlpha() != 0)
    {
        g.setGradientFill (juce::ColourGradient (accent, card.getX(), card.getY(), juce::Colours::transparentBlack,
                                                 card.getRight(), card.getY(), false));
        // The stripe sits 1 px inside the outline and is 3 px high.
        g.fillRect (card.getX() + 1.0f, card.getY() + 1.0f, card.getWidth() - 2.0f, 3.0f);
    }
}

void styleKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // With the third argument true, a drag stops at either end of the arc instead of wrapping
    // round.
    slider.setRotaryParameters (kRotaryStart, kRotaryEnd, true);
}
} // namespace

//==============================================================================
juce::Image TolvaneEditor::HomeTab::loadPhoto (const void* data, size_t size)
{
    const auto decoded = juce::ImageFileFormat::loadFrom (data, size);
    // An undecodable resource leaves `photo` null, and `paintPhoto` then draws nothing.
    if (! decoded.isValid())
        return {};

    // The image is created uncleared; the black fill below is what gives every pixel its value, so
    // it has to come before the draw.
    juce::Image argb (juce::Image::ARGB, decoded.getWidth(), decoded.getHeight(), false);
    juce::Graphics g (argb);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (decoded, 0, 0);
    return argb;
}

TolvaneEditor::HomeTab::HomeTab (TolvaneProcessor& processor)
    : processorRef (processor),
      photo (loadPhoto (BinaryData::room_photo_jpg, (size_t) BinaryData::room_photo_jpgSize))
{
    // The panel runs its own timer, separate from this page's timer.
    reverbPanel = std::make_unique<ReverbPanel> (processorRef);
    addAndMakeVisible (*reverbPanel);

    const auto all = knobs();

    // The captions of these three knobs are styled right away; the band's captions are styled
    // further down, after the tone knobs are set up.
    for (size_t i = 0; i < 3; ++i)
    {
        bindKnob (all[i]);
        addAndMakeVisible (all[i].caption);
        capsLabel (all[i].caption, all[i].captionText, 14.0f, Palette::text3);
        addAndMakeVisible (all[i].value);
        valueLabel (all[i].value, 16.0f);
    }

    for (size_t i = 3; i < all.size(); ++i)
    {
        bindKnob (all[i]);
        addAndMakeVisible (all[i].caption);
        addAndMakeVisible (all[i].value);
        valueLabel (all[i].value, 16.0f);
    }

    // The tone knobs cut and boost: their arcs start at 0 dB and a double-click returns them there
    // (not to the parameter's default, which for TREBLE is +1 dB).
    for (auto* tone : { &brightnessSlider, &bassSlider, &trebleSlider })
    {
        tone->getProperties().set (BrenmoorLnF::bipolarProperty, true);
        // This has to come after `bindKnob`, which turned double-click off for every knob.
        tone->setDoubleClickReturnValue (true, 0.0);
    }

    for (size_t i = 3; i < all.size(); ++i)
        capsLabel (all[i].caption, all[i].captionText, 14.0f, Palette::text3);

    for (auto* button : { &reverseButton, &freezeButton, &eqOnButton })
    {
        addAndMakeVisible (*button);
        // Each click flips the toggle state, and the ButtonAttachment created below carries that
        // state to the parameter.
        button->setClickingTogglesState (true);
    }

    reverseButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
    freezeButton.setColour (juce::TextButton::textColourOnId, Palette::accent);

    reverseAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, "reverse", reverseButton);
    freezeAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, "freeze", freezeButton);
    eqOnAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, "eqOn", eqOnButton);

    // Fill the read-outs now: the first paint may come before the first tick.
    timerCallback();
    startTimer (kTimerIntervalMs);
}

TolvaneEditor::HomeTab::~HomeTab() = default;

// `Knob` holds only references and pointers, so each call rebuilds twelve small entries; the timer
// calls this on every tick.
std::array<TolvaneEditor::HomeTab::Knob, 12> TolvaneEditor::HomeTab::knobs()
{
    return { {
        { outputSlider, outputCaption, outputValue, "output", "OUTPUT", Readout::decibels, outputAttachment },
        { drywetSlider, drywetCaption, drywetValue, "drywet", "DRY/WET", Readout::percent, drywetAttachment },
        { widthSlider, widthCaption, widthValue, "width", "WIDTH", Readout::percent, widthAttachment },
        { brightnessSlider, brightnessCaption, brightnessValue, "brightness", "BRIGHTNESS", Readout::decibels,
          brightnessAttachment },
        { sizeSlider, sizeCaption, sizeValue, "size", "SIZE", Readout::percent, sizeAttachment },
        { bassSlider, bassCaption, bassValue, "bass", "BASS", Readout::decibels, bassAttachment },
        { trebleSlider, trebleCaption, trebleValue, "treble", "TREBLE", Readout::decibels, trebleAttachment },
        { predelaySlider, predelayCaption, predelayValue, "predelay", "PRE-DELAY", Readout::milliseconds,
          predelayAttachment },
        { attackSlider, attackCaption, attackValue, "attack", "ATTACK", Readout::milliseconds, attackAttachment },
        { driveSlider, driveCaption, driveValue, "drive", "DRIVE", Readout::percent, driveAttachment },
        { modSlider, modCaption, modValue, "mod", "MODULATION", Readout::percent, modAttachment },
        { duckSlider, duckCaption, duckValue, "duck", "DUCK", Readout::percent, duckAttachment },
    } };
}

// `knob` is const, but `attachment` is a reference member, so the assignment below stores the new
// attachment in the matching HomeTab member.
void TolvaneEditor::HomeTab::bindKnob (const Knob& knob)
{
    addAndMakeVisible (knob.slider);
    styleKnob (knob.slider);
    knob.attachment = std::make_unique<SliderAttachment> (processorRef.apvts, knob.parameterID, knob.slider);

    // The attachment turns on double-click to the parameter's default for every knob it binds;
    // on this page only the three tone knobs answer a double-click, and they are set up later.
    knob.slider.setDoubleClickReturnValue (false, 0.0);
}

//==============================================================================
void TolvaneEditor::HomeTab::timerCallback()
{
    for (const auto& knob : knobs())
    {
        // An unknown parameter ID gives null here, and its read-out then shows the value 0.
        const auto* raw = processorRef.apvts.getRawParameterValue (knob.parameterID);
        const float value = raw != nullptr ? raw->load() : 0.0f;

        juce::String text;
        switch (knob.readout)
        {
            case Readout::decibels: text = fmtDB (value); break;
            case Readout::percent: text = HomeReadouts::wholeNumber (value, " %"); break;
            case Readout::milliseconds: text = HomeReadouts::wholeNumber (value, " ms"); break;
        }

        // Sending no notification keeps label listeners from firing about 24 times a second.
        knob.value.setText (text, juce::dontSendNotification);
    }
}

//==============================================================================
void TolvaneEditor::HomeTab::resized()
{
    auto r = getLocalBounds();
    // At the design size of 1280 x 798 this leaves 478 px above the band.
    bandArea = r.removeFromBottom (320);

    auto area = r.reduced (16, 8);
    // At the design size, `area` is 1248 wide; taking 280 px each for the remote and card B leaves
    // card A 688 wide before it is reduced to 668.
    auto panelArea = area.removeFromLeft (280).reduced (2, 4);
    if (reverbPanel != nullptr)
        reverbPanel->setBounds (panelArea);

    cardBArea = area.removeFromRight (280).reduced (2, 4);
    cardAArea = area.reduced (10, 4);
    photoArea = cardAArea.reduced (14, 10);
    // The photo ends up 640 x 430 at the design size: 668 - 28 wide, and 454 - 20 - 4 high.
    photoArea.removeFromTop (4);

    // Both helpers read the rectangles set just above, so they must run after them.
    layOutCardB();
    layOutBand();
}

void TolvaneEditor::HomeTab::layOutCardB()
{
    auto inner = cardBArea.reduced (12, 10);
    auto row = inner.removeFromTop (130);
    // At the design size, card B's inner width is 252, so each column is 84 wide.
    const int columnWidth = row.getWidth() / 3;

    const auto all = knobs();

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& knob = all[i];
        auto column = row.removeFromLeft (columnWidth).reduced (4);
        const auto box = column.removeFromTop (80);
        // A column is 84 - 8 = 76 wide, so the knob gets its full 70 px.
        const int side = std::min (70, box.getWidth());
        knob.slider.setBounds (box.withSizeKeepingCentre (side, side));
        knob.caption.setBounds (column.removeFromTop (14));
        knob.value.setBounds (column.removeFromTop (14));
    }

    inner.removeFromTop (8);
    eqOnButton.setBounds (inner.removeFromTop (32).reduced (20, 4));
}

void TolvaneEditor::HomeTab::layOutBand()
{
    const auto placeColumn = [] (juce::Rectangle<int> column, const Knob& knob)
    {
        auto c = column.reduced (4);
        c.removeFromBottom (4);
        knob.value.setBounds (c.removeFromBottom (24));
        knob.caption.setBounds (c.removeFromBottom (24));
        // Example with a 205 x 124 band column: after the insets and the two 24 px labels, `c` is
        // 197 x 64, so the knob is 58 px square. The max guards against a column too short to hold
        // the labels.
        const int side = std::max (0, std::min (c.getWidth(), c.getHeight()) - 6);
        knob.slider.setBounds (c.withSizeKeepingCentre (side, side));
    };

    const auto all = knobs();
    auto band = bandArea;
    // Both rows come out 1232 x 124. `sixth` is 205, so ATTACK gets 1232 - 5 x 205 = 207.
    auto row1 = band.removeFromTop (160).reduced (24, 18);
    auto row2 = band.reduced (24, 18);

    // Row 1: six equal columns; the last (ATTACK) takes what the integer division leaves over.
    const int sixth = row1.getWidth() / 6;
    // These are BRIGHTNESS, SIZE, BASS, TREBLE and PRE-DELAY; entry 8 is ATTACK.
    for (size_t i = 3; i < 8; ++i)
        placeColumn (row1.removeFromLeft (sixth), all[i]);
    placeColumn (row1, all[8]);

    // Row 2: three fifths for the knobs, the rest for the two switches side by side.
    const int fifth = row2.getWidth() / 5;
    // With `fifth` at 246, the three knobs use 738 px and leave 494 px for the switches.
    for (size_t i = 9; i < 12; ++i)
        placeColumn (row2.removeFromLeft (fifth), all[i]);

    auto switches = row2.reduced (4, 22);
    const int halfWidth = switches.getWidth() / 2;

    for (auto* button : { &reverseButton, &freezeButton })
    {
        const auto half = switches.removeFromLeft (halfWidth).reduced (6, 0);
        // Each half is 243 - 12 = 231 px wide, and the button is centred in it at no more than 42
        // px high.
        button->setBounds (half.withSizeKeepingCentre (half.getWidth(), std::min (42, half.getHeight())));
    }
}

//==============================================================================
void TolvaneEditor::HomeTab::paint (juce::Graphics& g)
{
    drawCard (g, cardAArea, juce::Colours::transparentBlack, kCardTop, kCardBottom);
    drawCard (g, cardBArea, juce::Colours::transparentBlack, kCardTop, kCardBottom);

    // The band is skipped while `resized` has not yet given it any area.
    if (bandArea.getWidth() > 0 && bandArea.getHeight() > 0)
    {
        g.setColour (kBandFill);
        g.fillRect (bandArea);

        g.setColour (Palette::rule);
        g.fillRect (0, bandArea.getY(), getWidth(), 1);
        // This rule at 160 px follows the split between the two rows in `layOutBand`.
        g.fillRect (0, bandArea.getY() + 160, getWidth(), 1);
    }

    // The photo is drawn last, so it lies over card A's gradient.
    paintPhoto (g);
}

void TolvaneEditor::HomeTab::paintPhoto (juce::Graphics& g)
{
    if (photoArea.getWidth() <= 0 || photoArea.getHeight() <= 0 || ! photo.isValid())
        return;

    // The save state puts the clip and opacity back afterwards, so the rounded clip does not
    // spread to other drawing.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);

    juce::Path rounded;
    rounded.addRoundedRectangle (photoArea.toFloat(), 8.0f);
    g.reduceClipRegion (rounded);

    // Cover the area: scale until both sides fill it, centre, and let the clip cut the overflow.
    // In floating point: the integer ratio of the sizes would be 0 for a picture larger than the area.
    const auto area = photoArea.toFloat();
    const float pictureWidth = (float) photo.getWidth(), pictureHeight = (float) photo.getHeight();
    // Example: a 1600 x 1000 picture in the 640 x 430 area gives s = max(0.4, 0.43) = 0.43. It is
    // drawn 688 x 430 and shifted 24 px left, and the clip trims both sides.
    const float s = std::max (area.getWidth() / pictureWidth, area.getHeight() / pictureHeight);

    g.drawImageTransformed (photo, juce::AffineTransform::scale (s).translated (
                                       area.getX() + (area.getWidth() - pictureWidth * s) * 0.5f,
                                       area.getY() + (area.getHeight() - pictureHeight * s) * 0.5f));
}
