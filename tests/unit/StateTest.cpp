/*
 * Tests how the processor saves and loads its state, and how its four snapshot slots are saved,
 * recalled and named. The helpers build state blobs in several ways: from a processor, from XML,
 * from raw text in the framework's wrapper, or from a fresh processor's XML with one edit applied.
 * makeSession builds a state that differs from a fresh one, so a refused or partial load can be
 * seen. Each test builds its own processors and shares no state with the others. The last test
 * runs loads on a second thread while the test thread edits the slots.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace
{
// The bytes a host stores for the session, as getStateInformation writes them.
juce::MemoryBlock blobOf (TolvaneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void load (TolvaneProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

/** The framework's wrapper around a text: magic, length, the text and a terminating 0. */
juce::MemoryBlock blobOfText (const std::string& text)
{
    // Builds the wrapper by hand so a test can wrap any text, even text that is not XML. The
    // length written counts the text without its terminating 0. For example, "hello" gives 4 + 4 +
    // 5 + 1 = 14 bytes with a length field of 5.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Wraps XML the way the framework does, so an edited tree reaches setStateInformation as a host
// would pass it.
juce::MemoryBlock blobOfXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// Parses the saved blob back into XML so tests can inspect or edit the tree the processor writes.
std::unique_ptr<juce::XmlElement> xmlOf (TolvaneProcessor& p)
{
    const auto blob = blobOf (p);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

float raw (TolvaneProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Converts from the parameter's own units to 0..1 first, because setValueNotifyingHost takes
// normalised values.
void setRaw (TolvaneProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// One entry per parameter, in getParameters order, in each parameter's own units. The cast expects
// every parameter to be a RangedAudioParameter.
std::vector<float> rawValues (TolvaneProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (param)->convertFrom0to1 (param->getValue()));
    return values;
}

/** A session worth losing: moved parameters, two named slots (one populated) and slot C active. */
void makeSession (TolvaneProcessor& p)
{
    // Afterwards slot A has a name but no values, slot C holds decay 61.3 and a name, and the
    // active slot is 2 because saveSnapshot made it so. Several tests check for active slot 2
    // after a refused load.
    setRaw (p, "decay", 61.3f);
    setRaw (p, "tailType", 7.0f);
    setRaw (p, "eqOn", 0.0f);
    setRaw (p, "m2_gain", -7.5f);
    p.setSnapshotName (0, "Verse");
    p.saveSnapshot (2);
    p.setSnapshotName (2, juce::String::fromUTF8 ("Chorus \xe2\x80\xa6 big"));
    // Moves decay after the save, so the live value (70) differs from the one slot C holds.
    setRaw (p, "decay", 70.0f);
}

/** The saved state of a fresh processor with `edit` applied to its XML. */
template <typename Edit>
juce::MemoryBlock editedFreshState (Edit&& edit)
{
    // Starting from a fresh processor's own XML keeps every other element loadable, so the edit is
    // the only difference a test introduces.
    TolvaneProcessor fresh;
    auto xml = xmlOf (fresh);
    edit (*xml);
    return blobOfXml (*xml);
}

// Linear search over the PARAM children by their id attribute. It returns nullptr when no element
// matches, and callers dereference the result, so the id must be present.
juce::XmlElement* paramElement (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// Checks both the atomic in the parameter's own units against its range and the normalised value
// against 0..1. It also checks that the active slot index is within 0..3.
void expectEveryValueValid (TolvaneProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto& range = ranged->getNormalisableRange();
        const float rawValue = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
        EXPECT_TRUE (std::isfinite (rawValue) && rawValue >= range.start && rawValue <= range.end)
            << ranged->getParameterID() << " = " << rawValue;
        EXPECT_TRUE (param->getValue() >= 0.0f && param->getValue() <= 1.0f) << ranged->getParameterID();
    }
    EXPECT_TRUE (juce::isPositiveAndBelow (p.activeSnapshot.load(), 4));
    // The slots stand apart from the parameter tree (they join it only in the saved state).
    EXPECT_FALSE (p.snapshots.getParent().isValid());
    // Checks both sides of the separation: the snapshots tree has no parent, and the parameter
    // tree has no child called snapshots.
    EXPECT_FALSE (p.apvts.state.getChildWithName ("snapshots").isValid());
}
} // namespace

//==============================================================================
TEST (PluginState, BlobIsTheFrameworkXmlWrapper)
{
    TolvaneProcessor p;
    const auto blob = blobOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    // Nine bytes are the 8-byte header plus the terminating 0, so a larger blob has at least one
    // byte of text.
    ASSERT_GT (blob.getSize(), 9u);
    // The magic number, checked byte by byte in the little-endian order writeInt uses.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text. For example, a 500-byte blob must declare 491.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text starts after the 8-byte header and is read up to its terminating 0.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 60);
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = xmlOf (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // Exactly two root attributes, in this order.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "activeSnapshot");
    EXPECT_EQ (xml->getAttributeValue (0), "0");
    EXPECT_EQ (xml->getAttributeName (1), "pluginVersion");
    EXPECT_EQ (xml->getAttributeValue (1), "1.3.2");

    // The parameter elements come first and the snapshots element is the last child, at index 93.
    EXPECT_EQ (xml->getNumChildElements(), 94);
    auto* snapshots = xml->getChildElement (93);
    ASSERT_NE (snapshots, nullptr);
    EXPECT_EQ (snapshots->getTagName(), "snapshots");
    ASSERT_EQ (snapshots->getNumChildElements(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (snapshots->getChildElement (i)->getTagName(), "S" + juce::String (i));
}

TEST (PluginState, FreshProcessorRoundTripsIntoAnother)
{
    TolvaneProcessor fresh;
    TolvaneProcessor other;
    makeSession (other);

    // Loads a fresh blob over a changed session. Every value, name, populated flag and active slot
    // must fall back to what the fresh processor holds.
    load (other, blobOf (fresh));

    EXPECT_EQ (rawValues (other), rawValues (fresh));
    ASSERT_EQ (other.snapshots.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (other.snapshots.getChild (i).getType().toString(), "S" + juce::String (i));
        // No properties at all means the slot has no name, no populated flag and no stored values.
        EXPECT_EQ (other.snapshots.getChild (i).getNumProperties(), 0) << i;
        EXPECT_FALSE (other.isSnapshotPopulated (i));
        EXPECT_TRUE (other.getSnapshotName (i).isEmpty());
    }
    EXPECT_EQ (other.activeSnapshot.load(), 0);

    // What a load leaves behind depends on the blob alone, not on what the processor held before.
    TolvaneProcessor third;
    load (third, blobOf (fresh));
    // Equal blobs from a used processor and an unused one show that the load left nothing of the
    // earlier session behind.
    EXPECT_EQ (blobOf (other), blobOf (third));
}

TEST (PluginState, SessionRoundTripsWithSlotsNamesAndActiveSlot)
{
    TolvaneProcessor session;
    makeSession (session);
    TolvaneProcessor restored;

    load (restored, blobOf (session));

    EXPECT_EQ (rawValues (restored), rawValues (session));
    EXPECT_FLOAT_EQ (raw (restored, "decay"), 70.0f);
    EXPECT_EQ (restored.activeSnapshot.load(), 2);
    EXPECT_EQ (restored.getSnapshotName (0), "Verse");
    EXPECT_EQ (restored.getSnapshotName (2), juce::String::fromUTF8 ("Chorus \xe2\x80\xa6 big"));
    // Slot A was only named, so it comes back with its name but still empty.
    EXPECT_FALSE (restored.isSnapshotPopulated (0));
    EXPECT_TRUE (restored.isSnapshotPopulated (2));

    // Saved again and loaded into a processor that held another session: the same state.
    TolvaneProcessor used;
    // This processor also has slot B populated and m0_pan moved, all of which the load must
    // replace.
    makeSession (used);
    setRaw (used, "m0_pan", 40.0f);
    used.saveSnapshot (1);
    load (used, blobOf (restored));
    EXPECT_EQ (blobOf (used), blobOf (restored));
}

TEST (PluginState, LoadingNeverRecallsASnapshot)
{
    TolvaneProcessor session;
    setRaw (session, "decay", 12.0f);
    session.saveSnapshot (1); // slot B holds decay 12 and is the active slot
    setRaw (session, "decay", 88.0f);

    TolvaneProcessor restored;
    load (restored, blobOf (session));

    EXPECT_EQ (restored.activeSnapshot.load(), 1);
    EXPECT_TRUE (restored.isSnapshotPopulated (1));
    // The loaded live value is 88, not the 12 that slot B holds. The load restores which slot is
    // active without applying that slot's values.
    EXPECT_FLOAT_EQ (raw (restored, "decay"), 88.0f);
}

//==============================================================================
TEST (PluginState, ForeignOrDamagedBlobsChangeNothing)
{
    // Puts an XML declaration in front of the body. Nothing in these cases is checked before it
    // reaches setStateInformation.
    const auto wellFormed = [] (const std::string& body) { return blobOfText ("<?xml version=\"1.0\"?>" + body); };
    // Builds levels nested a elements inside the root, so the tree is levels + 1 deep.
    const auto deep = [] (int levels)
    {
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += "<a>";
        for (int i = 0; i < levels; ++i)
            s += "</a>";
        return "<PARAMETERS>" + s + "</PARAMETERS>";
    };
    // Gives every attribute a distinct name. For example, (5, 1000) gives a0 to a4999 spread over
    // five elements.
    const auto manyAttributes = [] (int elements, int perElement)
    {
        std::string s = "<PARAMETERS>";
        for (int e = 0; e < elements; ++e)
        {
            s += "<e";
            for (int i = 0; i < perElement; ++i)
                s += " a" + std::to_string (e * perElement + i) + "=\"1\"";
            s += "/>";
        }
        return s + "</PARAMETERS>";
    };

    TolvaneProcessor fresh;
    const auto good = blobOf (fresh);
    // Overwrites the second 32-bit word, which is the length field, keeping it little-endian on
    // any host.
    auto withLength = [&] (juce::uint32 length)
    {
        auto blob = good;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };
    auto withByte = [&] (size_t index, char value)
    {
        auto blob = good;
        static_cast<char*> (blob.getData())[index] = value;
        return blob;
    };

    struct Case { const char* what; juce::MemoryBlock blob; };
    // Every case below is a blob the processor must refuse as a whole.
    const Case cases[] = {
        { "empty", {} },
        { "exactly 8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "length 0", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "shorter length cuts the text", withLength (100) },
        { "another magic", withByte (0, 'X') },
        { "first text byte 0", withByte (8, 0) },
        { "not XML", blobOfText ("hello") },
        { "unterminated XML", blobOfText (std::string (static_cast<const char*> (good.getData()) + 8, good.getSize() - 20)) },
        { "another root tag", wellFormed ("<STATE/>") },
        { "PARAM as root", wellFormed ("<PARAM id=\"decay\" value=\"50\"/>") },
        { "longer root tag", wellFormed ("<PARAMETERSX/>") },
        { "invalid UTF-8", wellFormed ("<PARAMETERS x=\"\xc3\x28\"/>") },
        { "overlong UTF-8", wellFormed ("<PARAMETERS x=\"\xc0\xaf\"/>") },
        { "UTF-8 cut off at the end", blobOfText ("<PARAMETERS/>\xe2\x82") },
        { "nested 100000 deep", wellFormed (deep (100000)) },
        { "nested 40 deep", wellFormed (deep (40)) },
        { "DTD with entities", wellFormed ("<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><PARAMETERS x=\"&a;\"/>") },
        { "unknown entity", wellFormed ("<PARAMETERS x=\"&bogus;\"/>") },
        { "text ends in a hex reference", blobOfText ("<PARAMETERS x=\"&#x") },
        { "character reference beyond Unicode", wellFormed ("<PARAMETERS x=\"&#x110000;\"/>") },
        { "binary attribute", wellFormed ("<PARAMETERS><snapshots><S0 base64:name=\"2000000000.AAAA\"/></snapshots></PARAMETERS>") },
        { "duplicate attribute", wellFormed ("<PARAMETERS activeSnapshot=\"1\" activeSnapshot=\"2\"/>") },
        { "mismatched close tag", wellFormed ("<PARAMETERS><snapshots></S0></PARAMETERS>") },
        { "character data", wellFormed ("<PARAMETERS>text</PARAMETERS>") },
        { "CDATA", wellFormed ("<PARAMETERS><![CDATA[x]]></PARAMETERS>") },
        { "attribute without quotes", wellFormed ("<PARAMETERS x=1/>") },
        { "5000 foreign names", wellFormed (manyAttributes (5, 1000)) },
        { "1100 foreign attributes on one element", wellFormed (manyAttributes (1, 1100)) },
    };

    // Compare these cases with StatesAtTheLimitsLoadAgainAfterSaving, which must load. There, 31
    // levels of nesting, 1024 attributes on one element and 4072 foreign names are accepted. Here,
    // 40 levels, 1100 attributes and 5000 names are refused.
    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        // A non-default session makes an unchanged blob meaningful. Active slot 2 must also
        // survive each refused load.
        makeSession (p);
        const auto before = blobOf (p);
        load (p, c.blob);
        EXPECT_EQ (blobOf (p), before) << c.what;
        EXPECT_EQ (p.activeSnapshot.load(), 2) << c.what;
    }

    TolvaneProcessor p;
    makeSession (p);
    const auto before = blobOf (p);
    // A null pointer with a positive size, and a negative size, must both change nothing.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -5);
    EXPECT_EQ (blobOf (p), before);
}

TEST (PluginState, LengthFieldDecidesHowMuchTextIsRead)
{
    TolvaneProcessor session;
    makeSession (session);
    const auto good = blobOf (session);
    TolvaneProcessor reference;
    // The later loads are compared with what a processor saves after loading the intact blob, not
    // with the blob itself.
    load (reference, good);
    const auto loaded = blobOf (reference);

    // A length beyond the bytes present: what is there is used.
    auto longer = good;
    // A declared length far beyond the bytes present.
    static_cast<juce::uint32*> (longer.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffffffu);
    TolvaneProcessor a;
    load (a, longer);
    EXPECT_EQ (blobOf (a), loaded);

    // Bytes after the text (a host's own trailer) are not read.
    auto trailed = good;
    // Seventeen extra bytes after the terminator, which the declared length excludes.
    trailed.append ("JUCEPrivateData\x01\x02", 17);
    TolvaneProcessor b;
    load (b, trailed);
    EXPECT_EQ (blobOf (b), loaded);

    // The text without its terminating 0 still loads.
    TolvaneProcessor c;
    // The size given to setStateInformation leaves out the last byte, the terminating 0.
    c.setStateInformation (good.getData(), (int) good.getSize() - 1);
    EXPECT_EQ (blobOf (c), loaded);
}

TEST (PluginState, RootTagIsComparedWithoutCase)
{
    for (const char* tag : { "parameters", "Parameters", "PARAMETERS" })
    {
        const auto blob = editedFreshState ([tag] (juce::XmlElement& xml)
        {
            xml.setTagName (tag);
            // Changing decay shows that the blob was taken and not refused as foreign.
            paramElement (xml, "decay")->setAttribute ("value", 42.0);
        });
        TolvaneProcessor p;
        load (p, blob);
        EXPECT_FLOAT_EQ (raw (p, "decay"), 42.0f) << tag;
    }
}

TEST (PluginState, ActiveSnapshotIsClampedToTheFourSlots)
{
    struct Case { const char* text; int expected; };
    // Numbers are clamped to 0..3, and text that is not a number gives 0. For example, "7" gives
    // 3, "2.7" gives 2, and "-99999999999999999999999" gives 0.
    const Case cases[] = {
        { "7", 3 }, { "-2", 0 }, { "2", 2 }, { "3", 3 }, { "abc", 0 }, { "", 0 },
        { "2.7", 2 }, { " 1", 1 }, { "99999999999999999999999", 3 }, { "-99999999999999999999999", 0 },
    };
    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        // Making slot 1 active first means a result of 0 cannot be left over from before the load.
        p.saveSnapshot (1);
        load (p, editedFreshState ([&c] (juce::XmlElement& xml) { xml.setAttribute ("activeSnapshot", c.text); }));
        EXPECT_EQ (p.activeSnapshot.load(), c.expected) << '"' << c.text << '"';
    }

    TolvaneProcessor p;
    p.saveSnapshot (1);
    // A missing attribute also gives slot 0.
    load (p, editedFreshState ([] (juce::XmlElement& xml) { xml.removeAttribute ("activeSnapshot"); }));
    EXPECT_EQ (p.activeSnapshot.load(), 0);
}

TEST (PluginState, StateWithoutSnapshotsGetsFourEmptySlots)
{
    TolvaneProcessor p;
    makeSession (p);
    load (p, editedFreshState ([] (juce::XmlElement& xml)
    {
        // The state must still get four slots named S0 to S3 with no properties, replacing
        // makeSession's slots.
        xml.removeChildElement (xml.getChildByName ("snapshots"), true);
        paramElement (xml, "decay")->setAttribute ("value", 33.3);
    }));

    EXPECT_FLOAT_EQ (raw (p, "decay"), 33.3f);
    ASSERT_EQ (p.snapshots.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.snapshots.getChild (i).getType().toString(), "S" + juce::String (i));
        EXPECT_EQ (p.snapshots.getChild (i).getNumProperties(), 0);
    }
    EXPECT_EQ (p.activeSnapshot.load(), 0);
}

TEST (PluginState, PartialSnapshotsAreTakenAsTheyAre)
{
    TolvaneProcessor p;
    load (p, editedFreshState ([] (juce::XmlElement& xml)
    {
        auto* snapshots = xml.getChildByName ("snapshots");
        // Only S0 and S1 remain. Operations on slots 2 and 3 then find no child to act on.
        snapshots->removeChildElement (snapshots->getChildByName ("S3"), true);
        snapshots->removeChildElement (snapshots->getChildByName ("S2"), true);
        xml.setAttribute ("activeSnapshot", 1);
    }));
    ASSERT_EQ (p.snapshots.getNumChildren(), 2);
    const auto before = blobOf (p);

    for (int slot : { 2, 3 })
    {
        p.saveSnapshot (slot);
        p.setSnapshotName (slot, "nope");
        p.recallSnapshot (slot);
        EXPECT_TRUE (p.getSnapshotName (slot).isEmpty());
        EXPECT_FALSE (p.isSnapshotPopulated (slot));
    }
    EXPECT_EQ (p.activeSnapshot.load(), 1);
    // Saving, naming and recalling the missing slots leaves the whole state unchanged, including
    // active slot 1.
    EXPECT_EQ (blobOf (p), before);

    // The slots that are present still work, and saving into slot 0 makes it the active slot.
    p.setSnapshotName (0, "A works");
    p.saveSnapshot (0);
    EXPECT_EQ (p.getSnapshotName (0), "A works");
    EXPECT_TRUE (p.isSnapshotPopulated (0));
    EXPECT_EQ (p.activeSnapshot.load(), 0);
}

//==============================================================================
TEST (Snapshots, SaveStoresEveryNormalisedValueAndKeepsTheName)
{
    TolvaneProcessor p;
    p.setSnapshotName (1, "Bridge");
    setRaw (p, "decay", 40.0f);
    p.saveSnapshot (1);
    setRaw (p, "decay", 90.0f);
    // Saving again overwrites the stored values but keeps the name set before the first save.
    p.saveSnapshot (1); // a second save overwrites the values and keeps the name

    const auto slot = p.snapshots.getChild (1);
    // One property per parameter, plus name and populated.
    EXPECT_EQ (slot.getNumProperties(), 93 + 2);
    EXPECT_EQ (slot.getProperty ("name").toString(), "Bridge");
    EXPECT_TRUE ((bool) slot.getProperty ("populated"));
    for (auto* param : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        ASSERT_TRUE (slot.hasProperty (id)) << id;
        const auto stored = (double) slot.getProperty (id);
        EXPECT_TRUE (stored >= 0.0 && stored <= 1.0) << id;
        EXPECT_DOUBLE_EQ (stored, (double) param->getValue()) << id;
    }
    // Decay's range is 0..100, so 90 is stored as 0.9.
    EXPECT_NEAR ((double) slot.getProperty ("decay"), 0.9, 1.0e-6);
    EXPECT_EQ (p.activeSnapshot.load(), 1);
    EXPECT_EQ (p.getSnapshotName (1), "Bridge");
}

TEST (Snapshots, BoolsAndChoicesAreStoredNormalised)
{
    TolvaneProcessor p;
    setRaw (p, "tailType", 2.0f);
    setRaw (p, "eqOn", 0.0f);
    setRaw (p, "freeze", 1.0f);
    setRaw (p, "micType", 2.0f);
    p.saveSnapshot (0);

    const auto slot = p.snapshots.getChild (0);
    // TailType's range is 0..24, so 2 is stored as 2/24.
    EXPECT_NEAR ((double) slot.getProperty ("tailType"), 2.0 / 24.0, 1.0e-7);
    EXPECT_EQ ((double) slot.getProperty ("eqOn"), 0.0);
    EXPECT_EQ ((double) slot.getProperty ("freeze"), 1.0);
    // 2 is the top of micType's range, so it is stored as 1.0.
    EXPECT_EQ ((double) slot.getProperty ("micType"), 1.0);
    // irIndex is never set here, so this is its fresh value in normalised form.
    EXPECT_NEAR ((double) slot.getProperty ("irIndex"), 1.0 / 3.0, 1.0e-7);
}

TEST (Snapshots, SlotsOutsideZeroToThreeChangeNothing)
{
    TolvaneProcessor p;
    makeSession (p);
    const auto before = blobOf (p);

    // Includes the smallest int, which must be rejected like any other index outside 0..3.
    for (int slot : { 4, -1, 100, std::numeric_limits<int>::min() })
    {
        p.saveSnapshot (slot);
        p.setSnapshotName (slot, "x");
        p.recallSnapshot (slot);
        EXPECT_TRUE (p.getSnapshotName (slot).isEmpty());
        EXPECT_FALSE (p.isSnapshotPopulated (slot));
    }
    EXPECT_EQ (p.activeSnapshot.load(), 2);
    EXPECT_EQ (blobOf (p), before);
}

TEST (Snapshots, RecallRestoresAPopulatedSlotAndSavesIntoAnEmptyOne)
{
    TolvaneProcessor p;
    setRaw (p, "decay", 20.0f);
    setRaw (p, "tailType", 5.0f);
    p.saveSnapshot (3);
    setRaw (p, "decay", 80.0f);
    setRaw (p, "tailType", 1.0f);
    // The save into slot 0 comes last, so recalling slot 3 has to change the active slot from 0 to
    // 3.
    p.saveSnapshot (0);

    p.recallSnapshot (3);
    EXPECT_FLOAT_EQ (raw (p, "decay"), 20.0f);
    EXPECT_FLOAT_EQ (raw (p, "tailType"), 5.0f);
    EXPECT_EQ (p.activeSnapshot.load(), 3);

    // An empty slot: the current values are saved into it and nothing moves.
    const auto values = rawValues (p);
    p.setSnapshotName (1, "kept");
    // Recalling an empty slot saves the current values into it, keeps its name and makes it
    // active.
    p.recallSnapshot (1);
    EXPECT_TRUE (p.isSnapshotPopulated (1));
    EXPECT_EQ (p.getSnapshotName (1), "kept");
    EXPECT_EQ (p.activeSnapshot.load(), 1);
    EXPECT_EQ (rawValues (p), values);

    // A parameter the slot does not hold keeps its value.
    p.snapshots.getChild (0).removeProperty ("decay", nullptr);
    p.recallSnapshot (0);
    EXPECT_FLOAT_EQ (raw (p, "decay"), 20.0f);
    EXPECT_FLOAT_EQ (raw (p, "tailType"), 1.0f);
}

//==============================================================================
TEST (PluginState, LoadedValuesEndUpValid)
{
    struct Case { const char* id; const char* text; float expected; };
    // Non-numbers, nan, empty text and trailing junk give the parameter's default (decay 27.8,
    // eqOn 1, tailType 0). Infinities and overflows clamp to the range ends, and 1e-400 gives 0.
    // TailType 2.4 becomes 2, and m2_attack 0 becomes its range start, 0.1.
    const Case cases[] = {
        { "decay", "42.5", 42.5f },       { "decay", " 42.5 ", 42.5f },    { "decay", "150", 100.0f },
        { "decay", "-5", 0.0f },          { "decay", "nan", 27.8f },       { "decay", "NaN", 27.8f },
        { "decay", "inf", 100.0f },       { "decay", "-inf", 0.0f },       { "decay", "1e400", 100.0f },
        { "decay", "-1e400", 0.0f },      { "decay", "1e-400", 0.0f },     { "decay", "abc", 27.8f },
        { "decay", "", 27.8f },           { "decay", "12abc", 27.8f },     { "decay", "1e99999999999999999999", 100.0f },
        { "decay", "4.2e1", 42.0f },      { "output", "-1e9", -24.0f },    { "m3_gain", "13", 12.0f },
        { "eqOn", "0.7", 1.0f },          { "eqOn", "7", 1.0f },           { "eqOn", "nan", 1.0f },
        { "freeze", "-3", 0.0f },         { "tailType", "30", 24.0f },     { "tailType", "2.4", 2.0f },
        { "tailType", "nan", 0.0f },      { "m2_release", "1e308", 1000.0f }, { "m2_attack", "0", 0.1f },
    };

    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        const auto& range = p.apvts.getParameter (c.id)->getNormalisableRange();
        // Sets the parameter to the opposite end of its range from the expected value, so a
        // refused load cannot pass by chance. For example, an expected decay of 100 (the range
        // end) sets decay to 0 first.
        setRaw (p, c.id, c.expected == range.end ? range.start : range.end); // away from the expected value
        load (p, editedFreshState ([&c] (juce::XmlElement& xml) { paramElement (xml, c.id)->setAttribute ("value", c.text); }));
        EXPECT_FLOAT_EQ (raw (p, c.id), c.expected) << c.id << " = \"" << c.text << '"';
        expectEveryValueValid (p);

        // What the processor saves from it loads again to the same.
        TolvaneProcessor again;
        // Whatever a repaired load leaves must save and load again without change.
        load (again, blobOf (p));
        EXPECT_EQ (blobOf (again), blobOf (p)) << c.id << " = \"" << c.text << '"';
    }
}

TEST (PluginState, MissingUnknownAndOddParametersLoadSafely)
{
    TolvaneProcessor p;
    makeSession (p); // decay, tailType, eqOn and m2_gain away from their defaults

    load (p, editedFreshState ([] (juce::XmlElement& xml)
    {
        xml.removeChildElement (paramElement (xml, "decay"), true);    // missing: its default
        paramElement (xml, "tailType")->removeAttribute ("value");     // no value: its default
        paramElement (xml, "eqOn")->addChildElement (new juce::XmlElement ("junk")); // harmless child
        paramElement (xml, "m1_gain")->setAttribute ("value", -6.0);
        auto* unknown = xml.createNewChildElement ("PARAM");
        unknown->setAttribute ("id", "noSuchParameter");
        unknown->setAttribute ("value", "nan");
        auto* noId = xml.createNewChildElement ("PARAM");
        noId->setAttribute ("value", "1");
        xml.createNewChildElement ("futureThing")->setAttribute ("x", "y");
        xml.setAttribute ("futureRootProperty", "kept");
    }));

    // Missing decay and a tailType with no value take their defaults. m2_gain comes from the fresh
    // blob. The unknown PARAM and the one with no id change no value.
    EXPECT_FLOAT_EQ (raw (p, "decay"), 27.8f);
    EXPECT_FLOAT_EQ (raw (p, "tailType"), 0.0f);
    EXPECT_FLOAT_EQ (raw (p, "eqOn"), 1.0f);
    EXPECT_FLOAT_EQ (raw (p, "m2_gain"), 0.0f);
    EXPECT_FLOAT_EQ (raw (p, "m1_gain"), -6.0f);
    expectEveryValueValid (p);

    const auto xml = xmlOf (p);
    // An unknown root attribute survives a load followed by a save.
    EXPECT_EQ (xml->getStringAttribute ("futureRootProperty"), "kept");
    EXPECT_NE (paramElement (*xml, "decay"), nullptr);
    EXPECT_EQ (xml->getChildByName ("snapshots")->getNumChildElements(), 4);
}

TEST (PluginState, StoredSnapshotValuesEndUpValid)
{
    struct Case { const char* id; const char* text; double expected; };
    // Snapshot values are repaired in 0..1 units. Decay's default, 27.8, is 0.278 there.
    const Case cases[] = {
        { "decay", "0.25", 0.25 }, { "decay", "nan", 0.278 }, { "decay", "abc", 0.278 }, { "decay", "2", 1.0 },
        { "decay", "-1", 0.0 },    { "decay", "inf", 1.0 },   { "decay", "-inf", 0.0 },  { "eqOn", "nan", 1.0 },
        { "tailType", "1e999", 1.0 }, { "m0_mute", "", 1.0 },
    };
    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        load (p, editedFreshState ([&c] (juce::XmlElement& xml)
        {
            auto* slot = xml.getChildByName ("snapshots")->getChildByName ("S1");
            slot->setAttribute (c.id, c.text);
            slot->setAttribute ("populated", "1");
        }));
        // The stored property is already repaired at load time, before any recall.
        EXPECT_NEAR ((double) p.snapshots.getChild (1).getProperty (c.id), c.expected, 1.0e-6) << c.id << " = \"" << c.text << '"';

        p.recallSnapshot (1);
        expectEveryValueValid (p);
        EXPECT_NEAR (p.apvts.getParameter (c.id)->getValue(), c.expected, 1.0e-6) << c.id << " = \"" << c.text << '"';
    }

    struct Populated { const char* text; bool expected; };
    // "yes", "true" and any nonzero number count as populated, while "0", "no" and empty text do
    // not.
    const Populated flags[] = { { "1", true }, { "true", true }, { "yes", true }, { "0", false }, { "no", false },
                                { "", false }, { "99999999999999999999999", true }, { "2.5", true } };
    for (const auto& f : flags)
    {
        TolvaneProcessor p;
        load (p, editedFreshState ([&f] (juce::XmlElement& xml)
        {
            xml.getChildByName ("snapshots")->getChildByName ("S2")->setAttribute ("populated", f.text);
        }));
        EXPECT_EQ (p.isSnapshotPopulated (2), f.expected) << '"' << f.text << '"';
    }
}

TEST (PluginState, StatesAtTheLimitsLoadAgainAfterSaving)
{
    // A foreign state right at the limits, with nothing of ours in it: loading adds every
    // parameter, four slots and two root properties, and the result must still load.
    std::string text = "<PARAMETERS";
    // 1024 root attributes, 1024 + 1024 + 1000 attributes on three children, and 31 nested levels.
    for (int i = 0; i < 1024; ++i)
        text += " r" + std::to_string (i) + "=\"1\"";
    text += ">";
    for (int e = 0; e < 3; ++e)
    {
        text += "<e" + std::to_string (e);
        for (int i = 0; i < (e < 2 ? 1024 : 1000); ++i)
            text += " a" + std::to_string (e * 1024 + i) + "=\"x\"";
        text += "/>";
    }
    std::string nested;
    for (int i = 0; i < 31; ++i)
        nested += "<n>";
    for (int i = 0; i < 31; ++i)
        nested += "</n>";
    text += nested + "</PARAMETERS>";

    TolvaneProcessor p;
    makeSession (p);
    load (p, blobOfText (text));
    // Decay at its default shows the foreign state was taken and every parameter reset.
    ASSERT_FLOAT_EQ (raw (p, "decay"), 27.8f); // taken: every parameter at its default
    p.saveSnapshot (3);
    p.setSnapshotName (3, "limit");

    TolvaneProcessor again;
    load (again, blobOf (p));
    EXPECT_EQ (again.getSnapshotName (3), "limit");
    // Saving adds parameters, four slots and root attributes to that state, and the result must
    // still load unchanged.
    EXPECT_EQ (blobOf (again), blobOf (p));
}

//==============================================================================
TEST (PluginState, HostThreadLoadsWhileTheEditorWorksTheSlots)
{
    TolvaneProcessor p;
    TolvaneProcessor a, b;
    makeSession (a);
    b.saveSnapshot (1);
    b.saveSnapshot (3);
    // The third blob has no snapshots element, so every load of it must rebuild the four empty
    // slots.
    const juce::MemoryBlock blobs[] = { blobOf (a), blobOf (b), editedFreshState ([] (juce::XmlElement& xml)
    {
        xml.removeChildElement (xml.getChildByName ("snapshots"), true);
    }) };

    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 };
    std::thread host ([&]
    {
        for (int i = 0; running.load(); ++i)
        {
            // Each load is followed by a save on the same thread, as a host might do.
            load (p, blobs[i % 3]);
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            loads.fetch_add (1);
        }
    });

    // The message thread: what the snapshots page does.
    int edits = 0;
    // At least 400 ms, 20 loads and 20 edits, however busy the machine; give up after 60 s.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Runs for at least 400 ms, at least 20 loads and more than 20 edits, but stops after 60 s on
    // a slow machine.
    for (; juce::Time::getMillisecondCounterHiRes() < start + 60000.0
           && (juce::Time::getMillisecondCounterHiRes() < start + 400.0 || loads.load() < 20 || edits <= 20);
         ++edits)
    {
        const int slot = edits % 4;
        p.setSnapshotName (slot, "edit " + juce::String (edits));
        // These reads race with the loads on the other thread. ignoreUnused only discards their
        // results.
        juce::ignoreUnused (p.getSnapshotName (slot), p.isSnapshotPopulated (slot));
        // Edits take turns: save, then recall, then only a rename.
        if (edits % 3 == 0)
            p.saveSnapshot (slot);
        else if (edits % 3 == 1)
            p.recallSnapshot (slot);
    }
    running = false;
    host.join();

    EXPECT_GT (edits, 20);
    // After the threads join, every value is valid and the slots number four again.
    expectEveryValueValid (p);
    EXPECT_EQ (p.snapshots.getNumChildren(), 4);
}
