/*
 * Draws and runs one microphone's card. The constructor binds the solo and mute buttons and the
 * pan strip to this microphone's parameters and caches raw pointers to the values that paint
 * reads. A 41 ms timer only repaints. paint draws the parts that change with selection, mute and
 * slot names through a PaintLayer keyed on those inputs. It then draws the parts that follow live
 * values every frame: tags, captions, level bar and tone sketch. The static helpers are pure
 * functions of their arguments, so layout and read-out rules can be tested without a component.
 */
#include "ChannelCard.h"

#include "FocusStrip.h"

#include <cmath>

namespace
{
// 41 ms is about 24 repaints a second.
constexpr int kTimerIntervalMs = 41;
constexpr float kCorner = 9.0f;
// The tag row spans x 11 to 123 and y 103 to 117; tagAreas carves the tags from its left end.
constexpr int kTagRowX = 11, kTagRowY = 103, kTagRowWidth = 112, kTagRowHeight = 14;

// A peak of 1 / 1.6 fills the bar.
constexpr float kLevelBarGain = 1.6f;

// A switch parameter counts as on when its raw value is above 0.5.
bool isOn (const std::atomic<float>* value) { return value->load() > 0.5f; }

juce::Font captionFont() { return Fonts::FontOptions (9.0f).withStyle ("Bold").withKerningFactor (0.12f); }
} // namespace

//==============================================================================
TolvaneEditor::ChannelCard::ChannelCard (TolvaneProcessor& processor, int mic, std::function<void (int)> onSelectFn)
    : processorRef (processor),
      micIndex (juce::jlimit (0, 3, mic)),
      hue (TolvaneEditor::channelHue (micIndex)),
      onSelect (std::move (onSelectFn))
{
    auto& state = processorRef.apvts;
    // Builds this microphone's parameter ID from a suffix. It captures this, so it uses micIndex
    // as already clamped in the initializer list.
    const auto id = [this] (const char* suffix) { return TolvaneProcessor::paramID (micIndex, suffix); };

    addAndMakeVisible (soloButton);
    // The button toggles itself on each click, and the attachment copies that state to the
    // parameter and back.
    soloButton.setClickingTogglesState (true);
    soloButton.setColour (juce::TextButton::textColourOffId, Palette::text3);
    soloButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffe6a8));
    soloAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id ("solo"),
                                                                                             soloButton);

    addAndMakeVisible (muteButton);
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::textColourOffId, Palette::text3);
    muteButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd0d0));
    muteAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id ("mute"),
                                                                                             muteButton);

    addAndMakeVisible (panSlider);
    panSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    panSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Marks the slider with a property that the look-and-feel can check when drawing it.
    panSlider.getProperties().set (BrenmoorLnF::panStripProperty, true);
    panSlider.setColour (juce::Slider::thumbColourId, hue);
    panAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id ("pan"),
                                                                                            panSlider);
    // Set after attaching: the attachment installs the parameter's default as the double-click
    // value; a double-click centres the pan.
    panSlider.setDoubleClickReturnValue (true, 0.0);

    // Looked up once here, so paint reads each value through a pointer without a parameter lookup
    // on every frame.
    values.mute = state.getRawParameterValue (id ("mute"));
    values.hpf = state.getRawParameterValue (id ("hpf"));
    values.polarity = state.getRawParameterValue (id ("polarity"));
    values.mono = state.getRawParameterValue (id ("mono"));
    values.pan = state.getRawParameterValue (id ("pan"));
    values.fader = state.getRawParameterValue (id ("fader"));
    values.bass = state.getRawParameterValue (id ("bass"));
    values.treble = state.getRawParameterValue (id ("treble"));
    values.bright = state.getRawParameterValue (id ("bright"));

    // Started last, after every pointer that paint reads has been set.
    startTimer (kTimerIntervalMs);
}

TolvaneEditor::ChannelCard::~ChannelCard() { stopTimer(); }

//==============================================================================
juce::String TolvaneEditor::ChannelCard::panText (float pan)
{
    juce::String text ("PAN  ");
    // Below half a unit on either side reads as centre. Otherwise the sign picks the side and the
    // magnitude is rounded half away from zero: -24.6 gives "PAN  L25" and 0.5 gives "PAN  R1".
    if (std::abs (pan) < 0.5f)
        return text + "C";
    return text + (pan < 0.0f ? "L" : "R") + juce::String ((long long) std::llround (std::abs ((double) pan)));
}

juce::String TolvaneEditor::ChannelCard::faderText (float db)
{
    // At or below -59.95 dB the bottom-stop text is shown; -59.9 dB still goes through fmtDB.
    if (db <= -59.95f)
        return juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return fmtDB (db);
}

TolvaneEditor::ChannelCard::TagAreas TolvaneEditor::ChannelCard::tagAreas (bool mono, bool hpf, bool polarity)
{
    juce::Rectangle<int> row (kTagRowX, kTagRowY, kTagRowWidth, kTagRowHeight);
    TagAreas areas;
    // Each tag that is on takes its width from the row's left end. With mono off and hpf and
    // polarity on, HPF gets x 11 to 35 and polarity the remaining 88 px. A tag that is off keeps a
    // default, empty rectangle.
    if (mono)
        areas.mono = row.removeFromLeft (34);
    if (hpf)
        areas.hpf = row.removeFromLeft (24);
    if (polarity)
        areas.polarity = row;
    return areas;
}

float TolvaneEditor::ChannelCard::levelFillWidth (float peakL, float peakR, float barWidth)
{
    // Uses the louder side. Peaks of 0.3 and 0.5 give 0.5 × 1.6 = 0.8, so a 100 px bar fills 80
    // px. A peak of 0.7 gives 1.12, which is clamped to a full bar.
    const float level = juce::jlimit (0.0f, 1.0f, juce::jmax (peakL, peakR) * kLevelBarGain);
    // The jmax keeps the result at zero when the bar width is negative.
    return juce::jmax (0.0f, level * barWidth);
}

juce::Colour TolvaneEditor::ChannelCard::dimmed (juce::Colour colour, bool muted)
{
    // Replaces the colour's own alpha rather than scaling it, so an already translucent colour
    // becomes opaque on an unmuted card.
    return colour.withAlpha ((juce::uint8) (muted ? 128 : 255));
}

juce::Rectangle<float> TolvaneEditor::ChannelCard::levelBarArea() const
{
    // Not below zero width on a card narrower than its margins.
    return { 13.0f, 89.0f, (float) juce::jmax (juce::jmax (getWidth() - 2, 0) - 24, 0), 8.0f };
}

juce::Rectangle<float> TolvaneEditor::ChannelCard::toneBoxArea() const
{
    // The top is card height minus 29: a 150 px card puts the 18 px box at y 121, with 11 px below
    // it. It shares the level bar's width.
    return { 13.0f, (float) (1 + juce::jmax (getHeight() - 2, 0) - 28), levelBarArea().getWidth(), 18.0f };
}

juce::Path TolvaneEditor::ChannelCard::toneCurve (juce::Rectangle<float> box, float bassDb, float trebleDb,
                                                  float brightDb)
{
    // The box's vertical middle, since the box is 18 px tall.
    const float mid = box.getY() + 9.0f;
    juce::Path curve;
    for (int i = 0; i <= 40; ++i)
    {
        const float t = (float) i / 40.0f;
        // low is a falling logistic centred at t = 0.2 (near 1 on the left, near 0 on the right);
        // high is a rising one centred at t = 0.7.
        const float low = 1.0f - 1.0f / (1.0f + std::exp (-14.0f * (t - 0.2f)));
        const float high = 1.0f / (1.0f + std::exp (-12.0f * (t - 0.7f)));
        const float x = box.getX() + t * box.getWidth();
        // A positive dB value moves the line up, at 0.7 px per dB. bright tilts the line about t =
        // 0.5, reaching ±0.4 × brightDb at the ends. With bass at 6 dB and t = 0, low is about
        // 0.94, so the point sits about 4 px above mid.
        const float y = mid - 0.7f * (0.8f * (t - 0.5f) * brightDb + low * bassDb + high * trebleDb);
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    return curve;
}

//==============================================================================
void TolvaneEditor::ChannelCard::mouseDown (const juce::MouseEvent& e)
{
    // Converted to the card's coordinates so the position can be compared with the buttons'
    // bounds. A press inside solo or mute never selects the card.
    const auto position = e.getEventRelativeTo (this).getPosition();
    if (soloButton.getBounds().contains (position) || muteButton.getBounds().contains (position))
        return;
    // onSelect may be empty; the press is then ignored.
    if (onSelect)
        onSelect (micIndex);
}

void TolvaneEditor::ChannelCard::resized()
{
    const int w = getWidth();
    // Solo and mute are anchored to the right edge. The pan strip starts at x 104 and ends 12 px
    // from the right edge.
    soloButton.setBounds (w - 66, 12, 26, 26);
    muteButton.setBounds (w - 36, 12, 26, 26);
    panSlider.setBounds (104, 57, w - 116, 26);
}

void TolvaneEditor::ChannelCard::timerCallback() { repaint(); }

//==============================================================================
void TolvaneEditor::ChannelCard::paint (juce::Graphics& g)
{
    // Restores the graphics state when paint returns.
    juce::Graphics::ScopedSaveState saved (g);
    const bool muted = isOn (values.mute);

    // Through the processor's copy: a host may prepare (and refill the slots) while we paint.
    const auto slot = processorRef.getIRSlotInfo (micIndex);
    // Any change in selection, mute, or either name's hash gives a new key, which redraws the
    // layer. With an unchanged key the cached image is copied.
    const auto key = PaintLayer::keyOf ({ selected ? 1.0 : 0.0, muted ? 1.0 : 0.0,
                                          (double) slot.shortName.hashCode64(), (double) slot.name.hashCode64() });
    // muted is captured by value, so the layer is drawn with the same mute state the key was built
    // from.
    staticLayer.draw (g, *this, key, [this, muted] (juce::Graphics& layer) { paintStaticParts (layer, muted); });

    // The live parts draw over the cached layer every frame, in this order.
    paintTags (g);
    paintCaptions (g, muted);
    paintLevelBar (g);
    paintToneSketch (g, muted);
}

void TolvaneEditor::ChannelCard::paintStaticParts (juce::Graphics& g, bool muted) const
{
    paintBackground (g);
    paintIdentity (g, muted);

    g.setColour (dimmed (Palette::text3, muted));
    g.setFont (captionFont());
    const auto pan = panSlider.getBounds();
    // The captions sit at a fixed y of 47. L and R hang off the pan strip's two ends, so they move
    // when resized changes its width.
    g.drawText ("LEVEL", juce::Rectangle<int> (13, 47, 60, 11), juce::Justification::centredLeft, false);
    g.drawText ("L", juce::Rectangle<int> (pan.getX() - 2, 47, 12, 11), juce::Justification::centredLeft, false);
    g.drawText ("R", juce::Rectangle<int> (pan.getRight() - 10, 47, 12, 11), juce::Justification::centredRight,
                false);

    // Only the empty bar and the box frame are cached; their contents come from paintLevelBar and
    // paintToneSketch on each frame.
    const auto bar = levelBarArea();
    g.setColour (Palette::inset);
    g.fillRoundedRectangle (bar, 2.0f);

    const auto box = toneBoxArea();
    g.setColour (Palette::inset);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Palette::ruleStrong);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
}

void TolvaneEditor::ChannelCard::paintBackground (juce::Graphics& g) const
{
    // Inset by 1 px so the 1 or 2 px border stroke stays inside the component.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0),
                                    (float) juce::jmax (getHeight() - 2, 0));

    // A vertical gradient from top to bottom, in darker tints when the card is selected.
    g.setGradientFill (juce::ColourGradient (juce::Colour (selected ? 0xff15242b : 0xff161a20), 1.0f, 1.0f,
                                             juce::Colour (selected ? 0xff10181d : 0xff11141a), 1.0f,
                                             1.0f + r.getHeight(), false));
    g.fillRoundedRectangle (r, kCorner);

    g.setColour (selected ? hue.withAlpha ((juce::uint8) 0xa6) : Palette::rule);
    // A selected card gets a 2 px border in its hue; other cards get a 1 px rule.
    g.drawRoundedRectangle (r, kCorner, selected ? 2.0f : 1.0f);
}

void TolvaneEditor::ChannelCard::paintIdentity (juce::Graphics& g, bool muted) const
{
    const juce::Rectangle<float> badge (13.0f, 13.0f, 32.0f, 28.0f);
    g.setColour (dimmed (hue, muted));
    g.fillRoundedRectangle (badge, 7.0f);
    g.setColour (juce::Colour (0xff0b0f13));
    g.setFont (Fonts::FontOptions (13.0f).withStyle ("Semibold"));
    // The badge numbers microphones from 1, so micIndex 0 shows "1".
    g.drawText (juce::String (micIndex + 1), badge, juce::Justification::centred, false);

    // Through the processor's copy: a host may prepare (and refill the slots) while we paint.
    const auto slot = processorRef.getIRSlotInfo (micIndex);

    g.setColour (dimmed (Palette::text, muted));
    g.setFont (Fonts::FontOptions (14.5f).withStyle ("Semibold"));
    // The last argument lets a name too long for 140 px end in an ellipsis.
    g.drawText (slot.shortName, juce::Rectangle<float> (53.0f, 11.0f, 140.0f, 18.0f),
                juce::Justification::centredLeft, true);

    g.setColour (dimmed (Palette::text3, muted));
    g.setFont (Fonts::FontOptions (10.5f).withStyle ("Semibold"));
    // The same position word as the focus strip's nameplate shows.
    g.drawText (FocusStrip::positionWord (slot.name), juce::Rectangle<float> (53.0f, 29.0f, 140.0f, 14.0f),
                juce::Justification::centredLeft, true);
}

void TolvaneEditor::ChannelCard::paintTags (juce::Graphics& g) const
{
    // The tags keep the full hue on a muted card: they tell what the strip would do when unmuted.
    const auto areas = tagAreas (isOn (values.mono), isOn (values.hpf), isOn (values.polarity));
    // The tags use the undimmed hue, whatever the mute state.
    g.setColour (hue);
    g.setFont (Fonts::FontOptions (9.5f).withStyle ("Semibold"));
    // An empty area means the switch is off, so its tag is skipped.
    if (! areas.mono.isEmpty())
        g.drawText ("MONO", areas.mono, juce::Justification::centredLeft, false);
    if (! areas.hpf.isEmpty())
        g.drawText ("HPF", areas.hpf, juce::Justification::centred, false);
    if (! areas.polarity.isEmpty())
        g.drawText (juce::CharPointer_UTF8 ("\xc3\x98 inv"), areas.polarity, juce::Justification::centred, false);
}

void TolvaneEditor::ChannelCard::paintCaptions (juce::Graphics& g, bool muted) const
{
    const auto pan = panSlider.getBounds();

    g.setColour (dimmed (Palette::text3, muted));
    g.setFont (captionFont());
    // The pan caption is centred over the pan strip's current width and follows the live parameter
    // value, not the slider.
    g.drawText (panText (values.pan->load()), juce::Rectangle<int> (pan.getX(), 47, pan.getWidth(), 11),
                juce::Justification::centred, false);

    g.setColour (dimmed (Palette::text, muted));
    g.setFont (Fonts::FontOptions (17.0f).withStyle ("Semibold"));
    g.drawText (faderText (values.fader->load()), juce::Rectangle<int> (13, 59, 90, 22),
                juce::Justification::centredLeft, false);
}

void TolvaneEditor::ChannelCard::paintLevelBar (juce::Graphics& g) const
{
    const auto bar = levelBarArea();
    // micIndex was clamped to 0..3 in the constructor, so this index stays within the four strips.
    const auto& strip = processorRef.mics[(size_t) micIndex];
    const float fillWidth = levelFillWidth (strip.peakL.load(), strip.peakR.load(), bar.getWidth());
    // Both peaks are read afresh each frame.
    if (fillWidth > 0.0f) // a silent strip has no fill, and a gradient between two equal points no direction
    {
        // The colour range spans the filled part only, so every non-empty bar ends red.
        juce::ColourGradient gradient (juce::Colour (0xff2b8a92), bar.getX(), 0.0f, juce::Colour (0xffef6363),
                                       bar.getX() + fillWidth, 0.0f, false);
        // Colour stops at the middle and at 80 % of the filled length.
        gradient.addColour (0.5, juce::Colour (0xff5fd4dd));
        gradient.addColour (0.8, juce::Colour (0xffffcb5b));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (bar.withWidth (fillWidth), 2.0f);
    }

    // The outline is drawn whether or not there is a fill, so a silent strip still shows its bar.
    g.setColour (Palette::rule);
    g.drawRoundedRectangle (bar, 2.0f, 1.0f);
}

void TolvaneEditor::ChannelCard::paintToneSketch (juce::Graphics& g, bool muted) const
{
    const auto box = toneBoxArea();
    g.setColour (dimmed (hue, muted));
    // Mitered joins and butt ends at 1.3 px. The curve is rebuilt from the three live shelf values
    // each frame.
    g.strokePath (toneCurve (box, values.bass->load(), values.treble->load(), values.bright->load()),
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
