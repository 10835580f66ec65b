#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The knob cell of the mixer's hardware panels: the largest square knob up to `largest` (and at least
    30) centred above a 44-unit band that holds its caption and, below it, its read-out. */
inline void placeKnobCell (juce::Rectangle<int> cell, int largest, juce::Slider& knob, juce::Label& caption,
                           juce::Label& readout)
{
    const int size = juce::jlimit (30, largest, juce::jmin (cell.getHeight() - 44, cell.getWidth() - 4));
    knob.setBounds (cell.getX() + (cell.getWidth() - size) / 2, cell.getY() + (cell.getHeight() - 44 - size) / 2,
                    size, size);
    caption.setBounds (cell.getX(), knob.getBottom() + 2, cell.getWidth(), 16);
    const int readoutWidth = juce::jmax (0, juce::jmin (cell.getWidth(), 84) - 6); // never negative in a tiny cell
    readout.setBounds (cell.getX() + (cell.getWidth() - readoutWidth) / 2, knob.getBottom() + 20, readoutWidth, 22);
}
