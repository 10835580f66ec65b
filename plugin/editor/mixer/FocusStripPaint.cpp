// The focus strip's faceplate: everything that is not a child component, drawn in the strip's
// design units over the pre-rendered brushed plate, tinted with the shown microphone's hue.

#include "FocusStrip.h"

#include <cmath>

using FocusStrip = TolvaneEditor::FocusStrip;

namespace
{
// Used both as the segment count and as the divisor for segment pitch, so each segment stands for
// exactly 1 dB of reduction.
constexpr int kLadderSegments = 18; // the gain-reduction ladder shows 0..18 dB in 1 dB steps
// A gain of +9 dB therefore sits halfway between the centre line and the top of the plot; anything
// beyond ±18 dB is clamped to the edge.
constexpr float kEqRangeDb = 18.0f;  // the equaliser screen spans +-18 dB over its half height
// The LED meter's scale, handed to the meter layers on every paint; levels outside it are left to
// those layers.
constexpr float kMeterBottomDb = -54.0f, kMeterTopDb = 6.0f;

const juce::Colour kScaleText { 0xff6c737cu };

juce::Colour whiteAt (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
juce::Colour blackAt (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }

// Bold text at a given height and kerning, shared by every label on the faceplate.
juce::Font boldFont (float height, float kerning = 0.0f)
{
    return Fonts::FontOptions (height).withStyle ("Bold").withKerningFactor (kerning);
}

/** Glass sheen over a screen: white fading out over its top 45 %. */
void drawSheen (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // Both gradient points share x = 0, so the gradient is vertical: it starts at alpha 0x0d at
    // the top and reaches zero at 45 % of the height.
    g.setGradientFill (juce::ColourGradient (whiteAt (0x0d), 0.0f, r.getY(), whiteAt (0), 0.0f,
                                             r.getY() + 0.45f * r.getHeight(), false));
    // Filled one unit inside the screen so the sheen never covers the screen's outline.
    g.fillRoundedRectangle (r.reduced (1.0f), corner);
}

/** A screen's plotting area: 8 units in from each edge. */
juce::Rectangle<float> screenInner (juce::Rectangle<float> s)
{
    // A screen narrower or shorter than 16 units gets an empty plot rather than a negative size; a
    // 100 by 60 screen gives an 84 by 44 plot.
    return { s.getX() + 8.0f, s.getY() + 8.0f, juce::jmax (s.getWidth() - 16.0f, 0.0f),
             juce::jmax (s.getHeight() - 16.0f, 0.0f) };
}

/** A one-unit horizontal rule on the rounded row y. */
void drawRule (juce::Graphics& g, float y, float left, float right, juce::Colour colour)
{
    g.setColour (colour);
    // Rounding y puts the one-unit rule on a whole row, so at scale 1 it covers one pixel row
    // instead of blurring across two.
    g.fillRect (juce::Rectangle<float> (left, (float) juce::roundToInt (y), right - left, 1.0f));
}

/** A nameplate lamp: an 8-unit LED with a glow when on, and its label to the right. */
void drawLamp (juce::Graphics& g, juce::Rectangle<float> cell, const char* label, bool on, juce::Colour colour)
{
    // The LED centre sits 6 units in from the cell's left edge; the label starts 16 units in, past
    // the lamp and its glow.
    const auto centre = juce::Point<float> (cell.getX() + 6.0f, cell.getCentreY());
    const auto lamp = juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre);

    if (on)
    {
        // The 18-unit glow is filled first, so the lamp and its outline are drawn over it.
        g.setColour (colour.withAlpha ((juce::uint8) 0x59));
        g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre));
        g.setColour (colour);
    }
    else
    {
        // An unlit lamp keeps its hue at 22 % brightness, so SIG and PEAK stay distinguishable
        // while off.
        g.setColour (colour.withMultipliedBrightness (0.22f));
    }
    g.fillEllipse (lamp);

    g.setColour (blackAt (0xcc));
    // The dark rim is drawn in both states.
    g.drawEllipse (lamp, 0.8f);

    g.setFont (boldFont (9.5f, 0.14f));
    g.setColour (juce::Colour (0xff9aa0a8u));
    g.drawText (label,
                juce::Rectangle<float> (cell.getX() + 16.0f, cell.getY(), juce::jmax (cell.getWidth() - 16.0f, 0.0f),
                                        cell.getHeight()),
                juce::Justification::centredLeft, true);
}

/** Magnitude in dB of one filter at f, in double precision as the framework evaluates it. */
double magnitudeOf (const juce::dsp::IIR::Coefficients<float>& filter, double f, double sampleRate)
{
    return filter.getMagnitudeForFrequency (f, sampleRate);
}
} // namespace

//==============================================================================
void FocusStrip::paint (juce::Graphics& g)
{
    // Used by every layer painted below; micIndex goes into each layer key, so a hue change always
    // invalidates them.
    const auto hue = TolvaneEditor::channelHue (micIndex);

    // Must run before the static layer is drawn: it may bump nameplateGeneration, which is part of
    // the key, and a stale key would keep showing the old texts.
    refreshNameplateTexts();
    staticLayer.draw (g, *this, PaintLayer::keyOf ({ (double) micIndex, (double) nameplateGeneration }),
                      [this, hue] (juce::Graphics& layer) { paintStaticParts (layer, hue); });

    // Drawn straight onto the graphics context on every paint, not cached, because the lamps
    // follow the meter values each timer tick.
    paintNameplateLamps (g);

    // A screen's outline reaches a unit and a half outside its area.
    if (! eqScreenArea.isEmpty())
    {
        // Rebuilt before the layer is drawn so that the generation bump lands in this paint's key
        // and the new curve is shown at once.
        if (curveDirty)
            rebuildEqCurve();
        eqLayer.draw (g, *this, eqScreenArea.expanded (2),
                      PaintLayer::keyOf ({ (double) micIndex, (double) eqCurveGeneration }),
                      [this, hue] (juce::Graphics& layer) { paintEqScreen (layer, hue); });
    }

    if (! satScreenArea.isEmpty())
    {
        // Drive and mix go into the key, so moving either knob redraws the saturation screen and
        // nothing else does.
        const float drive = valueOf (rawValues[kDriveKnob]);
        const float mix = valueOf (rawValues[kMixKnob]);
        satLayer.draw (g, *this, satScreenArea.expanded (2), PaintLayer::keyOf ({ (double) micIndex, drive, mix }),
                       [this, hue] (juce::Graphics& layer) { paintSaturationScreen (layer, hue); });
    }

    if (! grMeterArea.isEmpty())
    {
        // micIndex is -1 until rebindToMic runs; the clamp keeps the index into mics inside 0..3.
        const auto& channel = processorRef.mics[(size_t) juce::jlimit (0, 3, micIndex)];
        const int lit = gainReductionSegmentsLit (channel.gainReductionDb.load (std::memory_order_relaxed));
        if (lit > 0)
        {
            // The lit ladder over the dark one, inside the screen's opaque body and down to the
            // lowest lit segment's cell.
            const auto bar = gainReductionBar();
            // The ladder's cells sit 3 units in from the bar's top and bottom; a 186-unit bar
            // gives (186 - 6) / 18 = 10 units per segment.
            const float pitch = juce::jmax (bar.getHeight() - 6.0f, 0.0f) / (float) kLadderSegments;
            const auto area = bar.getSmallestIntegerContainer().expanded (2);
            juce::Path cells;
            // The clip runs from the first cell down lit × pitch units: with 4 segments lit and a
            // pitch of 10 it covers the top 40 units.
            cells.addRectangle (bar.getX() + 1.0f, bar.getY() + 3.0f, juce::jmax (bar.getWidth() - 2.0f, 0.0f),
                                (float) lit * pitch);
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cells);
            // The layer always holds the fully lit ladder under a constant key, so its content
            // never depends on the reduction; only the clip decides how much of it shows over the
            // dark ladder.
            grLitLayer.draw (g, *this, area, 0,
                             [this] (juce::Graphics& layer) { paintGainReductionLadder (layer, kLadderSegments); });
        }
    }

    if (! meterArea.isEmpty())
        meterLayers.draw (g, *this, meterArea.toFloat(), meterLevelDb, meterHoldDb, kMeterBottomDb, kMeterTopDb);
}

void FocusStrip::paintStaticParts (juce::Graphics& g, juce::Colour hue)
{
    // The strip's size in design units, used to place the stripe and the corner screws.
    const auto W = (float) getWidth(), H = (float) getHeight();

    // The brushed plate goes down first; everything else in the static layer is drawn over it.
    paintFaceplate (g);

    // A horizontal hue stripe along the top edge, strong at the left and fading to nothing towards
    // the right.
    g.setGradientFill (juce::ColourGradient (hue.withAlpha ((juce::uint8) 0xe6), 12.0f, 0.0f,
                                             hue.withAlpha ((juce::uint8) 0), W - 12.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (14.0f, 1.0f, W - 28.0f, 2.0f));

    // One screw 11 units in from each corner.
    Hw::drawScrew (g, { 11.0f, 11.0f }, 0.35f, 4.6f);
    Hw::drawScrew (g, { W - 11.0f, 11.0f }, 1.2f, 4.6f);
    Hw::drawScrew (g, { 11.0f, H - 11.0f }, 2.1f, 4.6f);
    Hw::drawScrew (g, { W - 11.0f, H - 11.0f }, 0.8f, 4.6f);

    paintNameplate (g, hue);

    Hw::drawWell (g, inputWellArea, "Input", hue);
    Hw::drawWell (g, eqWellArea, "Equalizer", hue);
    Hw::drawWell (g, dynamicsWellArea, "Dynamics", hue);
    Hw::drawWell (g, saturationWellArea, "Saturation", hue);
    Hw::drawWell (g, channelWellArea, "Channel", hue);

    paintReadoutScreens (g);

    // The unlit ladder and its scale are static; paint overlays the lit segments on top of this
    // dark copy.
    if (! grMeterArea.isEmpty())
    {
        paintGainReductionLadder (g, 0);
        paintGainReductionScale (g);
    }

    // The pan knob's bounds are empty until layout has run, so the L and R marks appear only once
    // it has been placed.
    const auto pan = knobs[kPanKnob].getBounds().toFloat();
    if (! pan.isEmpty())
    {
        g.setFont (boldFont (10.0f));
        g.setColour (juce::Colour (0xff8d939bu));
        g.drawText ("L", juce::Rectangle<float> (pan.getX() - 4.0f, pan.getBottom() - 14.0f, 14.0f, 12.0f),
                    juce::Justification::centred, true);
        g.drawText ("R", juce::Rectangle<float> (pan.getRight() - 10.0f, pan.getBottom() - 14.0f, 14.0f, 12.0f),
                    juce::Justification::centred, true);
    }
}

void FocusStrip::paintFaceplate (juce::Graphics& g)
{
    // Without a plate image nothing is drawn here and the rest of the faceplate goes straight onto
    // the component.
    if (! faceplate.isValid())
        return;

    // Stretching the double-size plate over the strip resamples every pixel on every paint, which
    // costs more than all the rest of the drawing; resample it once per size and scale instead.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Sized in physical pixels: a 600-unit-wide strip at scale 2 needs a 1200-pixel image; jmax
    // keeps a zero-size component from asking for an empty image.
    const int pixelWidth = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const int pixelHeight = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    // The resample happens only when the pixel size changes, for example after a resize or a move
    // to a screen with another scale.
    if (faceplateAtScale.getWidth() != pixelWidth || faceplateAtScale.getHeight() != pixelHeight)
        faceplateAtScale = faceplate.rescaled (pixelWidth, pixelHeight, juce::Graphics::highResamplingQuality);

    // Drawn over the local bounds; at the cached pixel size this maps pixel for pixel.
    g.drawImage (faceplateAtScale, getLocalBounds().toFloat());
}

//==============================================================================
juce::String FocusStrip::positionWord (const juce::String& slotName)
{
    const juce::String separator (" / ");
    // Without any separator there is no position, and the result is empty.
    const int first = slotName.indexOf (separator);
    if (first < 0)
        return {};

    const auto rest = slotName.substring (first + separator.length());
    const int second = rest.indexOf (separator);
    // With no second separator the whole remainder counts: "Room / Far" gives "FAR", while "A / B
    // / C / D" gives "B".
    return (second < 0 ? rest : rest.substring (0, second)).toUpperCase();
}

FocusStrip::NameplateTexts FocusStrip::nameplateTexts (int mic, const tolvane::IRSlotInfo& slot)
{
    // The badge, the microphone spec and the IR slot are all taken for the clamped index, so
    // micIndex -1 shows microphone 0.
    const int k = juce::jlimit (0, 3, mic);
    const auto& spec = Hw::micSpec (k);
    const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    NameplateTexts texts;
    // Badges count from 1: microphone 0 shows "1".
    texts.badge = juce::String (k + 1);
    texts.model = spec.model;
    texts.detail = juce::String (spec.type) + dot + spec.pattern + dot + positionWord (slot.name);
    // Only a channel count of exactly 1 reads as mono; every other count, including 0, reads as
    // stereo, and the rate text is fixed.
    texts.format = juce::String (slot.numChannels == 1 ? "MONO IR" : "STEREO IR") + dot + "24 / 48K";
    return texts;
}

void FocusStrip::refreshNameplateTexts()
{
    // The slot's texts may be refilled by a prepare on the host's thread: take a copy through the
    // processor, and rebuild the nameplate's strings only when they differ from the last ones.
    const int k = juce::jlimit (0, 3, micIndex);
    // A copy of the slot info, compared field by field below with what the current texts were
    // built from.
    const auto slot = processorRef.getIRSlotInfo (k);
    // A change of microphone, channel count or slot name rebuilds the texts and bumps
    // nameplateGeneration, which changes the static layer's key and so redraws the nameplate.
    if (k != nameplateMic || slot.numChannels != nameplateSlotChannels || slot.name != nameplateSlotName)
    {
        nameplate = nameplateTexts (k, slot);
        nameplateMic = k;
        nameplateSlotChannels = slot.numChannels;
        nameplateSlotName = slot.name;
        ++nameplateGeneration;
    }
}

void FocusStrip::paintNameplate (juce::Graphics& g, juce::Colour hue)
{
    const auto n = nameplateArea.toFloat();
    // The plate is inset 14 units on each side and 2 at top and bottom; paintNameplateLamps
    // repeats this geometry and must stay in step with it.
    const auto plate = juce::Rectangle<float> (n.getX() + 14.0f, n.getY() + 2.0f, juce::jmax (n.getWidth() - 28.0f, 0.0f),
                                               juce::jmax (n.getHeight() - 4.0f, 0.0f));
    const float px = plate.getX(), py = plate.getY(), pw = plate.getWidth(), ph = plate.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2e35u), 0.0f, py, juce::Colour (0xff181b20u), 0.0f,
                                             plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 7.0f);

    // The top highlight needs 6 units of inset on each side, so it is skipped on a plate 12 units
    // wide or less.
    if (pw - 12.0f > 0.0f)
    {
        g.setColour (whiteAt (0x1a));
        g.drawHorizontalLine ((int) py + 1, px + 6.0f, px + pw - 6.0f);
    }
    g.setColour (blackAt (0xcc));
    g.drawRoundedRectangle (plate, 7.0f, 1.0f);

    // Number badge.
    const auto badge = juce::Rectangle<float> (px + 10.0f, py + ph / 2.0f - 20.0f, 40.0f, 40.0f);
    // A 40-unit square, vertically centred on the plate and 10 units in from its left edge.
    Hw::drawScreen (g, badge, 6.0f);
    g.setColour (hue.withAlpha ((juce::uint8) 0x2e));
    g.fillRoundedRectangle (badge.getX() + 2.0f, badge.getY() + 2.0f, 36.0f, 36.0f, 5.0f);
    g.setColour (hue);
    g.setFont (boldFont (20.0f));
    g.drawText (nameplate.badge, badge, juce::Justification::centred, true);
    // A gloss over the badge's top 18 units, matching the sheen on the screens.
    g.setGradientFill (juce::ColourGradient (whiteAt (0x0d), 0.0f, badge.getY(), whiteAt (0), 0.0f,
                                             badge.getY() + 18.0f, false));
    g.fillRoundedRectangle (badge.getX() + 1.0f, badge.getY() + 1.0f, 38.0f, 38.0f, 6.0f);

    // Model, engraved: a dark copy one unit below the light text.
    const float tx = badge.getX() + 54.0f;
    g.setFont (boldFont (19.0f, 0.06f));
    g.setColour (blackAt (0xb2));
    // The dark copy sits one unit lower than the light text drawn next, so it shows as an engraved
    // shadow.
    g.drawText (nameplate.model, juce::Rectangle<float> (tx, py + 9.0f, 320.0f, 24.0f), juce::Justification::centredLeft,
                true);
    g.setColour (juce::Colour (0xffeef1f5u));
    g.drawText (nameplate.model, juce::Rectangle<float> (tx, py + 8.0f, 320.0f, 24.0f), juce::Justification::centredLeft,
                true);

    g.setFont (boldFont (10.5f, 0.14f));
    // The detail line is the hue mixed 45 % toward grey, muted compared with the badge.
    g.setColour (hue.interpolatedWith (juce::Colour (0xffb9bfc7u), 0.45f));
    g.drawText (nameplate.detail, juce::Rectangle<float> (tx, py + 32.0f, 420.0f, 16.0f),
                juce::Justification::centredLeft, true);

    // The impulse-response format, below the lamps.
    const float blockRight = px + juce::jmax (pw - 14.0f, 0.0f);
    // A block at most 150 units wide, right-aligned 14 units inside the plate: with pw = 400 it
    // spans from px + 236 to px + 386. The lamps use the same block above this text.
    const float blockWidth = juce::jmin (juce::jmax (pw - 14.0f, 0.0f), 150.0f);
    const float x0 = blockRight - blockWidth;
    g.setFont (boldFont (9.5f, 0.12f));
    g.setColour (juce::Colour (0xff747a83u));
    g.drawText (nameplate.format,
                juce::Rectangle<float> (x0, py + ph / 2.0f, blockWidth, juce::jmax (ph / 2.0f - 4.0f, 0.0f)),
                juce::Justification::centredLeft, true);
}

void FocusStrip::paintNameplateLamps (juce::Graphics& g)
{
    // Lamps right-aligned in a block of up to 150 units, above the format.
    const auto n = nameplateArea.toFloat();
    // Recomputes the plate geometry of paintNameplate because the lamps are painted outside the
    // cached static layer; both must change together.
    const float px = n.getX() + 14.0f, py = n.getY() + 2.0f;
    const float pw = juce::jmax (n.getWidth() - 28.0f, 0.0f), ph = juce::jmax (n.getHeight() - 4.0f, 0.0f);
    const float blockRight = px + juce::jmax (pw - 14.0f, 0.0f);
    const float blockWidth = juce::jmin (juce::jmax (pw - 14.0f, 0.0f), 150.0f);
    auto lampRow = juce::Rectangle<float> (blockRight - blockWidth, py + 6.0f, blockWidth,
                                           juce::jmax (ph / 2.0f - 6.0f, 0.0f));
    // SIG takes the first 64 units and PEAK the rest: a 150-unit block gives 64 and 86.
    const auto sigCell = lampRow.removeFromLeft (juce::jmin (64.0f, blockWidth));
    // SIG lights above -50 dB of meter level; PEAK lights while the held peak is above -0.5 dB.
    drawLamp (g, sigCell, "SIG", signalLampOn (meterLevelDb), juce::Colour (0xff3fd27eu));
    drawLamp (g, lampRow, "PEAK", peakLampOn (meterHoldDb), juce::Colour (0xffff4d4du));
}

//==============================================================================
void FocusStrip::paintReadoutScreens (juce::Graphics& g)
{
    const auto screen = [&g] (const juce::Label& label)
    {
        const auto r = label.getBounds().toFloat();
        // Labels that layout has not sized yet have empty bounds and get no screen.
        if (r.isEmpty())
            return;
        Hw::drawScreen (g, r, 4.0f);
        drawSheen (g, r, 4.0f);
    };

    for (const auto& label : valueLabels)
        screen (label);
    screen (faderValueLabel);
}

//==============================================================================
void FocusStrip::rebuildEqCurve()
{
    // The first paint after rebinding may come before the timer has read the new microphone's
    // values: read them now rather than draw a curve for the "nothing cached" marker.
    if (cachedBassDb == kNoCachedValue || cachedTrebleDb == kNoCachedValue || cachedBrightDb == kNoCachedValue
        || cachedHpf == kNoCachedValue)
        pollEqualiserInputs();

    // Each rebuild starts from empty paths; clearQuick keeps the node array's storage.
    eqCurvePath.clear();
    eqFillPath.clear();
    eqNodePoints.clearQuick();

    const auto plot = screenInner (eqScreenArea.toFloat());
    const float x0 = plot.getX(), ww = plot.getWidth(), hh = plot.getHeight();
    const float yc = plot.getY() + hh / 2.0f;

    // The shelves are designed at the processor's rate so the drawn curve matches what runs; 48
    // kHz stands in before a rate is known.
    const double sr = processorRef.getSampleRate() > 0.0 ? processorRef.getSampleRate() : 48000.0;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db); };
    // Corner frequencies are fixed at 200 Hz, 5 kHz and 1 kHz for the shelves and 80 Hz for the
    // high-pass, each with Q 0.707; only the shelf gains come from the parameters.
    const auto bass = Coefficients::makeLowShelf (sr, 200.0f, 0.707f, gain (cachedBassDb));
    const auto treble = Coefficients::makeHighShelf (sr, 5000.0f, 0.707f, gain (cachedTrebleDb));
    const auto bright = Coefficients::makeHighShelf (sr, 1000.0f, 0.707f, gain (cachedBrightDb));
    const auto highPass = Coefficients::makeHighPass (sr, 80.0f, 0.707f);
    // The high-pass counts as on when its switch value is above one half.
    const bool hpfOn = cachedHpf > 0.5f;

    // A point of the curve at frequency f, placed on a 20 Hz..20 kHz logarithmic axis.
    const auto pointAt = [&] (double f)
    {
        // The filters run in series, so their linear magnitudes multiply.
        double m = magnitudeOf (*bass, f, sr) * magnitudeOf (*treble, f, sr) * magnitudeOf (*bright, f, sr);
        if (hpfOn)
            m *= magnitudeOf (*highPass, f, sr);

        // The response is floored at -60 dB, far below the screen's -18 dB edge, so a deep
        // high-pass roll-off cannot produce a log of zero.
        const double db = m > 0.0 ? juce::jmax (20.0 * std::log10 (m), -60.0) : -60.0; // NaN fails m > 0
        // Normalised by the screen range: +9 dB gives 0.5, and -24 dB is clamped to -1.
        const float v = juce::jlimit (-1.0f, 1.0f, (float) db / kEqRangeDb);
        // Three decades on the plot width: 20 Hz maps to 0, 2 kHz to 2/3 and 20 kHz to 1.
        const float x = x0 + ww * (float) (std::log10 (f / 20.0) / 3.0);
        return juce::Point<float> (x, yc - v * hh / 2.0f);
    };

    // 181 points spaced evenly on the log axis.
    constexpr int kPoints = 181;
    // The fill starts on the 0 dB line, follows the curve and returns to it, so it shades the area
    // between the curve and 0 dB.
    eqFillPath.startNewSubPath (x0, yc);
    for (int i = 0; i < kPoints; ++i)
    {
        // f = 20 · 1000^(i / 180): i = 0 is 20 Hz, i = 90 about 632 Hz, i = 180 is 20 kHz.
        const auto p = pointAt (20.0 * std::pow (1000.0, i / (double) (kPoints - 1)));
        if (i == 0)
            eqCurvePath.startNewSubPath (p);
        else
            eqCurvePath.lineTo (p);
        eqFillPath.lineTo (p);
    }
    eqFillPath.lineTo (x0 + ww, yc);
    eqFillPath.closeSubPath();

    // Markers sit on the curve at the three shelf corner frequencies, not at the high-pass corner.
    for (double f : { 200.0, 1000.0, 5000.0 })
        eqNodePoints.add (pointAt (f));

    curveDirty = false;
    // The new generation changes the equaliser layer's key, so the next paint draws the rebuilt
    // curve.
    ++eqCurveGeneration;
}

void FocusStrip::paintEqScreen (juce::Graphics& g, juce::Colour hue)
{
    const auto s = eqScreenArea.toFloat();
    Hw::drawScreen (g, s, 7.0f);
    g.setFont (boldFont (9.0f));

    const auto inner = screenInner (s);
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const float yc = iy + ih / 2.0f;

    struct GridLine { float hz; const char* label; };
    // Lines only at frequencies the 20 Hz..20 kHz axis covers; only 100, 1k and 10k carry labels.
    static constexpr GridLine grid[] = { { 30.0f, nullptr },   { 50.0f, nullptr },   { 100.0f, "100" },
                                         { 200.0f, nullptr },  { 500.0f, nullptr },  { 1000.0f, "1k" },
                                         { 2000.0f, nullptr }, { 5000.0f, nullptr }, { 10000.0f, "10k" } };
    for (const auto& line : grid)
    {
        // The same log mapping as the curve: 100 Hz lands at log10(5) / 3, about 0.233 of the
        // width.
        const float gx = ix + iw * std::log10 (line.hz / 20.0f) / 3.0f;
        if (ih > 0.0f)
        {
            // Labelled lines are drawn brighter than the rest.
            g.setColour (whiteAt (line.label != nullptr ? 0x17 : 0x0a));
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (gx), iy, 1.0f, ih));
        }
        if (line.label != nullptr)
        {
            g.setColour (kScaleText);
            g.drawText (line.label, juce::Rectangle<float> (gx + 3.0f, iy + ih - 12.0f, 30.0f, 11.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    if (iw > 0.0f)
    {
        // Half the plot height is 18 dB, so ih / 3 from the centre is 12 dB and ih / 6 is 6 dB.
        drawRule (g, yc + ih / 3.0f, ix, ix + iw, whiteAt (0x0f)); // -12 dB
        drawRule (g, yc + ih / 6.0f, ix, ix + iw, whiteAt (0x09)); //  -6 dB
        drawRule (g, yc - ih / 6.0f, ix, ix + iw, whiteAt (0x09)); //  +6 dB
        drawRule (g, yc - ih / 3.0f, ix, ix + iw, whiteAt (0x0f)); // +12 dB
        // The 0 dB line goes last so it sits over the others.
        drawRule (g, yc, ix, ix + iw, whiteAt (0x21));             //   0 dB
    }

    g.setColour (kScaleText);
    g.drawText ("+12", juce::Rectangle<float> (ix + 2.0f, yc - ih / 3.0f - 11.0f, 30.0f, 10.0f),
                juce::Justification::centredLeft, true);
    g.drawText ("-12", juce::Rectangle<float> (ix + 2.0f, yc + ih / 3.0f + 1.0f, 30.0f, 10.0f),
                juce::Justification::centredLeft, true);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipped to the plot, so neither the 5-unit glow stroke nor the fill spills onto the
        // screen's border.
        g.reduceClipRegion (juce::roundToInt (ix), juce::roundToInt (iy), juce::roundToInt (iw), juce::roundToInt (ih));

        g.setGradientFill (juce::ColourGradient (hue.withAlpha ((juce::uint8) 0x4c), 0.0f, iy,
                                                 hue.withAlpha ((juce::uint8) 0x05), 0.0f, iy + ih, false));
        g.fillPath (eqFillPath);

        const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
        g.setColour (hue.withAlpha ((juce::uint8) 0x47));
        // A wide translucent stroke under a thin solid one gives the curve its glow.
        g.strokePath (eqCurvePath, juce::PathStrokeType (5.0f, curved, juce::PathStrokeType::rounded));
        g.setColour (hue);
        g.strokePath (eqCurvePath, juce::PathStrokeType (1.8f, curved, juce::PathStrokeType::rounded));

        for (const auto& node : eqNodePoints)
        {
            // Each marker is a black disc under a hue ring, hiding the curve where it passes
            // through.
            g.setColour (juce::Colours::black);
            g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (node));
            g.setColour (hue);
            g.drawEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (node), 1.6f);
        }
    }

    // The label follows the same cached switch value as the curve, so they always agree.
    if (cachedHpf > 0.5f)
    {
        g.setColour (hue);
        g.setFont (boldFont (9.0f, 0.1f));
        g.drawText ("HPF 80", juce::Rectangle<float> (ix + 2.0f, iy + 1.0f, 60.0f, 11.0f),
                    juce::Justification::centredLeft, true);
    }

    drawSheen (g, s, 7.0f);
}

//==============================================================================
bool FocusStrip::saturationActive (float drivePercent, float mixPercent) noexcept
{
    // Uses the engine's own test, so the screen's status word and curve agree with what the
    // channel does.
    return TolvaneProcessor::MicChannel::saturationEngaged (drivePercent, mixPercent);
}

const char* FocusStrip::saturationStatus (float drivePercent, float mixPercent) noexcept
{
    return saturationActive (drivePercent, mixPercent) ? "SATURATE" : "BYPASS";
}

void FocusStrip::buildSaturationCurve (juce::Path& curve, juce::Rectangle<float> inner, float drivePercent,
                                       float mixPercent)
{
    curve.clear();

    const bool active = saturationActive (drivePercent, mixPercent);
    // Both parameters arrive in percent and are used here as fractions 0..1.
    const float mix = mixPercent / 100.0f;
    const float d = drivePercent / 100.0f;
    // d = 0 gives a gain of 1 and d = 1 gives 10^(42/20), about 126.
    const float g = std::pow (10.0f, 42.0f * std::pow (d, 0.7f) / 20.0f); // the engine's drive gain
    const float bias = 0.35f * d;
    // Subtracting tanh(bias) later pins the shaped curve to pass through the origin despite the
    // bias.
    const float t0 = std::tanh (bias);
    // The larger of the two end swings, so the wet curve reaches magnitude 1 at one end of the
    // input range; the floor keeps the division finite. With d = 0 the norm is tanh(0.25), about
    // 0.245.
    const float norm = juce::jmax (std::abs (std::tanh (bias + 0.25f * g) - t0),
                                   std::abs (std::tanh (bias - 0.25f * g) - t0), 0.000001f);

    const float yc = inner.getCentreY();
    constexpr int kPoints = 97;
    for (int i = 0; i < kPoints; ++i)
    {
        // Inputs step from -1 to 1 in 96 steps; i = 48 is 0.
        const float x = 2.0f * (float) i / (float) (kPoints - 1) - 1.0f;
        float y = x;
        // A dry/wet blend of the input and the normalised, offset tanh; when inactive the identity
        // line remains.
        if (active)
            y = (1.0f - mix) * x + mix * (std::tanh (0.25f * g * x + bias) - t0) / norm;
        // Clamped so a blend that overshoots stays inside the screen.
        y = juce::jlimit (-1.0f, 1.0f, y);

        const juce::Point<float> p (inner.getX() + (x + 1.0f) / 2.0f * inner.getWidth(),
                                    yc - y * inner.getHeight() / 2.0f);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
}

void FocusStrip::paintSaturationScreen (juce::Graphics& g, juce::Colour hue)
{
    const auto s = satScreenArea.toFloat();
    Hw::drawScreen (g, s, 7.0f);

    const auto inner = screenInner (s);
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const float yc = iy + ih / 2.0f;

    g.setColour (whiteAt (0x0f));
    if (ih > 0.0f)
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (ix + iw / 2.0f), iy, 1.0f, ih));
    if (iw > 0.0f)
        g.fillRect (juce::Rectangle<float> (ix, (float) juce::roundToInt (yc), iw, 1.0f));

    satCurvePath.clear();
    // The path is first used for the dashed diagonal reference; buildSaturationCurve clears and
    // refills it afterwards, so the order matters.
    satCurvePath.startNewSubPath (ix, iy + ih);
    satCurvePath.lineTo (ix + iw, iy);
    juce::Path dashes;
    const float dashLengths[] = { 3.0f, 4.0f };
    // Dashes of 3 units on, 4 off, filled as a path.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashes, satCurvePath, dashLengths, 2);
    g.setColour (whiteAt (0x1f));
    g.fillPath (dashes);

    // Read here as in paint's layer key, so the drawing matches the key it is cached under.
    const float drive = valueOf (rawValues[kDriveKnob]);
    const float mixPercent = valueOf (rawValues[kMixKnob]);
    const bool active = saturationActive (drive, mixPercent);
    buildSaturationCurve (satCurvePath, inner, drive, mixPercent);

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    g.setColour (hue.withAlpha ((juce::uint8) 0x40));
    g.strokePath (satCurvePath, juce::PathStrokeType (5.0f, curved, juce::PathStrokeType::rounded));
    // An inactive curve is drawn at reduced alpha, matching the BYPASS status word.
    g.setColour (active ? hue : hue.withAlpha ((juce::uint8) 0x73));
    g.strokePath (satCurvePath, juce::PathStrokeType (1.8f, curved, juce::PathStrokeType::rounded));

    g.setFont (boldFont (9.0f, 0.12f));
    g.setColour (kScaleText);
    g.drawText (saturationStatus (drive, mixPercent), juce::Rectangle<float> (ix, iy, iw, 11.0f),
                juce::Justification::topLeft, true);

    drawSheen (g, s, 7.0f);
}

//==============================================================================
int FocusStrip::gainReductionSegmentsLit (float grDb) noexcept
{
    // Segment j (from the top) lights at j + 0.5 dB. A negative or NaN reduction lights none.
    int lit = 0;
    // Segment j lights once the reduction reaches j + 0.5 dB: 3.4 dB lights 3 segments, 17.5 dB or
    // more lights all 18. NaN fails every comparison and lights none.
    while (lit < kLadderSegments && grDb >= (float) lit + 0.5f)
        ++lit;
    return lit;
}

juce::Rectangle<float> FocusStrip::gainReductionBar() const
{
    const auto a = grMeterArea.toFloat();
    // A 14-unit bar at the area's right edge, 16 units shorter than the area to leave room for the
    // GR label beneath.
    return { a.getRight() - 14.0f, a.getY(), 14.0f, juce::jmax (a.getHeight() - 16.0f, 0.0f) };
}

void FocusStrip::paintGainReductionLadder (juce::Graphics& g, int lit)
{
    const auto a = grMeterArea.toFloat();
    const auto bar = gainReductionBar();
    Hw::drawScreen (g, bar, 3.0f);

    // The same 3-unit insets and pitch that paint uses to clip the lit ladder; both must stay in
    // step.
    const float ih = juce::jmax (bar.getHeight() - 6.0f, 0.0f);
    const float pitch = ih / (float) kLadderSegments;
    // The gap is 14 % of the pitch but never below 0.6 units, and each cell is the pitch less two
    // gaps.
    const float gap = juce::jmax (0.14f * pitch, 0.6f);

    for (int j = 0; j < kLadderSegments; ++j)
    {
        // Three colour bands of six segments each: 0..5 dB, 6..11 dB and 12..17 dB.
        const auto full = juce::Colour (j < 6 ? 0xfff2cf4bu : j < 12 ? 0xffff9a3cu : 0xffff4d4du);
        g.setColour (j < lit ? full : full.withMultipliedBrightness (0.16f).withMultipliedSaturation (0.7f));
        g.fillRoundedRectangle (bar.getX() + 3.0f, a.getY() + 3.0f + (float) j * pitch + gap, 8.0f,
                                juce::jmax (pitch - 2.0f * gap, 0.0f), 1.0f);
    }

    drawSheen (g, bar, 3.0f);
}

void FocusStrip::paintGainReductionScale (juce::Graphics& g)
{
    const auto a = grMeterArea.toFloat();
    // Labels are centred on the segment boundary for their value: 6 sits where the sixth segment
    // ends, 6 × ih / 18 below the ladder's top inset.
    const float ih = juce::jmax (gainReductionBar().getHeight() - 6.0f, 0.0f);

    g.setFont (boldFont (9.0f));
    g.setColour (juce::Colour (0xff7d848du));
    for (int v : { 0, 3, 6, 9, 12, 18 })
        g.drawText (juce::String (v),
                    juce::Rectangle<float> (a.getX(), a.getY() + 3.0f + (float) v * ih / 18.0f - 5.0f,
                                            a.getWidth() - 18.0f, 10.0f),
                    juce::Justification::centredRight, true);

    g.setFont (boldFont (9.5f, 0.12f));
    g.setColour (juce::Colour (0xffa9afb7u));
    // The label fills the 13 units below the bar, right-aligned under it.
    g.drawText ("GR", juce::Rectangle<float> (a.getX(), a.getBottom() - 13.0f, a.getWidth(), 13.0f),
                juce::Justification::centredRight, true);
}
