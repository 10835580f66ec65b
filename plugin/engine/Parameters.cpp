// The one table of Tolvane's 93 automatable parameters. Everything else builds IDs from here
// (global IDs as written below, per-microphone IDs with TolvaneProcessor::paramID).

#include "../PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Every parameter, global or per-microphone, carries this same version hint in its ParameterID.
constexpr int kVersionHint = 1;

// Values are in real units: the range snaps to steps of `interval` counted from `start` (predelay
// runs 0, 0.1, ... 500), and `defaultValue` is given in those units, not normalised.
void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               float start, float end, float interval, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, kVersionHint }, name,
                                                             juce::NormalisableRange<float> (start, end, interval),
                                                             defaultValue));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, kVersionHint }, name, defaultValue));
}

// `defaultIndex` indexes `choices`: irIndex's default 1 selects "Drums / Mid / SM2 XY".
void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, kVersionHint }, name,
                                                              choices, defaultIndex));
}

// Indexed by microphone slot 0..3; these names enter only the display names built below, never the
// IDs.
const char* const kMicShortNames[tolvane::kNumMics] = { "Coles", "SM2", "C37A", "Altec" };
} // namespace

// mic 2 with "gain" gives "m2_gain". Both the layout and cacheParameterPointers build
// per-microphone IDs through here, so the two always agree.
juce::String TolvaneProcessor::paramID (int mic, const juce::String& suffix)
{
    return "m" + juce::String (mic) + "_" + suffix;
}

// Parameters are added in this order: the globals first, then the eighteen parameters of mic 0,
// mic 1 and so on.
juce::AudioProcessorValueTreeState::ParameterLayout TolvaneProcessor::createParameterLayout()
{
    Layout layout;

    addFloat (layout, "decay", "Decay", 0.0f, 100.0f, 0.1f, 27.8f);
    addFloat (layout, "size", "Size", 0.0f, 100.0f, 0.1f, 50.0f);
    addFloat (layout, "predelay", "Pre-Delay", 0.0f, 500.0f, 0.1f, 24.0f);
    addFloat (layout, "attack", "Attack", 0.0f, 200.0f, 0.1f, 30.0f);
    addFloat (layout, "bass", "Bass", -12.0f, 12.0f, 0.1f, 0.0f);
    addFloat (layout, "treble", "Treble", -12.0f, 12.0f, 0.1f, 1.0f);
    addFloat (layout, "brightness", "Brightness", -12.0f, 12.0f, 0.1f, 0.0f);
    addBool (layout, "eqOn", "EQ On", true);
    addFloat (layout, "drywet", "Dry/Wet", 0.0f, 100.0f, 0.1f, 32.0f);
    addFloat (layout, "output", "Output", -24.0f, 12.0f, 0.1f, 0.0f);
    addFloat (layout, "width", "Width", 0.0f, 100.0f, 0.1f, 90.0f);
    addFloat (layout, "drive", "Drive", 0.0f, 100.0f, 0.1f, 0.0f);
    addFloat (layout, "mod", "Modulation", 0.0f, 100.0f, 0.1f, 12.0f);
    addFloat (layout, "duck", "Duck", 0.0f, 100.0f, 0.1f, 0.0f);
    addBool (layout, "reverse", "Reverse", false);
    addBool (layout, "freeze", "Freeze", false);
    addChoice (layout, "micType", "Mic Chain", { "Ribbon", "Condenser", "Dynamic" }, 0);
    addChoice (layout, "irIndex", "Mixer Focus",
               { "Drums / Close / Coles 4038", "Drums / Mid / SM2 XY", "Drums / Far / C37A ORTF",
                 "Drums / Corner / Altec 633" },
               1);

    // The tail list takes its names from getTailChoiceName, one per index below kNumTailChoices;
    // the default, index 0, is its first entry.
    juce::StringArray tailChoices;
    for (int choice = 0; choice < tolvane::kNumTailChoices; ++choice)
        tailChoices.add (getTailChoiceName (choice));
    addChoice (layout, "tailType", "Tail Type", tailChoices, 0);

    addFloat (layout, "tailDamping", "Tail Damping", 0.0f, 100.0f, 0.1f, 35.0f);
    addFloat (layout, "tailMix", "Tail Mix", 0.0f, 100.0f, 0.1f, 60.0f);

    for (int k = 0; k < tolvane::kNumMics; ++k)
    {
        // Captures k by value so that each call builds that microphone's ID, such as "m3_pan" for
        // k = 3.
        const auto id = [k] (const char* suffix) { return paramID (k, suffix); };
        // k = 1 and "Gain" give "Mic 1 (SM2) Gain".
        const auto name = [k] (const char* label)
        { return "Mic " + juce::String (k) + " (" + kMicShortNames[k] + ") " + label; };

        addFloat (layout, id ("gain"), name ("Gain"), -60.0f, 12.0f, 0.1f, 0.0f);
        // Only mic 1 starts unmuted, the same slot that irIndex selects by default.
        addBool (layout, id ("mute"), name ("Mute"), k != 1);
        addFloat (layout, id ("bass"), name ("Bass"), -12.0f, 12.0f, 0.1f, 0.0f);
        addFloat (layout, id ("treble"), name ("Treble"), -12.0f, 12.0f, 0.1f, 0.0f);
        addFloat (layout, id ("bright"), name ("Bright"), -12.0f, 12.0f, 0.1f, 0.0f);
        // Threshold 0 dB with ratio 1 is the default, so every strip starts with its compressor at
        // 1:1.
        addFloat (layout, id ("thresh"), name ("Thresh"), -60.0f, 0.0f, 0.1f, 0.0f);
        addFloat (layout, id ("ratio"), name ("Ratio"), 1.0f, 20.0f, 0.1f, 1.0f);
        addFloat (layout, id ("attack"), name ("Comp Attack"), 0.1f, 100.0f, 0.1f, 10.0f);
        addFloat (layout, id ("release"), name ("Comp Release"), 10.0f, 1000.0f, 1.0f, 100.0f);
        addFloat (layout, id ("makeup"), name ("Makeup"), -12.0f, 24.0f, 0.1f, 0.0f);
        addFloat (layout, id ("satDrive"), name ("Sat Drive"), 0.0f, 100.0f, 0.1f, 0.0f);
        addFloat (layout, id ("satMix"), name ("Sat Mix"), 0.0f, 100.0f, 0.1f, 100.0f);
        addBool (layout, id ("hpf"), name ("HPF 80Hz"), false);
        addBool (layout, id ("polarity"), name ("Polarity"), false);
        addFloat (layout, id ("pan"), name ("Pan"), -100.0f, 100.0f, 0.1f, 0.0f);
        addBool (layout, id ("solo"), name ("Solo"), false);
        addFloat (layout, id ("fader"), name ("Fader"), -60.0f, 6.0f, 0.1f, 0.0f);
        // Mono In starts on for mics 0 and 3 and off for mics 1 and 2.
        addBool (layout, id ("mono"), name ("Mono In"), k == 0 || k == 3);
    }

    return layout;
}

// getRawParameterValue returns nullptr for an ID the layout does not hold, so each suffix here
// must match createParameterLayout exactly; isOn and valueOf dereference these pointers without a
// check.
void TolvaneProcessor::cacheParameterPointers()
{
    for (int k = 0; k < kNumMics; ++k)
    {
        auto& p = micParams[(size_t) k];
        // The per-microphone "attack" resolves to "m<k>_attack", a different parameter from the
        // global "attack".
        const auto raw = [this, k] (const char* suffix) { return apvts.getRawParameterValue (paramID (k, suffix)); };

        p.gain = raw ("gain");
        p.mute = raw ("mute");
        p.solo = raw ("solo");
        p.bass = raw ("bass");
        p.treble = raw ("treble");
        p.bright = raw ("bright");
        p.thresh = raw ("thresh");
        p.ratio = raw ("ratio");
        p.attack = raw ("attack");
        p.release = raw ("release");
        p.makeup = raw ("makeup");
        p.satDrive = raw ("satDrive");
        p.satMix = raw ("satMix");
        p.hpf = raw ("hpf");
        p.polarity = raw ("polarity");
        p.pan = raw ("pan");
        p.fader = raw ("fader");
        p.mono = raw ("mono");
    }

    auto& g = globalParams;
    // Global IDs are looked up as written in the layout. "size", "attack", "reverse", "micType"
    // and "irIndex" get no pointer here, so GlobalParamPointers has no field for them.
    const auto raw = [this] (const char* id) { return apvts.getRawParameterValue (id); };
    g.decay = raw ("decay");
    g.predelay = raw ("predelay");
    g.bass = raw ("bass");
    g.treble = raw ("treble");
    g.brightness = raw ("brightness");
    g.eqOn = raw ("eqOn");
    g.drywet = raw ("drywet");
    g.output = raw ("output");
    g.width = raw ("width");
    g.drive = raw ("drive");
    g.mod = raw ("mod");
    g.duck = raw ("duck");
    g.freeze = raw ("freeze");
    g.tailType = raw ("tailType");
    g.tailDamping = raw ("tailDamping");
    g.tailMix = raw ("tailMix");
}
