#pragma once

#include "editor/EditorShared.h"

#include <array>
#include <vector>

/** The PREFS page: how the engine works, which impulse responses are loaded, whether the duck
    follows the sidechain, and the plug-in's version and format. Everything is painted; the page
    has no children and no timer, and every paint asks the processor anew. */
class TolvanePrefsTab : public juce::Component
{
public:
    /** One line of a section: a caption and its value. */
    struct Row
    {
        juce::String label;
        juce::String value;
    };

    /** A titled list of rows; the title as it is shown, in capitals. */
    struct Section
    {
        juce::String title;
        std::vector<Row> rows;
    };

    /** Everything the page says, as the next paint would say it. */
    struct Texts
    {
        Section engine;
        Section library;
        juce::String footer;
    };

    explicit TolvanePrefsTab (TolvaneProcessor& processor);
    ~TolvanePrefsTab() override;

    void paint (juce::Graphics&) override;

    /** The page's texts for `processor`: its impulse-response file names, sidechain bus and
        plug-in format as they are now. */
    static Texts textsFor (const TolvaneProcessor& processor);

    /** The areas of the two sections (engine, library) on a page `width` x `height`. */
    static std::array<juce::Rectangle<int>, 2> sectionAreas (int width, int height);

private:
    static void section (juce::Graphics&, juce::Rectangle<int> area, const Section&);

    TolvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvanePrefsTab)
};
