// The editor's background is rendered once per window size and copied on every paint: it must look
// exactly like the radial gradient painted directly, at every size the host gives the window, also
// after the window went back to a size it had before.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/PrefsTab.h"
#include "editor/SnapshotsTab.h"
#include "editor/home/HomeTab.h"
#include "editor/mixer/MixerTab.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** The background as the frame defines it, painted straight into an image of the window's size. */
juce::Image gradientPaintedDirectly (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (Palette::bgOuter);
    g.addTransform (juce::AffineTransform::scale ((float) width / 1280.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff14181f), 640.0f, 258.0f, Palette::bgOuter, 0.0f, 860.0f, true));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1280.0f, 860.0f));
    return image;
}
} // namespace

TEST (EditorBackground, CopiedBackgroundMatchesTheGradientAtEverySize)
{
    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    for (juce::Component* page : { (juce::Component*) editor->homeTab.get(), (juce::Component*) editor->mixerTab.get(),
                                   (juce::Component*) editor->snapshotsTab.get(), (juce::Component*) editor->prefsTab.get() })
        page->setVisible (false); // the background is what is compared

    // Back to the first size at the end: a background kept from another size would show there.
    for (const float scale : { 1.0f, 0.75f, 1.5f, 1.0f })
    {
        SCOPED_TRACE (scale);
        editor->setSize (juce::roundToInt (1280.0f * scale), juce::roundToInt (860.0f * scale));
        const auto shown = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto expected = gradientPaintedDirectly (editor->getWidth(), editor->getHeight());

        // Below the header, away from the window's resize corner.
        const int top = juce::roundToInt (64.0f * scale), corner = juce::roundToInt (24.0f * scale);
        int differing = 0;
        juce::String first;
        for (int y = top; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                if (x >= shown.getWidth() - corner && y >= shown.getHeight() - corner)
                    continue;
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                const bool same = std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
                                  && std::abs (a.getBlue() - b.getBlue()) <= 1;
                if (! same && differing++ == 0)
                    first = juce::String (x) + ", " + juce::String (y) + ": " + a.toDisplayString (false) + " instead of "
                            + b.toDisplayString (false);
            }
        EXPECT_EQ (differing, 0) << "first at " << first;
    }

    processor.editorBeingDeleted (editor.get());
}
