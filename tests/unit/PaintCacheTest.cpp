// The cached drawing of the hardware panels: a layer lands on the pixels the direct drawing
// touches, an LED ladder from its cached renderings looks like the one drawn segment by segment,
// and no cached picture outlives what it shows (microphone, size, scale, settings).

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/PaintLayer.h"
#include "editor/mixer/ChannelCard.h"
#include "editor/mixer/FocusStrip.h"
#include "editor/mixer/MasterBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct Difference
{
    int largest = 0; // the largest difference of one channel of one pixel
    int pixels = 0;  // pixels that differ by more than 8 in some channel
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    if (a.getBounds() != b.getBounds())
        return { 255, a.getWidth() * a.getHeight() };
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            d.largest = std::max (d.largest, most);
            d.pixels += most > 8 ? 1 : 0;
        }
    return d;
}

/** Draws its picture either through a layer or directly, so that the two can be compared. */
struct Sketch : public juce::Component
{
    explicit Sketch (std::function<void (juce::Graphics&)> drawFn) : draw (std::move (drawFn)) {}

    void paint (juce::Graphics& g) override
    {
        if (cached)
            layer.draw (g, *this, key, draw);
        else
            draw (g);
    }

    std::function<void (juce::Graphics&)> draw;
    bool cached = true;
    juce::uint64 key = 0;
    PaintLayer layer;
};

void drawSomething (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a6f77), 0.0f, 0.0f, juce::Colour (0x40101418), 0.0f,
                                             60.0f, false));
    g.fillRoundedRectangle (2.5f, 3.0f, 90.0f, 52.0f, 7.0f);
    Hw::drawScrew (g, { 14.0f, 14.0f }, 0.6f, 4.6f);
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::FontOptions (11.0f).withStyle ("Bold"));
    g.drawText ("GAIN 3.5", juce::Rectangle<float> (24.0f, 20.0f, 70.0f, 14.0f), juce::Justification::centredLeft,
                false);
    g.drawEllipse (60.3f, 30.7f, 21.0f, 21.0f, 1.3f);
}
} // namespace

//==============================================================================
// A layer is rendered with the sub-pixel offset its component has on the device, so copying it
// back gives the direct drawing's pixels at any scale and position, not a resampled picture.
TEST (PaintLayer, CopiesTheDirectDrawingAtEveryScaleAndSubPixelPosition)
{
    struct Case
    {
        float scale;
        int x, y;
    };
    const Case cases[] = { { 1.0f, 3, 5 }, { 1.5f, 3, 5 }, { 1.5f, 4, 6 }, { 1.25f, 7, 3 }, { 2.0f, 1, 1 } };

    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (120, 80);
        Sketch cached (drawSomething), direct (drawSomething);
        direct.cached = false;
        for (auto* sketch : { &cached, &direct })
            sketch->setBounds (c.x, c.y, 100, 60);

        parent.addAndMakeVisible (cached);
        const auto viaLayer = parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);
        parent.removeChildComponent (&cached);
        parent.addAndMakeVisible (direct);
        const auto drawn = parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);

        const auto d = compare (viaLayer, drawn);
        // Blending through the layer's transparent pixels may round a few edge pixels differently.
        EXPECT_LE (d.pixels, 4) << "scale " << c.scale << " at " << c.x << ", " << c.y;
        EXPECT_LE (d.largest, 16) << "scale " << c.scale << " at " << c.x << ", " << c.y;
        EXPECT_EQ (cached.layer.renderCount(), 1);
    }
}

// One rendering per size, scale and key; the last two sizes and scales stay, so that drawing at
// two scales in turn renders nothing more.
TEST (PaintLayer, RendersOncePerSizeScaleAndKeyAndKeepsTwoScales)
{
    Sketch sketch (drawSomething);
    sketch.setSize (100, 60);
    const auto shot = [&sketch] (float scale) { return sketch.createComponentSnapshot (sketch.getLocalBounds(), true, scale); };

    shot (1.0f);
    shot (1.0f);
    EXPECT_EQ (sketch.layer.renderCount(), 1);

    shot (1.5f);
    shot (1.0f);
    shot (1.5f);
    EXPECT_EQ (sketch.layer.renderCount(), 2);

    sketch.key = 7; // what the drawing depends on changed: both scales render again
    shot (1.0f);
    shot (1.5f);
    shot (1.0f);
    EXPECT_EQ (sketch.layer.renderCount(), 4);

    sketch.setSize (90, 60);
    shot (1.0f);
    EXPECT_EQ (sketch.layer.renderCount(), 5);
    EXPECT_EQ (sketch.layer.getImage().getWidth(), 90);

    sketch.layer.reset();
    shot (1.0f);
    EXPECT_EQ (sketch.layer.renderCount(), 6);
}

//==============================================================================
// The ladder from its dark, lit and held renderings against the ladder drawn segment by segment,
// for levels from silence to full scale, holds above, on and below the level, at two scales; and
// one set of layers serves every level in turn without keeping an old one.
TEST (LedMeterLayers, ShowTheSameLadderAsTheDirectDrawing)
{
    struct Level
    {
        float levelDb, holdDb;
    };
    const Level levels[] = { { -100.0f, -100.0f }, { -30.0f, -100.0f }, { -30.0f, -2.0f }, { -6.5f, -6.0f },
                             { -12.0f, -40.0f },   { 0.0f, 3.0f },       { 6.0f, 6.0f },     { -53.0f, -52.5f } };

    float level = -100.0f, hold = -100.0f;
    Hw::LedMeterLayers layers;
    const juce::Rectangle<float> meter (3.0f, 2.0f, 14.0f, 290.0f);
    Sketch cached ({}), direct ([&] (juce::Graphics& g) { Hw::drawLedMeter (g, meter, level, hold, -54.0f, 6.0f); });
    cached.draw = [&] (juce::Graphics& g) { layers.draw (g, cached, meter, level, hold, -54.0f, 6.0f); };
    for (auto* sketch : { &cached, &direct })
    {
        sketch->cached = false;
        sketch->setSize (20, 296);
    }

    for (float scale : { 1.0f, 1.5f })
        for (const auto& l : levels)
        {
            level = l.levelDb;
            hold = l.holdDb;
            const auto d = compare (cached.createComponentSnapshot (cached.getLocalBounds(), true, scale),
                                    direct.createComponentSnapshot (direct.getLocalBounds(), true, scale));
            EXPECT_LE (d.pixels, 0) << "level " << level << " hold " << hold << " at " << scale;
            EXPECT_LE (d.largest, 12) << "level " << level << " hold " << hold << " at " << scale;
        }

    EXPECT_LE (layers.renderCount(), 6); // dark, lit and held at each scale
}

//==============================================================================
namespace
{
void setParam (TolvaneProcessor& processor, int mic, const char* suffix, float value)
{
    auto* parameter = processor.apvts.getParameter (TolvaneProcessor::paramID (mic, suffix));
    ASSERT_NE (parameter, nullptr) << suffix;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

// A strip that has drawn (and cached) one state, then sees a change, paints the same picture at
// both scales as a strip built in the new state: no layer keeps an old hue, size, curve, ladder
// or meter.
TEST (FocusStripCache, ShowsTheNewStateAfterEachChange)
{
    using FocusStrip = TolvaneEditor::FocusStrip;
    struct Case
    {
        const char* what;
        std::function<void (TolvaneProcessor&, FocusStrip&)> change; // applied twice: must not accumulate
    };
    const Case cases[] = {
        { "another microphone", [] (TolvaneProcessor&, FocusStrip& s) { s.rebindToMic (3); } },
        { "another size", [] (TolvaneProcessor&, FocusStrip& s) { s.setSize (640, 700); } },
        { "the equaliser", [] (TolvaneProcessor& p, FocusStrip&) { setParam (p, 1, "bass", 9.0f); setParam (p, 1, "hpf", 1.0f); } },
        { "the saturation", [] (TolvaneProcessor& p, FocusStrip&) { setParam (p, 1, "satDrive", 70.0f); } },
        { "the gain reduction", [] (TolvaneProcessor& p, FocusStrip&) { p.mics[1].gainReductionDb = 7.3f; } },
        { "the meter", [] (TolvaneProcessor&, FocusStrip& s) { s.meterLevelDb = -9.0f; s.meterHoldDb = -2.0f; } },
    };

    for (const auto& c : cases)
    {
        TolvaneProcessor processor;
        BrenmoorLnF lnf;
        const auto shoot = [] (FocusStrip& strip, float scale)
        { return strip.createComponentSnapshot (strip.getLocalBounds(), true, scale); };
        const auto prepare = [&] (FocusStrip& strip)
        {
            strip.setLookAndFeel (&lnf);
            strip.setSize (732, 774);
            strip.timerCallback();
        };

        FocusStrip reused (processor);
        prepare (reused);
        shoot (reused, 1.0f);
        shoot (reused, 1.5f);

        c.change (processor, reused);
        reused.timerCallback();
        c.change (processor, reused);

        FocusStrip fresh (processor);
        prepare (fresh);
        c.change (processor, fresh);
        fresh.timerCallback();
        c.change (processor, fresh);

        for (float scale : { 1.0f, 1.5f })
        {
            const auto d = compare (shoot (reused, scale), shoot (fresh, scale));
            EXPECT_EQ (d.pixels, 0) << c.what << " at " << scale;
        }

        reused.setLookAndFeel (nullptr);
        fresh.setLookAndFeel (nullptr);
    }
}

// The editor's background, rendered once, follows a resize of the window.
TEST (EditorBackgroundCache, FollowsTheWindowSize)
{
    TolvaneProcessor processor;
    const auto open = [&processor]
    { return std::unique_ptr<TolvaneEditor> (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded())); };
    const auto header = [] (TolvaneEditor& editor)
    { return editor.createComponentSnapshot ({ 0, 0, editor.getWidth(), 93 }, true, 1.0f); };

    auto editor = open();
    header (*editor);
    editor->setSize (1920, 1290);
    const auto resized = header (*editor);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    editor = open();
    editor->setSize (1920, 1290);
    EXPECT_EQ (compare (resized, header (*editor)).pixels, 0);
    processor.editorBeingDeleted (editor.get());
}

// The knob's unmoving parts are rendered once per geometry, state and scale and shared by every
// knob like it: a knob that changes state, size or value after being drawn looks like one drawn
// by a look-and-feel that never saw it before.
TEST (KnobFaceCache, ShowsTheKnobsNewStateSizeAndValue)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Slider&)> change;
    };
    const Case cases[] = {
        { "disabled", [] (juce::Slider& k) { k.setEnabled (false); } },
        { "smaller", [] (juce::Slider& k) { k.setSize (58, 58); } },
        { "turned", [] (juce::Slider& k) { k.setValue (0.9, juce::dontSendNotification); } },
        { "another colour", [] (juce::Slider& k) { k.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::orange); } },
    };
    const auto makeKnob = [] (juce::Slider& knob, BrenmoorLnF& lnf)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRotaryParameters (3.7699115f, 8.7964592f, true);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.3, juce::dontSendNotification);
        knob.setLookAndFeel (&lnf);
        knob.setSize (84, 84);
    };

    for (const auto& c : cases)
        for (float scale : { 1.0f, 1.5f })
        {
            BrenmoorLnF shared, unused;
            juce::Slider drawnBefore, fresh;
            makeKnob (drawnBefore, shared);
            makeKnob (fresh, unused);
            drawnBefore.createComponentSnapshot (drawnBefore.getLocalBounds(), true, scale);

            c.change (drawnBefore);
            c.change (fresh);
            const auto d = compare (drawnBefore.createComponentSnapshot (drawnBefore.getLocalBounds(), true, scale),
                                    fresh.createComponentSnapshot (fresh.getLocalBounds(), true, scale));
            EXPECT_EQ (d.pixels, 0) << c.what << " at " << scale;

            drawnBefore.setLookAndFeel (nullptr);
            fresh.setLookAndFeel (nullptr);
        }
}

// A card drawn once, then selected or muted, looks like a card made in that state.
TEST (ChannelCardCache, ShowsTheNewSelectionAndMute)
{
    using ChannelCard = TolvaneEditor::ChannelCard;
    struct Case
    {
        const char* what;
        std::function<void (TolvaneProcessor&, ChannelCard&)> change;
    };
    const Case cases[] = {
        { "selected", [] (TolvaneProcessor&, ChannelCard& c) { c.selected = true; } },
        { "muted", [] (TolvaneProcessor& p, ChannelCard&) { setParam (p, 2, "mute", 1.0f); } },
        { "unmuted", [] (TolvaneProcessor& p, ChannelCard&) { setParam (p, 2, "mute", 0.0f); } },
    };

    for (const auto& c : cases)
    {
        TolvaneProcessor processor;
        setParam (processor, 2, "mute", juce::String (c.what) == "unmuted" ? 1.0f : 0.0f);
        const auto shoot = [] (ChannelCard& card) { return card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f); };

        ChannelCard drawnBefore (processor, 2, {});
        drawnBefore.setSize (252, 182);
        shoot (drawnBefore);
        c.change (processor, drawnBefore);

        ChannelCard fresh (processor, 2, {});
        fresh.setSize (252, 182);
        c.change (processor, fresh);
        EXPECT_EQ (compare (shoot (drawnBefore), shoot (fresh)).pixels, 0) << c.what;
    }
}
