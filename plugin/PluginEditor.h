#pragma once

#include "PluginProcessor.h"
#include "editor/BrenmoorLnF.h"
#include "editor/PaintLayer.h"
#include "editor/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TolvanePrefsTab;

/** Tolvane's editor: the window background and header (logo, title, room pill, master meter),
    the tab bar and the four pages HOME, MIXER, SNAPSHOTS and PREFS, of which exactly one is
    visible.

    Everything is laid out in design units of a 1280 x 860 window. The host may resize the window
    between 960 x 645 and 1920 x 1290 at the design aspect ratio; each direct child then gets one
    uniform scale transform (width / 1280), so pages only ever see their design-unit bounds
    (0, 62, 1280, 798) and are never laid out again. Hidden pages keep running their timers. */
class TolvaneEditor : public juce::AudioProcessorEditor
{
public:
    using BrenmoorLnF = ::BrenmoorLnF;

    class MasterIOMeter;
    class HomeTab;
    class MixerTab;
    class ChannelCard;
    class FocusStrip;
    class MasterBus;
    class SnapshotsTab;

    /** The 41 ms timer that feeds the header meter from the processor's master peaks. */
    class Refresher : public juce::Timer
    {
    public:
        explicit Refresher (TolvaneEditor& editor) : owner (editor) {}
        ~Refresher() override;

        void timerCallback() override;

        TolvaneEditor& owner;
    };

    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 860;
    static constexpr int kHeaderHeight = 62;

    /** The area every page gets, in design units. */
    static juce::Rectangle<int> pageBounds() { return { 0, kHeaderHeight, kDesignWidth, kDesignHeight - kHeaderHeight }; }

    /** Each microphone's accent colour; an index outside 0..3 is clamped. */
    static juce::Colour channelHue (int mic) { return ::channelHue (mic); }

    explicit TolvaneEditor (TolvaneProcessor&);
    ~TolvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows page `index` (clamped to 0..3), hides the others and marks its tab button. */
    void setActiveTab (int index);

    /** The uniform scale of the window relative to the design size. */
    float getScale() const noexcept { return (float) getWidth() / (float) kDesignWidth; }

    //==============================================================================
    TolvaneProcessor& processorRef;
    BrenmoorLnF lnf;
    std::unique_ptr<juce::Drawable> logo;

    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::Label pillLabel;
    juce::Label pillDetailLabel;

    juce::TextButton homeTabButton { "HOME" };
    juce::TextButton mixerTabButton { "MIXER" };
    juce::TextButton snapshotsTabButton { "SNAPSHOTS" };
    juce::TextButton prefsTabButton { "PREFS" };

    std::unique_ptr<MasterIOMeter> ioMeter;

    int activeTab = 0;

    std::unique_ptr<HomeTab> homeTab;
    std::unique_ptr<MixerTab> mixerTab;
    std::unique_ptr<SnapshotsTab> snapshotsTab;
    std::unique_ptr<TolvanePrefsTab> prefsTab;

    juce::Rectangle<int> pillArea;
    juce::Rectangle<int> tabBarArea;

    Refresher refresher { *this };

private:
    void paintBackground (juce::Graphics&);
    void paintLogo (juce::Graphics&);

    // The radial background worked out pixel by pixel costs more than everything else the frame
    // paints, and the header's plates, rules and logo (its drop shadow is a blur) never change
    // either: they are rendered once per window size and copied on every paint.
    PaintLayer backgroundLayer { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneEditor)
};

/** The header's two-bar master meter: input above output, each filled from the left with a
    gradient stretched over its filled part. Its levels are fill fractions 0..1, written by the
    editor's refresher; its own timer only repaints. */
class TolvaneEditor::MasterIOMeter : public juce::Component, private juce::Timer
{
public:
    MasterIOMeter();
    ~MasterIOMeter() override;

    void paint (juce::Graphics&) override;

    float inLevel = 0.6f;
    float outLevel = 0.7f;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterIOMeter)
};
