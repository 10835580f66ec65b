/*
 * Draws the mixer page's hardware look with literal colours: a faceplate image, screws, wells,
 * screens, an LED ladder and a lamp button. Most routines draw straight into the caller's
 * Graphics. drawWell returns its content area, and makeFaceplate returns an image for the caller
 * to keep. The ladder's geometry lives in Ladder, shared by drawLedMeter, which paints every
 * segment each call, and by LedMeterLayers. LedMeterLayers keeps three whole-ladder renderings in
 * PaintLayers (all dark, all lit, all held) and composes a frame from them under clips. Texts use
 * the embedded bold face through Fonts::FontOptions.
 */
#include "Hw.h"

#include "Fonts.h"

namespace Hw
{
namespace
{
    // Alpha is a byte, 0 transparent to 255 opaque.
    juce::Colour whiteAt (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
    juce::Colour blackAt (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }

    // The kit's texts are all bold, some with extra letter spacing.
    juce::Font boldFont (float height, float kerning)
    {
        // The FontOptions converts to a juce::Font on return through its conversion operator.
        return Fonts::FontOptions (height).withStyle ("Bold").withKerningFactor (kerning);
    }

    // Width of the laid-out glyphs with whitespace included (the true argument), so trailing
    // spaces widen the result.
    float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    // Both gradient points share x, so the gradient runs purely top to bottom across r.
    void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                               float corner)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
    }
} // namespace

//==============================================================================
juce::Image makeFaceplate (int w, int h, juce::Colour base)
{
    // Rendered at twice the size so it stays sharp when stretched on high-density screens; the
    // jmax keeps a zero or negative size a valid image, e.g. w 300, h 0 gives 600 x 1.
    const int W = juce::jmax (1, 2 * w);
    const int H = juce::jmax (1, 2 * h);
    const auto Wf = (float) W, Hf = (float) H;
    constexpr float corner = 24.0f;

    juce::Image image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (image);

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, Wf, Hf, corner);
    // The image starts fully transparent, so clipping to the rounded outline leaves the corners
    // see-through for every later fill.
    g.reduceClipRegion (outline);

    g.setGradientFill (juce::ColourGradient (base.brighter (0.06f), 0.0f, 0.0f, base.darker (0.45f), 0.0f, Hf, false));
    g.fillRect (0.0f, 0.0f, Wf, Hf);

    // Brushing: one streak per row from a fixed seed, so equal sizes give equal plates.
    juce::Random random (633);
    // Each row draws a streak that starts within the first 15% of the width and ends within the
    // last 15%. Random values are drawn in a fixed order, so adding or reordering calls changes
    // every plate.
    for (int y = 0; y < H; ++y)
    {
        const bool light = random.nextBool();
        const float alpha = random.nextFloat() * (light ? 0.03f : 0.045f);
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        const float x0 = random.nextFloat() * Wf * 0.15f;
        const float x1 = Wf - random.nextFloat() * Wf * 0.15f;
        g.fillRect (juce::Rectangle<float> (x0, (float) y, x1 - x0, 1.0f));
    }

    // A faint sheen over the top 35% of the plate.
    g.setGradientFill (juce::ColourGradient (whiteAt (0x0b), 0.0f, 0.0f, whiteAt (0), 0.0f, 0.35f * Hf, false));
    g.fillAll();

    // Radial, transparent at the centre and darkest at the top-left corner, which sets the radius,
    // so the edges darken.
    g.setGradientFill (juce::ColourGradient (blackAt (0), Wf * 0.5f, Hf * 0.5f, blackAt (0x59), 0.0f, 0.0f, true));
    g.fillAll();

    g.setColour (whiteAt (0x1a));
    // A light inner edge one pixel inside the dark outer edge; at twice the size each 2-pixel line
    // is one unit.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (Wf - 4.0f, 0.0f), juce::jmax (Hf - 4.0f, 0.0f), corner, 2.0f);
    g.setColour (blackAt (0xbf));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (Wf - 2.0f, 0.0f), juce::jmax (Hf - 2.0f, 0.0f), corner, 2.0f);

    return image;
}

//==============================================================================
void drawScrew (juce::Graphics& g, juce::Point<float> c, float rotation, float r)
{
    // The shadow is slightly larger than the head and shifted 0.6 down, so it shows mainly below.
    const float shadowRadius = r + 1.2f;
    g.setColour (blackAt (0x99));
    g.fillEllipse (c.x - shadowRadius, c.y + 0.6f - shadowRadius, 2.0f * shadowRadius, 2.0f * shadowRadius);

    const auto head = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c);
    // A radial gradient centred up and left of the middle lights the head from that side.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa3a7ad), c.x - 0.5f * r, c.y - 0.6f * r,
                                             juce::Colour (0xff2b2e33), c.x + r, c.y + r, true));
    g.fillEllipse (head);

    juce::Path slot;
    // The slot is built around the origin so that the rotation turns it about its own centre
    // before the translation moves it to c.
    slot.addRoundedRectangle (-0.78f * r, -0.13f * r, 1.56f * r, 0.26f * r, 0.1f * r);
    g.setColour (juce::Colour (0xff111316));
    g.fillPath (slot, juce::AffineTransform::rotation (rotation).translated (c));

    g.setColour (blackAt (0xb2));
    g.drawEllipse (head, 0.8f);
}

//==============================================================================
juce::Rectangle<int> drawWell (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                               juce::Colour accent)
{
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto body = area.toFloat();
    constexpr float corner = 9.0f;

    fillVerticalGradient (g, body, juce::Colour (0xff0b0d10), juce::Colour (0xff111419), corner);

    {
        // The save state keeps the top inner shadow's clip from reaching the drawing that follows.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (body, corner);
        g.reduceClipRegion (clip);
        // A dark band fading over the top 10 units makes the well look sunk.
        g.setGradientFill (juce::ColourGradient (blackAt (0xa6), 0.0f, y, blackAt (0), 0.0f, y + 10.0f, false));
        g.fillRect (x, y, w, 10.0f);
    }

    g.setColour (blackAt (0xcc));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    // Same as w > 18: narrow wells get no bottom highlight, since its ends would cross.
    if (x + w - 9.0f > x + 9.0f)
    {
        g.setColour (whiteAt (0x12));
        g.drawHorizontalLine (area.getBottom(), x + 9.0f, x + w - 9.0f);
    }

    g.setColour (accent);
    // The accent bar sits left of the title, which starts 7 units after it at x + 24.
    g.fillRoundedRectangle (x + 14.0f, y + 12.0f, 3.0f, 10.0f, 1.5f);

    // Engraved title: a dark copy one unit below the light text.
    const auto font = boldFont (11.0f, 0.16f);
    const auto caps = title.toUpperCase();
    // For w 200 the title box is 162 wide; for any w up to 38 it is 0, so the title is clipped
    // away.
    const float boxWidth = juce::jmax (w - 28.0f, 10.0f) - 10.0f;
    g.setFont (font);
    g.setColour (blackAt (0xcc));
    g.drawText (caps, juce::Rectangle<float> (x + 24.0f, y + 5.0f, boxWidth, 26.0f), juce::Justification::centredLeft,
                false);
    g.setColour (juce::Colour (0xffc3c8ce));
    g.drawText (caps, juce::Rectangle<float> (x + 24.0f, y + 4.0f, boxWidth, 26.0f), juce::Justification::centredLeft,
                false);

    // The rule starts 8 units after the title text and ends 14 before the right edge; for w 300
    // with 80 units of text it runs from x + 112 to x + 286, and a long title removes it.
    const float ruleLeft = x + 32.0f + textWidth (font, caps);
    const float ruleRight = x + 14.0f + juce::jmax (w - 28.0f, 0.0f);
    if (ruleRight > ruleLeft)
    {
        g.setColour (whiteAt (0x0f));
        // y + 17 is the vertical centre of the title box (y + 4 to y + 30).
        g.drawHorizontalLine (area.getY() + 17, ruleLeft, ruleRight);
    }

    // Content begins below the 42-unit header, with 12-unit side margins and 10 at the bottom.
    return { area.getX() + 12, area.getY() + 42, juce::jmax (area.getWidth() - 24, 0),
             juce::jmax (area.getHeight() - 52, 0) };
}

//==============================================================================
void drawScreen (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    // A faint outline one unit outside and half a unit lower reads as a lit lip below the glass.
    g.setColour (whiteAt (0x0f));
    g.drawRoundedRectangle (r.expanded (1.0f).translated (0.0f, 0.5f), radius + 1.0f, 1.0f);

    fillVerticalGradient (g, r, juce::Colour (0xff05070a), juce::Colour (0xff0a0e12), radius);

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (r, radius, 1.0f);
}

//==============================================================================
int ledSegmentCount (float height)
{
    // One segment per 6 units inside a 3-unit border, clamped: height 126 gives 20, 30 gives 10 (4
    // raised), 400 gives 40 (65 cut).
    const float innerHeight = juce::jmax (height - 6.0f, 0.0f);
    return juce::jlimit (10, 40, (int) (innerHeight / 6.0f));
}

// Four bands by segment centre: 0 dB and up, -6 to 0, -18 to -6, and below -18; a centre at -3 dB
// takes the second.
juce::Colour ledSegmentColour (float centreDb)
{
    if (centreDb >= 0.0f)
        return juce::Colour (0xffff4d4d);
    if (centreDb >= -6.0f)
        return juce::Colour (0xffff9a3c);
    if (centreDb >= -18.0f)
        return juce::Colour (0xfff2cf4b);
    return juce::Colour (0xff3fd27e);
}

namespace
{
    // Held draws at full colour like lit but without the glow.
    enum class Led
    {
        dark,
        lit,
        held
    };

    /** The geometry of an LED ladder in r. */
    struct Ladder
    {
        // Example: a 126-unit screen from -60 to 0 dB gives innerHeight 120, n 20, pitch 6, gap
        // 0.84 and 4.32-unit segments; each spans 3 dB, the first centred at -58.5, halfSegmentDb
        // 1.5.
        Ladder (juce::Rectangle<float> r, float bottom, float top)
            : innerX (r.getX() + 3.0f),
              innerWidth (juce::jmax (r.getWidth() - 6.0f, 0.0f)),
              innerHeight (juce::jmax (r.getHeight() - 6.0f, 0.0f)),
              innerBottom (r.getY() + 3.0f + innerHeight),
              n (ledSegmentCount (r.getHeight())),
              pitch (innerHeight / (float) n),
              gap (juce::jmax (0.14f * pitch, 0.6f)),
              bottomDb (bottom),
              spanDb (top - bottom),
              halfSegmentDb (0.5f * spanDb / (float) n)
        {
        }

        // Segment 0 is the bottom one, and centres rise with the index.
        float centreDb (int i) const { return bottomDb + ((float) i + 0.5f) * spanDb / (float) n; }
        float cellTop (int i) const { return innerBottom - (float) (i + 1) * pitch; }
        // A hold at or below bottomDb shows nothing; a hold exactly midway between two centres
        // lies within half a segment of both and marks both.
        bool isHold (int i, float holdDb) const
        {
            return holdDb > bottomDb && std::abs (holdDb - centreDb (i)) <= halfSegmentDb;
        }

        float innerX, innerWidth, innerHeight, innerBottom;
        int n;
        float pitch, gap, bottomDb, spanDb, halfSegmentDb;
    };

    // stateOf maps a segment index to its Led state; the same routine draws the live meter and the
    // fixed one-state renderings.
    template <typename StateOf>
    void drawLadder (juce::Graphics& g, juce::Rectangle<float> r, const Ladder& ladder, StateOf stateOf)
    {
        drawScreen (g, r, 3.0f);

        for (int i = 0; i < ladder.n; ++i)
        {
            const auto segment = juce::Rectangle<float> (ladder.innerX, ladder.cellTop (i) + ladder.gap, ladder.innerWidth,
                                                         juce::jmax (ladder.pitch - 2.0f * ladder.gap, 0.0f));
            const auto colour = ledSegmentColour (ladder.centreDb (i));
            const auto state = stateOf (i);

            // Dark segments are the same colour dimmed and desaturated, so the band colours stay
            // readable when off.
            g.setColour (state != Led::dark ? colour
                                            : colour.withMultipliedBrightness (0.16f).withMultipliedSaturation (0.7f));
            g.fillRoundedRectangle (segment, 1.0f);

            if (state == Led::lit)
            {
                g.setColour (colour.withAlpha ((juce::uint8) 0x40));
                // The glow reaches one unit past each side and 0.8 above and below, staying inside
                // the segment's cell.
                g.fillRoundedRectangle (segment.expanded (1.0f, 0.8f), 1.5f);
            }
        }

        // A gloss over the top 45% of the screen, drawn last so it covers the segments.
        g.setGradientFill (juce::ColourGradient (whiteAt (0x0d), 0.0f, r.getY(), whiteAt (0), 0.0f,
                                                 r.getY() + 0.45f * r.getHeight(), false));
        g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                juce::jmax (r.getHeight() - 2.0f, 0.0f), 3.0f);
    }
} // namespace

// A segment is lit when the level reaches its centre, so the lit ones form a run from the bottom;
// an unlit one may be held.
void drawLedMeter (juce::Graphics& g, juce::Rectangle<float> r, float levelDb, float holdDb, float bottomDb,
                   float topDb)
{
    const Ladder ladder (r, bottomDb, topDb);
    drawLadder (g, r, ladder, [&] (int i)
    {
        if (levelDb >= ladder.centreDb (i))
            return Led::lit;
        return ladder.isHold (i, holdDb) ? Led::held : Led::dark;
    });
}

//==============================================================================
void LedMeterLayers::reset() noexcept
{
    // Drops the cached renderings, so the next draw renders all three again.
    dark.reset();
    lit.reset();
    held.reset();
}

void LedMeterLayers::draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> r, float levelDb,
                           float holdDb, float bottomDb, float topDb)
{
    // An empty rectangle draws nothing.
    if (r.isEmpty())
        return;

    const Ladder ladder (r, bottomDb, topDb);
    // The screen's outline reaches a unit and a half outside r.
    const auto area = r.getSmallestIntegerContainer().expanded (2);
    // The key holds only the rectangle and the scale, never levelDb or holdDb, so level changes
    // reuse the same renderings.
    const auto key = PaintLayer::keyOf ({ r.getX(), r.getY(), r.getWidth(), r.getHeight(), bottomDb, topDb });
    // Captures cache and g by reference; each returned thunk is called at once, while those
    // references are still valid.
    const auto layer = [&] (PaintLayer& cache, Led state)
    {
        return [&cache, &g, &owner, area, key, r, ladder, state]
        {
            cache.draw (g, owner, area, key,
                        [r, ladder, state] (juce::Graphics& lg) { drawLadder (lg, r, ladder, [state] (int) { return state; }); });
        };
    };

    // The all-dark ladder is the base layer, including the screen and gloss; lit and held cells
    // are then copied over it.
    layer (dark, Led::dark)();

    // The lit segments are the lowest ones, up to the level.
    int litCount = 0;
    while (litCount < ladder.n && levelDb >= ladder.centreDb (litCount))
        ++litCount;

    // Cells from..to-1 inside the screen's opaque body, where one rendering may simply replace the
    // other; the glow of a lit segment reaches a unit to each side and no further than its cell.
    const auto cells = [&] (int from, int to)
    {
        // cellTop (from - 1) is the bottom of cell from, and cellTop (-1) is innerBottom, so cells
        // (0, 3) spans innerBottom - 3 * pitch to innerBottom.
        const float top = ladder.cellTop (to - 1);
        const float bottom = ladder.cellTop (from - 1);
        juce::Path clip;
        // Inset one unit from r so the clip stays off the screen's outline.
        clip.addRectangle (r.getX() + 1.0f, top, juce::jmax (r.getWidth() - 2.0f, 0.0f), bottom - top);
        return clip;
    };

    if (litCount > 0)
    {
        // The save state removes this clip before the held cells are drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cells (0, litCount));
        layer (lit, Led::lit)();
    }

    // Held cells are looked for only above the lit run, since lit wins over held as in
    // drawLedMeter.
    for (int i = litCount; i < ladder.n; ++i)
        if (ladder.isHold (i, holdDb))
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cells (i, i + 1));
            layer (held, Led::held)();
        }
}

//==============================================================================
const MicSpec& micSpec (int mic)
{
    // Four nameplates; jlimit clamps the index, so -1 gives the first and 7 the last.
    static const MicSpec specs[] = {
        { "COLES 4038", "RIBBON", "FIGURE-8" },
        { "NEUMANN SM2", "STEREO TUBE CONDENSER", "XY PAIR" },
        { "SONY C-37A", "TUBE CONDENSER", "ORTF PAIR" },
        { "ALTEC 633", "DYNAMIC", "OMNI" },
    };
    return specs[juce::jlimit (0, 3, mic)];
}

//==============================================================================
LedButton::LedButton (const juce::String& buttonText, juce::Colour lamp) : juce::TextButton (buttonText), lampColour (lamp)
{
    // Each click flips the toggle state, which paintButton reads to light the lamp.
    setClickingTogglesState (true);
}

LedButton::~LedButton() = default;

void LedButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();

    // A dark surround inset 1.5 units frames the button body.
    g.setColour (juce::Colour (0xff040506));
    g.fillRoundedRectangle (b.reduced (1.5f), 5.5f);

    // The body sinks by one unit while pressed.
    const float top = shouldDrawButtonAsDown ? 4.5f : 3.5f;
    // The body is inset 3.5 units on each side.
    const auto body = juce::Rectangle<float> (3.5f, top, juce::jmax (b.getWidth() - 7.0f, 0.0f),
                                              juce::jmax (b.getHeight() - 7.0f, 0.0f));
    fillVerticalGradient (g, body, juce::Colour (shouldDrawButtonAsDown ? 0xff22252a : 0xff30343b),
                          juce::Colour (0xff17191d), 4.0f);

    // The top highlight is drawn only when the body is wide enough, and brighter while hovered.
    if (body.getRight() - 4.0f > 7.5f)
    {
        g.setColour (whiteAt (shouldDrawButtonAsHighlighted ? 0x29 : 0x1a));
        g.drawHorizontalLine ((int) top + 1, 7.5f, body.getRight() - 4.0f);
    }

    g.setColour (blackAt (0xbf));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    // Lamp diameter is 30% of the body height, clamped to 5..9: a 24-unit body gives 7.2 and a
    // 40-unit one 9.
    const float d = juce::jmax (5.0f, juce::jmin (9.0f, 0.3f * body.getHeight()));
    const auto lamp = juce::Rectangle<float> (13.5f, body.getCentreY() - 0.5f * d, d, d);

    if (on)
    {
        const auto centre = lamp.getCentre();
        // The glow fades to clear at 1.3 d from the centre, which is exactly the radius of the
        // lamp expanded by 0.8 d, so it ends at the filled ellipse's edge.
        g.setGradientFill (juce::ColourGradient (lampColour.withAlpha ((juce::uint8) 0x73), centre.x, centre.y,
                                                 lampColour.withAlpha ((juce::uint8) 0), centre.x + 1.3f * d, centre.y,
                                                 true));
        g.fillEllipse (lamp.expanded (0.8f * d));
        g.setColour (lampColour);
    }
    else
    {
        g.setColour (lampColour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
    }
    g.fillEllipse (lamp);

    g.setColour (whiteAt (on ? 0xa6 : 0x1a));
    // A specular dot set up and left of the centre, strong when on and faint when off.
    g.fillEllipse (lamp.reduced (0.32f * d).translated (-0.12f * d, -0.12f * d));

    g.setColour (blackAt (0xd9));
    g.drawEllipse (lamp, 0.8f);

    g.setFont (boldFont (11.5f, 0.06f));
    g.setColour (juce::Colour (on ? 0xffe9edf2 : 0xff9aa0a8));
    // Text starts 6 units right of the lamp and ends 9.5 units before the right edge.
    const auto textArea = juce::Rectangle<float> (19.5f + d, body.getY(), juce::jmax (b.getWidth() - 29.0f - d, 0.0f),
                                                  body.getHeight());
    g.drawText (getButtonText(), textArea.toNearestInt(), juce::Justification::centredLeft, false);
}
} // namespace Hw
