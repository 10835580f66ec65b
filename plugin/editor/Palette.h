#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's named colours, 32-bit ARGB (alpha in the top byte). A translucent variant of a
    colour replaces its alpha byte. The constants have internal linkage: every translation unit
    initialises its own copy before its own statics, so no static-initialisation order issue can
    arise between editor files. */
namespace Palette
{
    const juce::Colour bgOuter       { 0xff06070au };
    const juce::Colour bgInner       { 0xff13171du };
    const juce::Colour panel         { 0xff181c22u };
    const juce::Colour panel2        { 0xff1f242cu };
    const juce::Colour inset         { 0xff0a0c10u };
    const juce::Colour rule          { 0x14ffffffu };
    const juce::Colour ruleStrong    { 0x1affffffu };

    // One text colour (e7 eb f0) at four alphas: primary, secondary, caption, faint.
    const juce::Colour text          { 0xffe7ebf0u };
    const juce::Colour text2         { 0xa8e7ebf0u };
    const juce::Colour text3         { 0x61e7ebf0u };
    const juce::Colour text4         { 0x38e7ebf0u };

    const juce::Colour accent        { 0xff5fd4ddu };
    const juce::Colour accentDeep    { 0xff2b8a92u };
    const juce::Colour amber         { 0xfff4a341u };
    const juce::Colour source        { 0xffff7a45u };
    const juce::Colour bad           { 0xffef6363u };

    // The reverb remote panel's cream faceplate, blue buttons and orange display.
    const juce::Colour rireCreamTop  { 0xfff0e8c8u };
    const juce::Colour rireCream     { 0xffe2d9bcu };
    const juce::Colour rireCreamSh   { 0xffc7be9au };
    const juce::Colour rireBlue      { 0xff4685adu };
    const juce::Colour rireBlueHi    { 0xff85b6d0u };
    const juce::Colour rireBlueDark  { 0xff2c5d7du };
    const juce::Colour rireVfdFrame  { 0xff2a1e10u };
    const juce::Colour rireVfdInner  { 0xff1a0606u };
    const juce::Colour rireVfdGlow   { 0x40ff5530u };
    const juce::Colour rireVfdText   { 0xffff5530u };
    const juce::Colour rireBrn       { 0xff3d2818u };
    const juce::Colour rireBrnTxt    { 0xffe9e1c6u };
    const juce::Colour rireEngraveDk { 0xff7a715au };
} // namespace Palette

/** Each microphone's accent colour (0 close, 1 mid pair, 2 far pair, 3 corner); an index outside
    0..3 is clamped. `TolvaneEditor::channelHue` forwards here. */
inline juce::Colour channelHue (int mic)
{
    static const juce::Colour hues[] { juce::Colour (0xff5fd4ddu),
                                       juce::Colour (0xff6fe0b0u),
                                       juce::Colour (0xff8ab4ffu),
                                       juce::Colour (0xffd7a0ffu) };
    return hues[juce::jlimit (0, 3, mic)];
}

/** Styles an upper-case caption label: the text in capitals (no notification), `size` high in the
    Semibold face, in `colour`, centred. */
void capsLabel (juce::Label& label, const juce::String& text, float size, juce::Colour colour);

/** A decibel read-out: "+" for values >= 0 (negative zero included), one decimal, " dB".
    3 -> "+3.0 dB", -6.26 -> "-6.3 dB", -0.04 -> "-0.0 dB", -0.0 -> "+0.0 dB". */
juce::String fmtDB (float db);
