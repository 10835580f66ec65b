#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's typefaces, compiled into the plug-in so that it looks the same on every machine:
    Inter (Regular, Semibold, Bold, Bold Italic) is the default sans-serif face and JetBrains Mono
    Bold answers for "Menlo", the reverb panel's display face.

    JUCE 7 has neither `juce::FontOptions` nor style names that select a face of an embedded
    family, so this is the one place that adapts: `Fonts::FontOptions` reads like its JUCE 8
    namesake and converts to a `juce::Font` that already carries the matching embedded typeface,
    so text drawn with it never depends on the installed fonts or on which look-and-feel is the
    process default.

        label.setFont (Fonts::FontOptions (14.0f).withStyle ("Semibold"));
        g.setFont (Fonts::FontOptions (11.0f).withStyle ("Bold").withKerningFactor (0.16f));
        g.setFont (Fonts::FontOptions ("Menlo", 15.0f, juce::Font::bold));

    Style names are matched loosely (case, spaces and hyphens ignored): "Semibold"/"SemiBold"/
    "Semi Bold" pick the Semibold face, "Bold" the Bold face, anything with "Bold" and "Italic" the
    Bold Italic face, everything else Regular. The typeface name "Menlo" (any style) picks the mono
    face. Other typeface names are left to JUCE's own lookup. */
namespace Fonts
{
    class FontOptions
    {
    public:
        FontOptions() = default;
        explicit FontOptions (float height);
        FontOptions (float height, int styleFlags);
        FontOptions (const juce::String& typefaceName, float height, int styleFlags);
        FontOptions (const juce::String& typefaceName, const juce::String& style, float height);

        [[nodiscard]] FontOptions withName (const juce::String& typefaceName) const;
        [[nodiscard]] FontOptions withStyle (const juce::String& style) const;
        [[nodiscard]] FontOptions withHeight (float height) const;
        [[nodiscard]] FontOptions withKerningFactor (float kerning) const;

        const juce::String& getName() const noexcept   { return name; }
        const juce::String& getStyle() const noexcept  { return style; }
        float getHeight() const noexcept               { return height; }
        float getKerningFactor() const noexcept        { return kerning; }

        /** The font, on its embedded face when the name and style match one. */
        juce::Font toFont() const;
        operator juce::Font() const { return toFont(); }

    private:
        juce::String name;            // empty: the default sans-serif face
        juce::String style { "Regular" };
        float height = 14.0f;
        float kerning = 0.0f;
    };

    /** The embedded face for a typeface name and style, or nullptr when the name is not one of
        ours (an empty name, JUCE's default sans-serif placeholder and "Inter" mean Inter). */
    juce::Typeface::Ptr typefaceFor (const juce::String& typefaceName, const juce::String& style);

    /** The embedded face for a font's name and style, or nullptr; what the look-and-feel's
        getTypefaceForFont serves. */
    juce::Typeface::Ptr typefaceFor (const juce::Font& font);

    /** The same font (height, kerning, horizontal scale, underline) on its embedded face when one
        matches; otherwise the font unchanged. For fonts that JUCE builds itself (a label's default
        font, the text-button font). */
    juce::Font embedded (const juce::Font& font);

    /** Draws a label's background and, unless it is being edited, its text on the embedded face of
        its font: what every look-and-feel of the editor draws a label with. */
    void drawLabel (juce::Graphics&, juce::Label&);
} // namespace Fonts
