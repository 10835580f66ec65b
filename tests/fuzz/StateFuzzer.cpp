// libFuzzer target for TolvaneProcessor::setStateInformation. Whatever the bytes, loading must not
// crash, hang or touch memory it does not own (AddressSanitizer, UndefinedBehaviorSanitizer), every
// parameter must end up finite and inside its range, and what the processor saves afterwards, also
// after every slot has been recalled, must load into another processor as the same state. A blob
// that is refused must leave the processor exactly as it was.
//
// The inputs are state blobs. The mutator mostly mutates the XML text and writes a matching header,
// so that mutations reach the XML checks instead of dying at the length field; one mutation in eight
// works on the raw bytes, header included.
//
// With TOLVANE_FUZZ_WRITE_SEEDS=DIR the target writes its seed states into DIR and exits: that is how
// tests/fuzz/corpus was made.

#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

extern "C" size_t LLVMFuzzerMutate (uint8_t* data, size_t size, size_t maxSize);
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
constexpr juce::uint32 kXmlMagic = 0x21324356;

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzz: %s\n", what);
        std::abort();
    }
}

juce::MemoryBlock blobOf (TolvaneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void load (TolvaneProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

void requireValid (TolvaneProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto& range = ranged->getNormalisableRange();
        const float raw = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
        require (std::isfinite (raw) && raw >= range.start && raw <= range.end, "a parameter's raw value is valid");
        const float normalised = param->getValue();
        require (normalised >= 0.0f && normalised <= 1.0f, "a parameter's normalised value is valid");
    }
    require (juce::isPositiveAndBelow (p.activeSnapshot.load(), 4), "the active slot is 0..3");
    require (! p.snapshots.getParent().isValid() && ! p.apvts.state.getChildWithName ("snapshots").isValid(),
             "the slots stand apart from the parameter tree");
}

/** Two processors built once (building one takes tens of milliseconds). Each input starts from the
    fresh state, loaded in, so that one input's result never depends on the one before: an input
    that changed the subject loads it back when it is done, one that was refused left it as it was.
    Loading it back at the end, not at the start of the next input, keeps an input's allocations
    and frees in balance, so libFuzzer does not run it twice over to look for a leak. */
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    TolvaneProcessor subject, verifier;
    juce::MemoryBlock fresh;

    Harness()
    {
        subject.getStateInformation (fresh);
        load (verifier, fresh);
        require (blobOf (verifier) == fresh, "loading the fresh state restores it exactly");

        // A refused input leaves the subject in the fresh state: its checks run once, here.
        load (subject, fresh);
        requireValid (subject);
        requireSavedStateLoadsBack (subject);
        requireRecallsValid();
        load (subject, fresh);
    }

    /** What `p` saves must load into the verifier as the same state. A blob the verifier refused
        would leave the previous input's state there, which differs. */
    void requireSavedStateLoadsBack (TolvaneProcessor& p)
    {
        const auto saved = blobOf (p);
        load (verifier, saved);
        const auto again = blobOf (verifier);
        if (again != saved)
        {
            // Both states next to the temporary files, for comparing them by eye.
            const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
            dir.getChildFile ("tolvane-fuzz-saved.state").replaceWithData (saved.getData(), saved.getSize());
            dir.getChildFile ("tolvane-fuzz-reloaded.state").replaceWithData (again.getData(), again.getSize());
            std::fprintf (stderr, "state fuzz: both states written to %s\n", dir.getFullPathName().toRawUTF8());
        }
        require (again == saved, "a saved state loads back to itself");
    }

    /** The subject's slots: names readable, recall (or save, for an empty slot) leaves valid
        values, and what it saves afterwards loads back to itself. */
    void requireRecallsValid()
    {
        for (int slot = 0; slot < 4; ++slot)
        {
            juce::ignoreUnused (subject.getSnapshotName (slot));
            subject.recallSnapshot (slot);
            requireValid (subject);
        }
        requireSavedStateLoadsBack (subject);
    }
};

Harness& harness()
{
    static auto* h = new Harness(); // never destroyed: the process ends while libFuzzer still runs
    return *h;
}

//==============================================================================
void writeSeed (const juce::File& dir, const char* name, TolvaneProcessor& p)
{
    const auto blob = blobOf (p);
    require (dir.getChildFile (name).replaceWithData (blob.getData(), blob.getSize()), "seed written");
}

void setRaw (TolvaneProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Real saved states: fresh, a session with named and populated slots, every slot in use, a state
    without slots under a lower-case root, and one carrying values that have to be repaired. */
void writeSeeds (const juce::File& dir)
{
    dir.createDirectory();
    {
        TolvaneProcessor p;
        writeSeed (dir, "fresh.state", p);
    }
    {
        TolvaneProcessor p;
        setRaw (p, "decay", 61.3f);
        setRaw (p, "tailType", 7.0f);
        setRaw (p, "eqOn", 0.0f);
        setRaw (p, "m2_gain", -7.5f);
        p.setSnapshotName (0, "Verse");
        p.saveSnapshot (2);
        p.setSnapshotName (2, juce::String::fromUTF8 ("Chorus \xe2\x80\xa6 \"big\" & <wide>"));
        setRaw (p, "decay", 70.0f);
        writeSeed (dir, "session.state", p);
    }
    {
        TolvaneProcessor p;
        for (int slot = 0; slot < 4; ++slot)
        {
            setRaw (p, "predelay", 40.0f * (float) (slot + 1));
            setRaw (p, "reverse", (float) (slot % 2));
            setRaw (p, "m1_pan", -50.0f + 25.0f * (float) slot);
            p.saveSnapshot (slot);
            p.setSnapshotName (slot, juce::String ("Slot ") + juce::String::charToString ((juce::juce_wchar) ('A' + slot)));
        }
        writeSeed (dir, "all-slots.state", p);
    }
    {
        TolvaneProcessor p;
        setRaw (p, "width", 12.0f);
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        xml->setTagName ("parameters");
        xml->removeChildElement (xml->getChildByName ("snapshots"), true);
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        dir.getChildFile ("no-slots.state").replaceWithData (blob.getData(), blob.getSize());
    }
    {
        TolvaneProcessor p;
        p.saveSnapshot (1);
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            if (id == "decay") param->setAttribute ("value", "nan");
            if (id == "output") param->setAttribute ("value", "-1e999");
            if (id == "tailType") param->setAttribute ("value", "30");
        }
        auto* slot = xml->getChildByName ("snapshots")->getChildByName ("S1");
        slot->setAttribute ("decay", "inf");
        slot->setAttribute ("populated", "yes");
        xml->setAttribute ("activeSnapshot", "7");
        xml->createNewChildElement ("PARAM")->setAttribute ("id", "noSuchParameter");
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        dir.getChildFile ("repaired-values.state").replaceWithData (blob.getData(), blob.getSize());
    }
}
} // namespace

//==============================================================================
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const char* dir = std::getenv ("TOLVANE_FUZZ_WRITE_SEEDS"))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        writeSeeds (juce::File (juce::CharPointer_UTF8 (dir)));
        std::exit (0);
    }
    harness();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random (seed);
    const bool isBlob = size > 8 && juce::ByteOrder::littleEndianInt (data) == kXmlMagic;
    if (! isBlob || maxSize < 10 || random() % 8 == 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    // Mutate the text between the header and the terminating 0, then write its true length.
    size_t textSize = size - 8;
    if (data[size - 1] == 0)
        --textSize;
    textSize = LLVMFuzzerMutate (data + 8, textSize, maxSize - 9);
    data[8 + textSize] = 0;
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textSize);
    std::memcpy (data + 4, &length, 4);
    return textSize + 9;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = harness();

    // A blob is taken whole or refused whole. Loading replaces the parameter tree, so a tree that
    // is still the same object means the blob was refused: then nothing at all may have changed,
    // and the fresh state's round trip and recalls were checked already.
    const auto treeBefore = h.subject.apvts.state;
    h.subject.setStateInformation (data, (int) size);
    if (h.subject.apvts.state == treeBefore)
    {
        require (blobOf (h.subject) == h.fresh, "a refused state changes nothing");
        return 0;
    }

    requireValid (h.subject);
    h.requireSavedStateLoadsBack (h.subject);
    h.requireRecallsValid();
    load (h.subject, h.fresh);
    return 0;
}
