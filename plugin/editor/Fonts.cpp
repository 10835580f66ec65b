/*
 * Maps a typeface name and style onto one of five typefaces decoded from embedded binary data, and
 * builds fonts on them. A lazily created singleton holds the decoded faces. typefaceFor squeezes
 * the name and sends it to a sans face picked by loose tests on the style, or to the mono face.
 * embedded, FontOptions::toFont and drawLabel all go through typefaceFor and fall back to JUCE's
 * own lookup when it returns nullptr.
 */
#include "Fonts.h"

#include <BinaryData.h>

#include <array>

namespace Fonts
{
namespace
{
    // The enumerators index the faces array by value, so kNumFaces must equal their count.
    enum class Face
    {
        regular,
        semibold,
        bold,
        boldItalic,
        mono
    };

    constexpr int kNumFaces = 5;

    /** The embedded typefaces, decoded on first use and released with JUCE's other singletons at
        shutdown (so the leak detector sees them go before it reports). */
    class EmbeddedFaces : private juce::DeletedAtShutdown
    {
    public:
        // Decodes every face on the first getInstance; a face that fails to load leaves its slot
        // null, so get returns nullptr for it and callers treat that as no embedded match.
        EmbeddedFaces()
        {
            load (Face::regular, BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize);
            load (Face::semibold, BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize);
            load (Face::bold, BinaryData::InterBold_otf, BinaryData::InterBold_otfSize);
            load (Face::boldItalic, BinaryData::InterBoldItalic_otf, BinaryData::InterBoldItalic_otfSize);
            load (Face::mono, BinaryData::JetBrainsMonoBold_ttf, BinaryData::JetBrainsMonoBold_ttfSize);
        }

        // Clears the singleton pointer so a later getInstance builds a new instance instead of
        // returning the deleted one.
        ~EmbeddedFaces() override { clearSingletonInstance(); }

        juce::Typeface::Ptr get (Face face) const { return faces[(size_t) face]; }

        JUCE_DECLARE_SINGLETON (EmbeddedFaces, false)

    private:
        void load (Face face, const char* data, int size)
        {
            // A face FreeType cannot read comes back without a name; leave it out so that JUCE's
            // own lookup answers instead of a typeface without glyphs.
            auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

            if (typeface != nullptr && typeface->getName().isNotEmpty())
                faces[(size_t) face] = typeface;
        }

        std::array<juce::Typeface::Ptr, kNumFaces> faces;

        JUCE_DECLARE_NON_COPYABLE (EmbeddedFaces)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedFaces)

    juce::String squeezed (const juce::String& s)
    {
        // Lower-cases and strips spaces, hyphens and underscores, so "Semi Bold", "semi-bold" and
        // "SemiBold" all become "semibold".
        return s.toLowerCase().removeCharacters (" -_");
    }

    bool isSansName (const juce::String& typefaceName)
    {
        return typefaceName.isEmpty()
            || typefaceName == juce::Font::getDefaultSansSerifFontName()
            || squeezed (typefaceName) == "inter";
    }

    // The order of the tests matters because "semibold" also contains "bold". "SemiBold" fails the
    // first test (no italic) and stops at the second. "Demi Bold Italic" stops at the first and
    // gets the bold italic face. A plain "Italic" falls through to regular, since no regular
    // italic face is loaded.
    Face sansFaceForStyle (const juce::String& style)
    {
        const auto s = squeezed (style);

        if (s.contains ("bold") && (s.contains ("italic") || s.contains ("oblique")))
            return Face::boldItalic;

        if (s.contains ("semi") || s.contains ("demi"))
            return Face::semibold;

        if (s.contains ("bold"))
            return Face::bold;

        return Face::regular;
    }

    // Turns JUCE style flags into a style name for the sans matcher; italic alone gives "Italic",
    // which sansFaceForStyle maps to the regular face.
    juce::String styleNameForFlags (int styleFlags)
    {
        const bool bold = (styleFlags & juce::Font::bold) != 0;
        const bool italic = (styleFlags & juce::Font::italic) != 0;

        if (bold && italic)
            return "Bold Italic";

        if (bold)
            return "Bold";

        return italic ? "Italic" : "Regular";
    }
} // namespace

//==============================================================================
juce::Typeface::Ptr typefaceFor (const juce::String& typefaceName, const juce::String& style)
{
    if (isSansName (typefaceName))
        return EmbeddedFaces::getInstance()->get (sansFaceForStyle (style));

    // Any style of this name gets the single mono face.
    if (squeezed (typefaceName) == "menlo")
        return EmbeddedFaces::getInstance()->get (Face::mono);

    // nullptr tells the caller to fall back to JUCE's own font lookup.
    return nullptr;
}

juce::Typeface::Ptr typefaceFor (const juce::Font& font)
{
    return typefaceFor (font.getTypefaceName(), font.getTypefaceStyle());
}

juce::Font embedded (const juce::Font& font)
{
    auto face = typefaceFor (font);

    if (face == nullptr)
        return font;

    // Only these four properties carry over; the boldness or italics come from the chosen face,
    // not from flags.
    juce::Font result (face);
    result.setHeight (font.getHeight());
    result.setHorizontalScale (font.getHorizontalScale());
    result.setExtraKerningFactor (font.getExtraKerningFactor());
    result.setUnderline (font.isUnderlined());
    return result;
}

//==============================================================================
FontOptions::FontOptions (float h) : height (h) {}

FontOptions::FontOptions (float h, int styleFlags)
    : style (styleNameForFlags (styleFlags)), height (h)
{
}

FontOptions::FontOptions (const juce::String& typefaceName, float h, int styleFlags)
    : name (typefaceName), style (styleNameForFlags (styleFlags)), height (h)
{
}

FontOptions::FontOptions (const juce::String& typefaceName, const juce::String& styleName, float h)
    : name (typefaceName), style (styleName), height (h)
{
}

FontOptions FontOptions::withName (const juce::String& typefaceName) const
{
    auto copy = *this;
    copy.name = typefaceName;
    return copy;
}

FontOptions FontOptions::withStyle (const juce::String& styleName) const
{
    auto copy = *this;
    copy.style = styleName;
    return copy;
}

FontOptions FontOptions::withHeight (float h) const
{
    auto copy = *this;
    copy.height = h;
    return copy;
}

FontOptions FontOptions::withKerningFactor (float k) const
{
    auto copy = *this;
    copy.kerning = k;
    return copy;
}

juce::Font FontOptions::toFont() const
{
    // The embedded path sets height and kerning; the fallback below asks JUCE for the name and
    // style instead.
    if (auto face = typefaceFor (name, style))
    {
        juce::Font font (face);
        font.setHeight (height);
        font.setExtraKerningFactor (kerning);
        return font;
    }

    juce::Font font (name, style, height);
    font.setExtraKerningFactor (kerning);
    return font;
}
} // namespace Fonts

// Paints the background even while editing, so the editor sits on the label's colour.
void Fonts::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While editing, the label's text editor shows the text, so drawing it here too would double
    // it.
    if (label.isBeingEdited())
        return;

    const auto font = embedded (label.getFont());
    // Lines that fit, at least one: a 40-unit label with a 14-unit font gives 2 (2.86 truncated),
    // a 10-unit label gives 0, raised to 1.
    const auto maxLines = std::max (1, (int) ((float) label.getHeight() / font.getHeight()));

    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawFittedText (label.getText(), juce::Rectangle<int> (0, 0, label.getWidth(), label.getHeight()),
                      label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
}
