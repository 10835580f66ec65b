/*
 * Builds the plug-in window: a header with a logo, labels, a room pill and a two-bar master meter,
 * a four-button tab bar, and four pages of which the active one is shown. Every child is placed in
 * fixed design-unit coordinates in resized() and then given the same scale transform, so the
 * layout stretches uniformly with the window. The background and header plates are drawn through
 * backgroundLayer in design units under that same scale. The Refresher timer copies the
 * processor's atomic input and output peaks into the meter, and the meter's own timer repaints it
 * at the same interval.
 */
#include "PluginEditor.h"

#include "editor/EditorShared.h"
#include "editor/PrefsTab.h"
#include "editor/SnapshotsTab.h"
#include "editor/home/HomeTab.h"
#include "editor/mixer/MixerTab.h"

#include <BinaryData.h>

namespace
{
// Shared by both timers: 41 ms gives about 24 updates per second.
constexpr int kTimerIntervalMs = 41;

// The header meter is full from a linear peak of about 0.714 (-2.9 dBFS) upward.
constexpr float kMeterPeakGain = 1.4f;

const juce::Colour kTabTextOn { 0xffaef0f6 };
const juce::Colour kTabPlate { 0xff0e1217 };
const juce::Colour kTopHighlight { 0x14ffffff };

// dontSendNotification keeps the label from notifying listeners while the editor is still being
// built.
void styleHeaderLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
}

// A bar's level gradient is stretched over its filled part only, so every non-empty bar ends red.
void paintLevelBar (juce::Graphics& g, juce::Rectangle<float> bar, float level)
{
    if (bar.isEmpty()) // a meter too short for its bars shows none
        return;

    g.setColour (Palette::inset);
    g.fillRoundedRectangle (bar, 2.0f);

    // Scales the clamped level to the bar's width; for example, level 0.5 on a 120-unit bar fills
    // 60 units.
    const float fillWidth = juce::jmax (0.0f, juce::jlimit (0.0f, 1.0f, level) * bar.getWidth());
    if (fillWidth > 0.0f) // a gradient between two equal points has no direction
    {
        juce::ColourGradient gradient (juce::Colour (0xff2b8a92), bar.getX(), 0.0f, juce::Colour (0xffef6363),
                                       bar.getX() + fillWidth, 0.0f, false);
        gradient.addColour (0.5, juce::Colour (0xff5fd4dd));
        gradient.addColour (0.8, juce::Colour (0xffffcb5b));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (bar.withWidth (fillWidth), 2.0f);
    }

    g.setColour (Palette::ruleStrong);
    g.drawRoundedRectangle (bar, 2.0f, 1.0f);
}
} // namespace

//==============================================================================
TolvaneEditor::TolvaneEditor (TolvaneProcessor& p) : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lnf);

    // Can leave logo null if the data does not parse; paintLogo then draws its fallback square.
    logo = juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);

    for (auto* label : { &titleLabel, &subtitleLabel, &pillLabel, &pillDetailLabel })
        addAndMakeVisible (*label);

    styleHeaderLabel (titleLabel, "Brenmoor Live", Fonts::FontOptions (15.0f).withStyle ("Semibold"), Palette::text);
    styleHeaderLabel (subtitleLabel, "LIVE ROOM CONVOLUTION", Fonts::FontOptions (9.5f).withStyle ("Semibold"),
                      Palette::text3);
    styleHeaderLabel (pillLabel, juce::CharPointer_UTF8 ("Brenmoor \xe2\x80\x94 Live Room A"),
                      Fonts::FontOptions (12.5f).withStyle ("Semibold"), Palette::text);
    styleHeaderLabel (pillDetailLabel, juce::CharPointer_UTF8 ("4 mics \xc2\xb7 true-stereo"),
                      Fonts::FontOptions (10.5f), Palette::text3);

    ioMeter = std::make_unique<MasterIOMeter>();
    addAndMakeVisible (*ioMeter);

    juce::TextButton* const tabButtons[] = { &homeTabButton, &mixerTabButton, &snapshotsTabButton, &prefsTabButton };
    for (int index = 0; index < 4; ++index)
    {
        auto& button = *tabButtons[index];
        addAndMakeVisible (button);
        button.setColour (juce::TextButton::textColourOffId, Palette::text3);
        button.setColour (juce::TextButton::textColourOnId, kTabTextOn);
        // index is captured by value, so each button selects its own page.
        button.onClick = [this, index] { setActiveTab (index); };
    }

    homeTab = std::make_unique<HomeTab> (processorRef);
    mixerTab = std::make_unique<MixerTab> (processorRef);
    snapshotsTab = std::make_unique<SnapshotsTab> (processorRef);
    prefsTab = std::make_unique<TolvanePrefsTab> (processorRef);

    // The casts give the initializer list a single element type, because the four pages are of
    // different classes.
    for (juce::Component* page : { (juce::Component*) homeTab.get(), (juce::Component*) mixerTab.get(),
                                   (juce::Component*) snapshotsTab.get(), (juce::Component*) prefsTab.get() })
        addAndMakeVisible (page);

    // All four pages were just made visible, so this call hides every page except activeTab (0 at
    // start) and sets the matching toggle.
    setActiveTab (activeTab);

    setResizable (true, true);
    // The limits are 0.75 and 1.5 times the design size, and both keep the 1280:860 ratio that the
    // constrainer then fixes.
    setResizeLimits (960, 645, 1920, 1290);
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
    // Sizing comes after the limits and aspect ratio, so the initial size already satisfies them.
    setSize (kDesignWidth, kDesignHeight);

    // Started last, once ioMeter and the pages exist, so the first tick finds a meter to feed.
    refresher.startTimer (kTimerIntervalMs);
}

TolvaneEditor::~TolvaneEditor()
{
    // Stops the meter feed before the members it reads are destroyed, and detaches lnf before it
    // goes away.
    refresher.stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void TolvaneEditor::paint (juce::Graphics& g)
{
    backgroundLayer.draw (g, *this, 0, [this] (juce::Graphics& layer) { paintBackground (layer); });
}

void TolvaneEditor::paintBackground (juce::Graphics& g)
{
    g.fillAll (Palette::bgOuter);
    // fillAll covers every window pixel first; after this scale, every coordinate below is in
    // design units whatever the window size.
    g.addTransform (juce::AffineTransform::scale (getScale()));
    // Radial gradient (last argument true) centred at (640, 258), fading to bgOuter at the
    // distance of (0, 860).
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff14181f), 640.0f, 258.0f, Palette::bgOuter, 0.0f,
                                             (float) kDesignHeight, true));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) kDesignWidth, (float) kDesignHeight));

    g.setColour (kTopHighlight);
    g.fillRect (0.0f, 0.0f, (float) kDesignWidth, 1.0f);
    g.setColour (Palette::rule);
    // The header's bottom rule lies on y = kHeaderHeight (62).
    g.fillRect (0.0f, (float) kHeaderHeight, (float) kDesignWidth, 1.0f);

    if (! pillArea.isEmpty())
    {
        const auto pill = pillArea.toFloat();
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (pill, 8.0f);
        g.setColour (Palette::ruleStrong);
        g.drawRoundedRectangle (pill, 8.0f, 1.0f);
        // A thin divider 6 units right of the pill label: 292 + 200 + 6 = 498, running from y = 22
        // to y = 40 inside the 34-unit pill.
        g.fillRect ((float) (pillLabel.getRight() + 6), (float) pillArea.getY() + 8.0f, 1.0f,
                    (float) pillArea.getHeight() - 16.0f);
    }

    paintLogo (g);

    if (! tabBarArea.isEmpty())
    {
        const auto plate = tabBarArea.toFloat();
        g.setColour (kTabPlate);
        g.fillRoundedRectangle (plate, 8.0f);
        g.setColour (Palette::ruleStrong);
        g.drawRoundedRectangle (plate, 8.0f, 1.0f);
    }
}

void TolvaneEditor::paintLogo (juce::Graphics& g)
{
    const auto logoArea = juce::Rectangle<float> (12.0f, 15.0f, 32.0f, 32.0f);

    if (logo != nullptr)
    {
        juce::Path shadowShape;
        shadowShape.addRoundedRectangle (logoArea.translated (0.0f, 2.0f), 8.0f);
        // The shadow follows a rounded square moved 2 units down, so the glow sits under the logo.
        juce::DropShadow (juce::Colour (0x385fd4dd), 10, { 0, 2 }).drawForPath (g, shadowShape);
        logo->drawWithin (g, logoArea, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    // Without a readable logo: a teal gradient square in its place.
    juce::ColourGradient glow (juce::Colour (0xff6ce0ea), 22.0f, 25.0f, juce::Colour (0xff0a262b), 44.0f, 47.0f, true);
    glow.addColour (0.5, juce::Colour (0xff1f6b73));
    g.setGradientFill (glow);
    g.fillRoundedRectangle (logoArea, 8.0f);
    g.setColour (kTopHighlight);
    g.drawRoundedRectangle (logoArea, 8.0f, 1.0f);
}

void TolvaneEditor::resized()
{
    // Every bound here is in design units; the scale transform applied below maps them to the
    // window.
    titleLabel.setBounds (56, 8, 220, 24);
    subtitleLabel.setBounds (56, 32, 220, 22);
    pillArea = { 280, 14, 330, 34 };
    pillLabel.setBounds (292, 14, 200, 34);
    pillDetailLabel.setBounds (pillArea.getX() + 220, pillArea.getY(), 120, pillArea.getHeight());
    tabBarArea = { 891, 14, 375, 34 };

    if (ioMeter != nullptr)
        ioMeter->setBounds (pillArea.getRight() + 24, 14, 120, 38);

    juce::TextButton* const tabButtons[] = { &homeTabButton, &mixerTabButton, &snapshotsTabButton, &prefsTabButton };
    auto tabRow = tabBarArea.reduced (3);
    for (auto* button : tabButtons)
    {
        // With the 375-unit plate reduced by 3, the row is 369 wide: four 90-unit buttons plus
        // three 3-unit gaps use exactly 369, so the last gap is clamped to 0.
        button->setBounds (tabRow.removeFromLeft (juce::jmin (90, tabRow.getWidth())));
        tabRow.removeFromLeft (juce::jmin (3, tabRow.getWidth()));
    }

    juce::Component* const pages[] = { homeTab.get(), mixerTab.get(), snapshotsTab.get(), prefsTab.get() };
    for (auto* page : pages)
        if (page != nullptr)
            page->setBounds (pageBounds());

    // For a 1920-wide window the scale is 1.5, so the meter at design x 634 is drawn at pixel 951.
    const auto scale = juce::AffineTransform::scale (getScale());
    for (juce::Component* child : { (juce::Component*) &titleLabel, (juce::Component*) &subtitleLabel,
                                    (juce::Component*) &pillLabel, (juce::Component*) &pillDetailLabel,
                                    (juce::Component*) ioMeter.get() })
        if (child != nullptr)
            child->setTransform (scale);
    for (auto* button : tabButtons)
        button->setTransform (scale);
    for (auto* page : pages)
        if (page != nullptr)
            page->setTransform (scale);

    // The background is painted at the window's scale, so it is repainted after every resize.
    repaint();
}

void TolvaneEditor::setActiveTab (int index)
{
    // An out-of-range index is clamped: 7 shows the PREFS page, and -1 shows HOME.
    activeTab = juce::jlimit (0, 3, index);

    juce::Component* const pages[] = { homeTab.get(), mixerTab.get(), snapshotsTab.get(), prefsTab.get() };
    for (int i = 0; i < 4; ++i)
        if (pages[i] != nullptr)
            pages[i]->setVisible (i == activeTab);

    juce::Button* const tabButtons[] = { &homeTabButton, &mixerTabButton, &snapshotsTabButton, &prefsTabButton };
    // dontSendNotification updates the toggle without running the button's click callback, so
    // setActiveTab is not entered again.
    for (int i = 0; i < 4; ++i)
        tabButtons[i]->setToggleState (i == activeTab, juce::dontSendNotification);
}

//==============================================================================
TolvaneEditor::Refresher::~Refresher() { stopTimer(); }

void TolvaneEditor::Refresher::timerCallback()
{
    auto* meter = owner.ioMeter.get();
    if (meter == nullptr)
        return;

    const float inputPeak = owner.processorRef.inputPeak.load();
    const float outputPeak = owner.processorRef.outputPeak.load();
    // Scales and clamps the peak to a fill fraction: 0.5 gives 0.7, and 0.8 gives 1.12, clamped to
    // 1.0.
    meter->inLevel = juce::jlimit (0.0f, 1.0f, inputPeak * kMeterPeakGain);
    meter->outLevel = juce::jlimit (0.0f, 1.0f, outputPeak * kMeterPeakGain);
    meter->repaint();
}

//==============================================================================
TolvaneEditor::MasterIOMeter::MasterIOMeter() { startTimer (kTimerIntervalMs); }

TolvaneEditor::MasterIOMeter::~MasterIOMeter() { stopTimer(); }

void TolvaneEditor::MasterIOMeter::paint (juce::Graphics& g)
{
    g.setColour (Palette::text3);
    g.setFont (Fonts::FontOptions (9.0f).withStyle ("Semibold"));

    // With the 38-unit height, trimming leaves 30: a 12-unit caption, a 5-unit input bar, a 3-unit
    // gap and a 5-unit output bar, with 5 to spare.
    auto r = getLocalBounds().toFloat().withTrimmedTop (4.0f).withTrimmedBottom (4.0f);

    // Each removal is capped at what remains, so a shorter meter gets empty bars, which
    // paintLevelBar skips.
    const auto caption = r.removeFromTop (juce::jmin (12.0f, r.getHeight()));
    g.drawText (juce::CharPointer_UTF8 ("MASTER  \xc2\xb7  IN / OUT"), caption, juce::Justification::centredRight, true);

    const auto inputBar = r.removeFromTop (juce::jmin (5.0f, r.getHeight()));
    r.removeFromTop (juce::jmin (3.0f, r.getHeight()));
    const auto outputBar = r.removeFromTop (juce::jmin (5.0f, r.getHeight()));

    paintLevelBar (g, inputBar, inLevel);
    paintLevelBar (g, outputBar, outLevel);
}

void TolvaneEditor::MasterIOMeter::timerCallback() { repaint(); }
