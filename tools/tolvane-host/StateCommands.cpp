// `state-roundtrip`: a session saved by the host through the VST3 interface comes back whole in a new
// instance. One instance gets moved parameters (through the host, as automation would) and, through
// its own state, a named and populated snapshot slot, a named empty slot and slot B active; the host
// saves it and loads the saved state into a second, new instance. Both must then report the same
// parameters, slot names, slot contents and active slot, and render the same input bit for bit.

#include "Commands.h"
#include "HostSession.h"

#include <cmath>
#include <iostream>

namespace host
{
namespace
{
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    juce::MemoryBlock result;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* child = xml->getChildByName ("IComponent"))
        {
            child->deleteAllChildElements();
            child->addTextElement (component.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }
    }
    return result;
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

juce::String pluginStateText (const juce::MemoryBlock& hostState)
{
    const auto xml = pluginStateOf (hostState);
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

juce::String paramValue (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return {};
}

// Markup, accents, CJK and an emoji beyond U+FFFF: a name as the snapshots page stores it.
const juce::String kVerseName =
    juce::String::fromUTF8 ("Verse \xc2\xb7 wide & \"loud\" d\xc3\xa9j\xc3\xa0 \xe4\xb8\xbb\xe6\xad\x8c \xf0\x9f\xa5\x81");

/** Gives slot B a name and a stored value for every parameter of the state, slot D a name only, and
    makes slot B the active one: what the snapshots page leaves behind after naming and saving. */
void addSnapshots (juce::XmlElement& state)
{
    auto* snapshots = state.getChildByName ("snapshots");
    if (snapshots == nullptr)
        return;

    if (auto* slotB = snapshots->getChildByName ("S1"))
    {
        slotB->setAttribute ("name", kVerseName);
        int i = 0;
        const int count = state.getNumChildElements();
        for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
            slotB->setAttribute (param->getStringAttribute ("id"), (double) ++i / (double) (count + 1));
        slotB->setAttribute ("populated", true);
    }
    if (auto* slotD = snapshots->getChildByName ("S3"))
        slotD->setAttribute ("name", "Outro");
    state.setAttribute ("activeSnapshot", 1);
}

/** Index and size of the largest difference between two renders (0 when identical). */
juce::String describeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, bool& identical)
{
    identical = a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples();
    if (! identical)
        return "different sizes";

    float largest = 0.0f;
    int firstDifference = -1;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            if (a.getSample (ch, i) != b.getSample (ch, i))
            {
                identical = false;
                if (firstDifference < 0 || i < firstDifference)
                    firstDifference = i;
            }
            largest = juce::jmax (largest, d);
        }
    return identical ? juce::String ("identical")
                     : "first difference at sample " + juce::String (firstDifference) + ", largest "
                           + juce::String (largest);
}
} // namespace

int commandStateRoundTrip (juce::AudioPluginInstance& original, const juce::String& bundlePath)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    Checker check;

    // 1. Moved parameters, set by the host as automation would set them.
    struct Change { const char* id; float normalised; };
    const Change changes[] = {
        { "decay", 0.635f },     { "size", 0.31f },    { "predelay", 0.1f },  { "attack", 0.25f },
        { "reverse", 1.0f },     { "eqOn", 0.0f },     { "drywet", 0.75f },   { "width", 0.4f },
        { "tailType", 5.0f / 24.0f }, { "tailMix", 0.8f }, { "micType", 0.5f }, { "m0_mute", 0.0f },
        { "m0_gain", 0.7f },     { "m2_pan", 0.2f },   { "m2_mute", 0.0f },
    };
    for (const auto& change : changes)
        if (auto* p = findParameter (original, change.id); check.expect (p != nullptr, juce::String ("a parameter ") + change.id))
            p->setValueNotifyingHost (change.normalised);

    // 2. Slots named and populated through the plug-in's own state, as a saved session holds them.
    auto pluginState = pluginStateOf (hostStateOf (original));
    if (! check.expect (pluginState != nullptr, "the host's state holds the plug-in's state"))
        return 1;
    check.expect (paramValue (*pluginState, "decay") == "63.5", "the moved Decay is in the state, got " + paramValue (*pluginState, "decay"));
    addSnapshots (*pluginState);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*pluginState, component);
    const auto edited = withComponentState (hostStateOf (original), component);
    original.setStateInformation (edited.getData(), (int) edited.getSize());

    // 3. The session as the host saves it, loaded into a new instance.
    const auto saved = hostStateOf (original);
    const auto savedState = pluginStateOf (saved);
    if (! check.expect (savedState != nullptr, "the saved session holds the plug-in's state"))
        return 1;
    check.expect (savedState->getIntAttribute ("activeSnapshot", -1) == 1, "slot B is active in the saved session");
    check.expect (savedState->getStringAttribute ("pluginVersion") == "1.3.2", "the saved session says version 1.3.2");
    check.expect (paramValue (*savedState, "decay") == "63.5", "Decay 63.5 in the saved session");
    auto* savedSlots = savedState->getChildByName ("snapshots");
    if (check.expect (savedSlots != nullptr && savedSlots->getNumChildElements() == 4, "four slots in the saved session"))
    {
        const auto* slotB = savedSlots->getChildElement (1);
        check.expect (slotB->getStringAttribute ("name") == kVerseName, "slot B keeps its name");
        check.expect (slotB->getBoolAttribute ("populated"), "slot B is populated");
        check.expect (slotB->getNumAttributes() == 93 + 2, "slot B holds 93 values, its name and populated");
        check.expect (savedSlots->getChildElement (3)->getStringAttribute ("name") == "Outro", "slot D keeps its name");
        check.expect (! savedSlots->getChildElement (3)->getBoolAttribute ("populated"), "slot D stays empty");
    }

    juce::String error;
    auto restored = loadPlugin (bundlePath, sampleRate, blockSize, error);
    if (! check.expect (restored != nullptr, "a second instance loads: " + error))
        return 1;
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto resaved = hostStateOf (*restored);
    check.expect (pluginStateText (resaved) == pluginStateText (saved),
                  "the new instance holds the same parameters, slots, names and active slot");

    const auto& before = original.getParameters();
    const auto& after = restored->getParameters();
    if (check.expect (before.size() == after.size(), "both instances have the same parameters"))
        for (int i = 0; i < before.size(); ++i)
            check.expect (before[i]->getValue() == after[i]->getValue(),
                          before[i]->getName (64) + ": " + before[i]->getCurrentValueAsText() + " became "
                              + after[i]->getCurrentValueAsText());

    // 4. The same input through both, each rendered from its first activation and checked by a second.
    const auto input = synthesiseDrumGroove (sampleRate);
    const juce::AudioBuffer<float> noSidechain;
    const auto renderFrom = [&] (juce::AudioPluginInstance& instance, const char* which)
    {
        juce::String renderError;
        auto output = renderSettled (instance, input, noSidechain, sampleRate, blockSize, blockSize, 2.0, renderError);
        instance.releaseResources();
        check.expect (output.getNumSamples() > 0, juce::String (which) + ": " + renderError);
        return output;
    };
    const auto outputOriginal = renderFrom (original, "the original instance");
    const auto outputRestored = renderFrom (*restored, "the restored instance");

    bool identical = false;
    const auto difference = describeDifference (outputOriginal, outputRestored, identical);
    check.expect (identical, "both instances render the same audio: " + difference);

    bool finite = true;
    const float peak = peakOf (outputOriginal, finite);
    check.expect (finite, "the render is finite");

    // The identical renders only prove the restore if the session is audible: an instance with the
    // default state must sound different.
    if (auto defaults = loadPlugin (bundlePath, sampleRate, blockSize, error); check.expect (defaults != nullptr, "a third instance loads: " + error))
    {
        bool same = false;
        describeDifference (outputOriginal, renderFrom (*defaults, "the default instance"), same);
        check.expect (! same, "the session sounds different from the default state");
    }

    std::cout << "state-roundtrip: " << before.size() << " parameters, render " << difference << ", peak "
              << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak)) << std::endl;
    std::cout << (check.count() == 0 ? "state-roundtrip: all checks passed" : "state-roundtrip: checks failed") << std::endl;
    return check.count() == 0 ? 0 : 1;
}

} // namespace host
