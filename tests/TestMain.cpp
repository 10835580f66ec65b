#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's message manager, fonts and timers need the GUI initialiser for the whole run; the
// asynchronous reloads are driven explicitly by the tests on this (the message) thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
