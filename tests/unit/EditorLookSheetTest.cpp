// Renders a sheet of the look-and-feel's controls (knobs plain, bipolar and disabled at several sizes
// and values, faders, pan strips, buttons, labels, a combo box and the embedded faces) to
// shots/look-sheet.png (and a 2x copy) under the working directory, so the look can be reviewed
// by eye; the test itself checks that the sheet was drawn and written.

#include "editor/BrenmoorLnF.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

// Every control is created in the constructor at fixed coordinates, and the test samples two of
// those coordinates, so moving a control can change what the test checks.
class LookSheet : public juce::Component
{
public:
    LookSheet()
    {
        // Set on the sheet before any child is added, so each child draws through lnf by taking
        // its parent's look-and-feel.
        setLookAndFeel (&lnf);

        const int knobSizes[] { 28, 44, 64, 96 };
        int x = 20;

        // Four columns of rising size, each holding a plain knob, bipolar knobs at 0 and +6, and a
        // disabled knob. x advances by size plus 24, through 20, 72, 140 and 228 to 348.
        for (auto size : knobSizes)
        {
            addKnob ({ x, 40, size, size }, 0.0, 10.0, 6.5, false, Palette::accent, true);
            addKnob ({ x, 160, size, size }, -12.0, 12.0, 0.0, true, channelHue (1), true);
            addKnob ({ x, 280, size, size }, -12.0, 12.0, 6.0, true, channelHue (2), true);
            addKnob ({ x, 400, size, size }, 0.0, 10.0, 8.0, false, Palette::amber, false);
            x += size + 24;
        }

        // The fifth column at x 348 shows the range ends: an empty knob, a full one, and a bipolar
        // knob at its bottom end.
        addKnob ({ x, 40, 64, 64 }, 0.0, 100.0, 0.0, false, channelHue (3), true);
        addKnob ({ x, 160, 64, 64 }, 0.0, 100.0, 100.0, false, channelHue (3), true);
        addKnob ({ x, 280, 64, 64 }, -12.0, 12.0, -12.0, true, channelHue (0), true);

        // Each tuple is low, high, value, width and enabled; the faders start at x 420 and step by
        // their width plus 16, so the last one ends at 924.
        const std::tuple<double, double, double, int, bool> faders[] {
            { -60.0, 6.0, 0.0, 70, true }, { -60.0, 6.0, -20.0, 100, true }, { -24.0, 12.0, 6.0, 60, true },
            { -60.0, 6.0, -6.0, 70, false }, { -65.0, 6.0, -30.0, 140, true },
        };

        x = 420;

        for (const auto& [lo, hi, value, width, enabled] : faders)
        {
            auto fader = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
            fader->setRange (lo, hi);
            fader->setValue (value, juce::dontSendNotification);
            fader->setEnabled (enabled);
            fader->setBounds (x, 30, width, 440);
            addAndMakeVisible (*fader);
            sliders.push_back (std::move (fader));
            x += width + 16;
        }

        const double pans[] { 0.0, -100.0, 40.0 };
        int y = 500;

        for (auto value : pans)
        {
            auto pan = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            pan->getProperties().set (BrenmoorLnF::panStripProperty, true);
            pan->setRange (-100.0, 100.0);
            pan->setValue (value, juce::dontSendNotification);
            // sliders already holds 24 controls (16 knobs in the columns, 3 more in the fifth
            // column, 5 faders) when the first pan is made, so the three pans take hues 0, 1 and
            // 2.
            pan->setColour (juce::Slider::thumbColourId, channelHue ((int) sliders.size() % 4));
            pan->setBounds (20, y, 180, 22);
            addAndMakeVisible (*pan);
            sliders.push_back (std::move (pan));
            y += 30;
        }

        const char* tabs[] { "HOME", "MIXER", "SNAPSHOTS", "PREFS" };
        x = 220;

        for (int i = 0; i < 4; ++i)
        {
            auto button = std::make_unique<juce::TextButton> (tabs[i]);
            button->setColour (juce::TextButton::textColourOffId, Palette::text3);
            button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffaef0f6u));
            // Only MIXER is toggled on. It spans x 313 to 403 and y 500 to 528, and the test
            // samples (360, 514) inside it for the toggled body colour.
            button->setToggleState (i == 1, juce::dontSendNotification);
            button->setBounds (x, 500, 90, 28);
            addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
            x += 93;
        }

        const std::pair<const char*, Fonts::FontOptions> texts[] {
            { "Brenmoor Live  (Semibold 15)", Fonts::FontOptions (15.0f).withStyle ("Semibold") },
            { "LIVE ROOM CONVOLUTION  (Semibold 9.5)", Fonts::FontOptions (9.5f).withStyle ("Semibold") },
            { "MASTER BUS  (Bold 17, kerning 0.08)", Fonts::FontOptions (17.0f).withStyle ("Bold").withKerningFactor (0.08f) },
            { "reverb  (Bold Italic 28)", Fonts::FontOptions (28.0f).withStyle ("Bold Italic") },
            { "2.4s  HALL  (Menlo bold 15)", Fonts::FontOptions ("Menlo", 15.0f, juce::Font::bold) },
            { "Plain 16: -6.3 dB  +0.0 dB", Fonts::FontOptions (16.0f) },
        };

        y = 540;

        for (const auto& [text, font] : texts)
        {
            // Each label's text names the font it is drawn in, so the rendered sheet documents its
            // own styles.
            auto label = std::make_unique<juce::Label> (juce::String(), text);
            label->setFont (font);
            label->setColour (juce::Label::textColourId, Palette::text);
            label->setBounds (220, y, 380, 30);
            addAndMakeVisible (*label);
            labels.push_back (std::move (label));
            y += 32;
        }

        auto caption = std::make_unique<juce::Label>();
        // capsLabel sets the caption's text, font and colour; the look test shows that it
        // uppercases the text.
        capsLabel (*caption, "Decay", 14.0f, Palette::text3);
        caption->setBounds (20, 600, 180, 20);
        addAndMakeVisible (*caption);
        labels.push_back (std::move (caption));

        combo.addItem (juce::String::fromUTF8 ("Plate \xc2\xb7 A Plate"), 1);
        combo.addItem (juce::String::fromUTF8 ("Hall \xc2\xb7 Jazz"), 2);
        combo.setSelectedId (2, juce::dontSendNotification);
        combo.setBounds (20, 640, 180, 26);
        addAndMakeVisible (combo);

        // Every control placed above lies well inside 1000 x 760, so the test's sample at (990,
        // 750) hits bare background.
        setSize (1000, 760);
    }

    // Clears the sheet's look-and-feel before lnf, a member, is destroyed.
    ~LookSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::bgOuter);
        g.setColour (Palette::panel);
        // The left 410 columns get the panel colour behind the knob columns; the rest keeps
        // bgOuter.
        g.fillRect (getLocalBounds().removeFromLeft (410));
    }

private:
    void addKnob (juce::Rectangle<int> bounds, double lo, double hi, double value, bool bipolar, juce::Colour fill,
                  bool enabled)
    {
        auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                    juce::Slider::NoTextBox);
        // Sweeps from 1.2 pi to 2.8 pi, 288 degrees wide and centred on 2 pi (twelve o'clock); the
        // look tests use the same angles.
        knob->setRotaryParameters (1.2f * kPi, 2.8f * kPi, true);
        knob->setRange (lo, hi);
        knob->setValue (value, juce::dontSendNotification);
        // The bipolar flag travels as a component property on the slider, where the look-and-feel
        // can read it at draw time.
        knob->getProperties().set (BrenmoorLnF::bipolarProperty, bipolar);
        knob->setColour (juce::Slider::rotarySliderFillColourId, fill);
        knob->setEnabled (enabled);
        knob->setBounds (bounds);
        addAndMakeVisible (*knob);
        sliders.push_back (std::move (knob));
    }

    BrenmoorLnF lnf;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<std::unique_ptr<juce::Label>> labels;
    juce::ComboBox combo;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old sheet is removed first. The stream
    // closes when the function returns, before the caller reads the file size.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (EditorLookSheet, RendersTheControlsToPng)
{
    LookSheet sheet;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());

    for (const auto scale : { 1.0f, 2.0f })
    {
        // At scale 2 the snapshot is twice the size, so sample coordinates are multiplied by the
        // scale before use.
        const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
        const auto file = dir.getChildFile (scale == 1.0f ? "look-sheet.png" : "look-sheet@2x.png");
        ASSERT_TRUE (writePng (image, file));
        EXPECT_GT (file.getSize(), 10000);

        // The toggled tab shows its fixed body colour, the background the outer colour.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (360 * scale), juce::roundToInt (514 * scale)).getARGB(),
                   0xff1d4d56u);
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (990 * scale), juce::roundToInt (750 * scale)).getARGB(),
                   Palette::bgOuter.getARGB());
    }
}
