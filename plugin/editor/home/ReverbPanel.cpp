#include "ReverbPanel.h"

#include "HomeReadouts.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
constexpr int kTimerIntervalMs = 41;
constexpr float kRotaryStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kRotaryEnd = 2.8f * juce::MathConstants<float>::pi;

// The percent read-outs' font is 11 high; this is the least height they are given.
constexpr int kReadoutHeight = 14;

const juce::String kTailTypeID { "tailType" };

/** One of the two orange display read-outs: a dark bezel, a recessed window with a shadow at its
    top and a faint glow, and the text in the bold mono face. */
void drawRireVFD (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, float fontHeight,
                  juce::Justification justification)
{
    g.setColour (Palette::rireVfdFrame);
    g.fillRoundedRectangle (r, 5.0f);

    const auto inner = r.reduced (4.0f);
    g.setColour (Palette::rireVfdInner);
    g.fillRoundedRectangle (inner, 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xb2000000u), inner.getX(), inner.getY(),
                                             juce::Colour (0x00000000u), inner.getX(), inner.getY() + 6.0f, false));
    g.fillRoundedRectangle (inner, 3.0f);

    g.setColour (Palette::rireVfdGlow);
    g.fillRoundedRectangle (inner.reduced (2.0f), 2.0f);

    g.setColour (Palette::rireVfdText);
    g.setFont (Fonts::FontOptions ("Menlo", fontHeight, juce::Font::bold));
    g.drawFittedText (text, inner.toNearestInt().reduced (8, 2), justification, 1, 0.0f);

    g.setColour (juce::Colour (0x40000000u));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

void drawFaceplate (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    juce::ColourGradient cream (Palette::rireCreamTop, 0.0f, 0.0f, Palette::rireCreamSh, 0.0f, bounds.getHeight(),
                                false);
    cream.addColour (0.1, Palette::rireCream);
    cream.addColour (0.85, Palette::rireCream);
    g.setGradientFill (cream);
    g.fillRoundedRectangle (bounds, 10.0f);

    const float w = bounds.getWidth(), h = bounds.getHeight();
    g.setColour (juce::Colour (0x60ffffffu));
    g.drawLine (4.0f, 2.0f, w - 4.0f, 2.0f, 1.0f);
    g.setColour (juce::Colour (0x30000000u));
    g.drawLine (4.0f, h - 2.0f, w - 4.0f, h - 2.0f, 1.0f);

    g.setColour (juce::Colour (0xff7a715au));
    g.drawRoundedRectangle (bounds, 10.0f, 1.0f);
}

void drawBadge (juce::Graphics& g, juce::Rectangle<float> badge)
{
    g.setColour (Palette::rireBrn);
    g.fillRoundedRectangle (badge, 3.0f);

    const float left = badge.getX() + 2.0f, right = badge.getRight() - 2.0f;
    if (left < right)
    {
        g.setColour (juce::Colour (0x60000000u));
        g.fillRect (left, (float) (int) badge.getY(), right - left, 1.0f);
    }

    g.setColour (juce::Colour (0xff1d1208u));
    g.drawRoundedRectangle (badge, 3.0f, 0.8f);

    g.setColour (Palette::rireBrnTxt);
    g.setFont (Fonts::FontOptions (10.0f).withStyle ("Bold"));
    g.drawText ("REVERB TONE", badge.toNearestInt(), juce::Justification::centred, false);
}

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
}

// The bank menu's sub-menus, in menu order; a program belongs to the first whose name starts its own.
const char* const kBankNames[] = { "Plate", "Hall", "Church", "Ambience", "Special" };
constexpr int kNumBanks = (int) std::size (kBankNames);

/** The bank a tail program's name starts with, or -1 for a name outside the banks. */
int bankOf (const juce::String& name)
{
    for (int bank = 0; bank < kNumBanks; ++bank)
        if (name.startsWith (kBankNames[bank]))
            return bank;

    return -1;
}
} // namespace

//==============================================================================
ReverbPanel::ReverbPanel (TolvaneProcessor& processor) : processorRef (processor)
{
    struct Knob
    {
        juce::Slider& knob;
        const char* parameterID;
        juce::uint32 arcColour;
        std::unique_ptr<SliderAttachment>& attachment;
    };

    const Knob knobs[] = { { decayKnob, "decay", 0xffc78a3au, decayAttachment },
                           { dampingKnob, "tailDamping", 0xffb07a36u, dampingAttachment },
                           { mixKnob, "tailMix", 0xffb07a36u, mixAttachment } };

    for (const auto& k : knobs)
    {
        addAndMakeVisible (k.knob);
        k.knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        k.knob.setRotaryParameters (kRotaryStart, kRotaryEnd, true);
        k.knob.setLookAndFeel (&knobLnF);
        k.knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (k.arcColour));
        // The attachment gives the knob its range and double-click to the parameter's default.
        k.attachment = std::make_unique<SliderAttachment> (processorRef.apvts, k.parameterID, k.knob);
    }

    for (auto* button : { &progButton, &bankButton, &regButton })
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&chicletLnF);
    }

    progButton.setButtonText (juce::String::fromUTF8 ("\xe2\x97\x80 PROG"));
    bankButton.setButtonText ("BANK");
    regButton.setButtonText (juce::String::fromUTF8 ("REG \xe2\x96\xb6"));
    progButton.onClick = [this] { stepTailChoice (-1); };
    regButton.onClick = [this] { stepTailChoice (+1); };
    bankButton.onClick = [this] { showBankMenu(); };

    for (auto* label : { &rt60Label, &dampingLabel, &mixLabel, &dampingValueLabel, &mixValueLabel })
        addAndMakeVisible (*label);

    const juce::Font caption = Fonts::FontOptions (10.5f).withStyle ("Bold");
    const juce::Font readout = Fonts::FontOptions (11.0f);
    const juce::Colour readoutColour (0xff5a523au);

    styleLabel (rt60Label, "RT60", Fonts::FontOptions (11.0f).withStyle ("Bold"), Palette::rireEngraveDk);
    styleLabel (dampingLabel, "DAMPING", caption, Palette::rireEngraveDk);
    styleLabel (mixLabel, "MIX", caption, Palette::rireEngraveDk);
    styleLabel (dampingValueLabel, {}, readout, readoutColour);
    styleLabel (mixValueLabel, {}, readout, readoutColour);

    // Fill the displays and read-outs now: the first paint may come before the first tick.
    timerCallback();
    startTimer (kTimerIntervalMs);
}

ReverbPanel::~ReverbPanel()
{
    // No control may still refer to a look-and-feel while it is destroyed.
    for (auto* button : { &progButton, &bankButton, &regButton })
        button->setLookAndFeel (nullptr);

    for (auto* knob : { &decayKnob, &dampingKnob, &mixKnob })
        knob->setLookAndFeel (nullptr);
}

//==============================================================================
void ReverbPanel::visibilityChanged()
{
    // Only the panel's own visibility counts: a hidden HOME page leaves it visible and running.
    if (isVisible() && ! isTimerRunning())
        startTimer (kTimerIntervalMs);
    else if (! isVisible() && isTimerRunning())
        stopTimer();
}

void ReverbPanel::timerCallback()
{
    const auto decayText = HomeReadouts::decaySeconds (rawValue ("decay"));
    if (decayText != mainVfdText)
    {
        mainVfdText = decayText;
        repaint (mainVfdArea.toNearestInt());
    }

    const auto choiceText = HomeReadouts::tailChoice (rawValue (kTailTypeID));
    if (choiceText != subVfdText)
    {
        subVfdText = choiceText;
        repaint (subVfdArea.toNearestInt());
    }

    dampingValueLabel.setText (HomeReadouts::wholeNumber (rawValue ("tailDamping"), " %"), juce::dontSendNotification);
    mixValueLabel.setText (HomeReadouts::wholeNumber (rawValue ("tailMix"), " %"), juce::dontSendNotification);
}

float ReverbPanel::rawValue (const juce::String& parameterID) const
{
    if (auto* value = processorRef.apvts.getRawParameterValue (parameterID))
        return value->load();

    return std::numeric_limits<float>::quiet_NaN();
}

//==============================================================================
void ReverbPanel::stepTailChoice (int delta)
{
    if (processorRef.apvts.getParameter (kTailTypeID) == nullptr)
        return;

    // The raw value of a choice is always one of the choices; the clamp only keeps the
    // wrap-around arithmetic within the table should it ever not be.
    const float raw = rawValue (kTailTypeID);
    const int current = std::isfinite (raw) ? juce::jlimit (0, tolvane::kNumTailChoices - 1, (int) raw) : 0;
    setTailChoice ((current + delta % tolvane::kNumTailChoices + tolvane::kNumTailChoices) % tolvane::kNumTailChoices);
}

void ReverbPanel::setTailChoice (int choice)
{
    auto* parameter = processorRef.apvts.getParameter (kTailTypeID);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) choice));
    parameter->endChangeGesture();
}

juce::PopupMenu ReverbPanel::createBankMenu (int currentChoice)
{
    juce::PopupMenu menu;
    menu.addItem (1, TolvaneProcessor::getTailChoiceName (0), true, currentChoice == 0);
    menu.addItem (2, TolvaneProcessor::getTailChoiceName (1), true, currentChoice == 1);
    menu.addSeparator();

    juce::PopupMenu banks[kNumBanks];
    const auto separator = juce::String::fromUTF8 ("\xc2\xb7 ");

    for (int choice = 2; choice < tolvane::kNumTailChoices; ++choice)
    {
        const auto name = TolvaneProcessor::getTailChoiceName (choice);
        const int bank = bankOf (name);

        // Inside its bank a program drops the bank's name ("Plate · A Plate" shows "A Plate").
        const auto shortName = name.contains (separator) ? name.fromFirstOccurrenceOf (separator, false, false) : name;

        if (bank >= 0)
            banks[bank].addItem (choice + 1, shortName, true, choice == currentChoice);
        else
            menu.addItem (choice + 1, name, true, choice == currentChoice);
    }

    // An empty bank is listed all the same (the framework shows it greyed out).
    for (int bank = 0; bank < kNumBanks; ++bank)
        menu.addSubMenu (kBankNames[bank], banks[bank], true);

    return menu;
}

void ReverbPanel::showBankMenu()
{
    const float raw = rawValue (kTailTypeID);
    const int current = std::isfinite (raw) && raw >= 0.0f && raw < (float) tolvane::kNumTailChoices ? (int) raw : -1;

    auto menu = createBankMenu (current);
    menu.setLookAndFeel (&getLookAndFeel()); // the editor's, like everything else on the panel but the controls
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&bankButton), bankMenuResultHandler());
}

std::function<void (int)> ReverbPanel::bankMenuResultHandler()
{
    return [panel = juce::Component::SafePointer<ReverbPanel> (this)] (int result)
    {
        if (result > 0 && panel != nullptr)
            panel->setTailChoice (result - 1);
    };
}

//==============================================================================
void ReverbPanel::paint (juce::Graphics& g)
{
    drawFaceplate (g, getLocalBounds().toFloat());

    g.setColour (juce::Colour (0xff2a2418u));
    g.setFont (Fonts::FontOptions (28.0f).withStyle ("Bold Italic"));
    g.drawText ("reverb", titleArea.toNearestInt(), juce::Justification::centredLeft, false);

    g.setColour (Palette::rireEngraveDk);
    g.setFont (Fonts::FontOptions (10.0f).withStyle ("Bold"));
    g.drawText (juce::String::fromUTF8 ("BRENMOOR \xc2\xb7 720R"), modelArea.toNearestInt(),
                juce::Justification::centredLeft, false);

    drawRireVFD (g, mainVfdArea, mainVfdText, 22.0f, juce::Justification::centred);
    drawRireVFD (g, subVfdArea, subVfdText, 14.0f, juce::Justification::centred);

    drawBadge (g, badgeArea);
}

void ReverbPanel::resized()
{
    // A stack from the top; every step clamps at zero when the space runs out.
    auto area = getLocalBounds().reduced (12, 14);
    const auto take = [&area] (int height) { return area.removeFromTop (std::max (0, height)); };

    titleArea = take (30).toFloat();
    modelArea = take (14).toFloat();
    take (6);
    mainVfdArea = take (46).toFloat();
    take (6);
    subVfdArea = take (28).toFloat();
    take (8);

    auto buttonRow = take (32);
    const int buttonWidth = std::max (0, (buttonRow.getWidth() - 12) / 3);
    progButton.setBounds (buttonRow.removeFromLeft (buttonWidth));
    buttonRow.removeFromLeft (6);
    bankButton.setBounds (buttonRow.removeFromLeft (buttonWidth));
    buttonRow.removeFromLeft (6);
    regButton.setBounds (buttonRow);
    take (10);

    const int blockWidth = std::min (160, area.getWidth());
    auto decayBlock = take (blockWidth - 22);
    const int decaySide = std::max (0, blockWidth - 40);
    decayKnob.setBounds (decayBlock.removeFromTop (decaySide).withSizeKeepingCentre (decaySide, decaySide));
    rt60Label.setBounds (decayBlock);
    take (6);

    badgeArea = take (16).reduced (4, 0).toFloat();
    take (6);

    auto smallKnobRow = take (96);
    auto dampingHalf = smallKnobRow.removeFromLeft (smallKnobRow.getWidth() / 2).reduced (4);
    auto mixHalf = smallKnobRow.reduced (4);

    const auto placeSmallKnob = [this] (juce::Rectangle<int> half, juce::Slider& knob, juce::Label& caption,
                                        juce::Label& readout)
    {
        const int side = std::min (54, half.getWidth());
        knob.setBounds (half.removeFromTop (54).withSizeKeepingCentre (side, side));
        caption.setBounds (half.removeFromTop (14));

        // At the HOME page's size the stack is 16 short of the row's 96, which would leave the
        // read-out 4 high under an 11-high font. It takes its full height from the panel's bottom
        // margin instead, so nothing above it moves.
        auto value = half.removeFromTop (14);
        if (value.getHeight() < kReadoutHeight)
            value = value.withHeight (kReadoutHeight).getIntersection (getLocalBounds());
        readout.setBounds (value);
    };

    placeSmallKnob (dampingHalf, dampingKnob, dampingLabel, dampingValueLabel);
    placeSmallKnob (mixHalf, mixKnob, mixLabel, mixValueLabel);
}
