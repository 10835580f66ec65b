/*
 * Checks the processor's parameter layout: how many parameters there are and their order,
 * defaults, ranges and steps, display names, the tail-type choice list, how paramID builds IDs,
 * and that the processor's cached per-mic and global pointers are the state's own raw values. Each
 * test builds its own TolvaneProcessor and looks parameters up by string ID.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Fetches a parameter through the state by ID; if the lookup fails, the missing ID appears in the
// message.
juce::RangedAudioParameter& param (TolvaneProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}
} // namespace

TEST (ParameterLayout, HoldsNinetyThreeParametersInCreationOrder)
{
    TolvaneProcessor p;
    const auto& params = p.getParameters();
    // The ASSERT stops the test on a wrong count, so the index lookups below stay in range.
    ASSERT_EQ (params.size(), 93);

    const auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(); };
    EXPECT_EQ (idAt (0), "decay");
    EXPECT_EQ (idAt (20), "tailMix");
    // Indices 0 to 20 are the 21 global parameters, then four mics of 18 each follow (21 + 4 × 18
    // = 93), so m3_mono at 92 is the last.
    EXPECT_EQ (idAt (21), "m0_gain");
    EXPECT_EQ (idAt (92), "m3_mono");

    // Every parameter must carry version hint 1.
    for (auto* raw : params)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (raw)->getVersionHint(), 1);
}

TEST (ParameterLayout, DefaultsHearOnlyTheMidPair)
{
    TolvaneProcessor p;
    struct Case { const char* id; float value; };
    // By default m0, m2 and m3 are muted and only m1 is audible; mono is off only on m1 and m2.
    const Case cases[] = {
        { "m0_mute", 1.0f }, { "m1_mute", 0.0f }, { "m2_mute", 1.0f }, { "m3_mute", 1.0f },
        { "m0_mono", 1.0f }, { "m1_mono", 0.0f }, { "m2_mono", 0.0f }, { "m3_mono", 1.0f },
        { "eqOn", 1.0f },    { "treble", 1.0f },  { "decay", 27.8f }, { "irIndex", 1.0f },
        { "drywet", 32.0f }, { "tailType", 0.0f }, { "m2_attack", 10.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (c.id)->load(), c.value) << c.id;
}

TEST (ParameterLayout, RangesAndSteps)
{
    TolvaneProcessor p;
    const auto& release = param (p, "m2_release").getNormalisableRange();
    EXPECT_FLOAT_EQ (release.start, 10.0f);
    EXPECT_FLOAT_EQ (release.end, 1000.0f);
    EXPECT_FLOAT_EQ (release.interval, 1.0f);

    const auto& attack = param (p, "m2_attack").getNormalisableRange();
    EXPECT_FLOAT_EQ (attack.start, 0.1f);
    EXPECT_FLOAT_EQ (attack.interval, 0.1f);

    // The default decay of 27.8 is shown as text with one decimal.
    EXPECT_EQ (param (p, "decay").getCurrentValueAsText(), "27.8");
    EXPECT_EQ (param (p, "m2_satMix").getName (100), "Mic 2 (C37A) Sat Mix");
    EXPECT_EQ (param (p, "m1_attack").getName (100), "Mic 1 (SM2) Comp Attack");
    EXPECT_EQ (param (p, "m3_mono").getName (100), "Mic 3 (Altec) Mono In");
}

TEST (ParameterLayout, TailTypeChoicesFollowTheProgramTable)
{
    TolvaneProcessor p;
    auto* tail = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("tailType"));
    ASSERT_NE (tail, nullptr);
    ASSERT_EQ (tail->choices.size(), 25);
    EXPECT_EQ (tail->choices[0], "Off");
    EXPECT_EQ (tail->choices[1], "Algorithmic");
    EXPECT_EQ (tail->choices[2], juce::String::fromUTF8 ("Plate \xc2\xb7 A Plate"));
    EXPECT_EQ (tail->choices[24], juce::String::fromUTF8 ("Special \xc2\xb7 Tremelo L\xe2\x86\x92R"));

    // getTailChoiceName must agree with the choice list at every index from 0 to 24, and return an
    // empty string outside it, as for 25 and -1.
    for (int c = 0; c < 25; ++c)
        EXPECT_EQ (TolvaneProcessor::getTailChoiceName (c), tail->choices[c]);
    EXPECT_TRUE (TolvaneProcessor::getTailChoiceName (25).isEmpty());
    EXPECT_TRUE (TolvaneProcessor::getTailChoiceName (-1).isEmpty());
}

TEST (ParameterLayout, ParamIdDoesNotCheckTheIndex)
{
    EXPECT_EQ (TolvaneProcessor::paramID (3, "solo"), "m3_solo");
    EXPECT_EQ (TolvaneProcessor::paramID (12, "gain"), "m12_gain");
    // paramID only joins "m", the index, "_" and the suffix, so -1 yields "m-1_gain", which names
    // no parameter and looks up as nullptr.
    EXPECT_EQ (TolvaneProcessor::paramID (-1, "gain"), "m-1_gain");

    TolvaneProcessor p;
    EXPECT_EQ (p.apvts.getRawParameterValue (TolvaneProcessor::paramID (-1, "gain")), nullptr);
}

TEST (ParameterLayout, CachedPointersAreTheParameterStateValues)
{
    TolvaneProcessor p;
    // Pointer equality shows the cache points at the state's own atomics, not at copies.
    EXPECT_EQ (p.micParams[0].solo, p.apvts.getRawParameterValue ("m0_solo"));
    EXPECT_EQ (p.micParams[3].mono, p.apvts.getRawParameterValue ("m3_mono"));
    EXPECT_EQ (p.globalParams.tailMix, p.apvts.getRawParameterValue ("tailMix"));
    EXPECT_EQ (p.globalParams.decay, p.apvts.getRawParameterValue ("decay"));

    // All 18 cached pointers of each of the four mics must be set.
    for (const auto& mic : p.micParams)
        for (auto* ptr : { mic.gain, mic.mute, mic.solo, mic.bass, mic.treble, mic.bright, mic.thresh, mic.ratio,
                           mic.attack, mic.release, mic.makeup, mic.satDrive, mic.satMix, mic.hpf, mic.polarity,
                           mic.pan, mic.fader, mic.mono })
            EXPECT_NE (ptr, nullptr);
}
