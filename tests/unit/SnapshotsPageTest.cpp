#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/SnapshotsTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace juce
{
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
inline std::ostream& operator<< (std::ostream& os, const String& s) { return os << s.toStdString(); }
} // namespace juce

namespace
{
using Page = TolvaneEditor::SnapshotsTab;

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

void pump (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

juce::MemoryBlock stateOf (TolvaneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void load (TolvaneProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

/** A fresh processor's saved state with `edit` applied to its XML. */
template <typename Edit>
juce::MemoryBlock editedFreshState (Edit&& edit)
{
    TolvaneProcessor fresh;
    const auto blob = stateOf (fresh);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    edit (*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

std::vector<float> valuesOf (TolvaneProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** Sets every parameter to a value of its own, spread over 0..1 by `seed`. */
void moveEveryParameter (TolvaneProcessor& p, float seed)
{
    int i = 0;
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (std::fmod (seed + 0.137f * (float) ++i, 1.0f));
}

/** Counts what the host hears: value changes per parameter index, and change gestures. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    int total() const
    {
        int sum = 0;
        for (const auto& [index, count] : changes)
            sum += count;
        return sum;
    }

    std::map<int, int> changes;
    int gestures = 0;
};

/** The editor opened on the SNAPSHOTS page, as a host opens it. */
class SnapshotsPage : public ::testing::Test
{
protected:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    void open()
    {
        editor.reset (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setActiveTab (2);
    }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    Page& page() const { return *editor->snapshotsTab; }
    Page::Slot& slot (int i) const { return page().slots[(size_t) i]; }

    /** A click as the host's mouse delivers it: the button's handler runs from the message loop. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        pump();
    }

    /** Types `text` at the end of slot `i`'s field, one key at a time; `afterEachKey` looks after each. */
    template <typename Look>
    void type (int i, const juce::String& text, Look&& afterEachKey)
    {
        auto& field = slot (i).nameEditor;
        field.moveCaretToEnd();
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            field.keyPressed (juce::KeyPress (c < 0x80 ? (int) c : 0, {}, c));
            pump (2);
            afterEachKey();
        }
    }

    void type (int i, const juce::String& text)
    {
        type (i, text, [] {});
    }

    void backspace (int i)
    {
        slot (i).nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        pump (2);
    }

    juce::Image render() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor;
};

//==============================================================================
// Reading a rendered card (at scale 1; the page starts 62 pixels down the window).

constexpr int kPageTop = 62;

/** The accent's teal hue, at any strength: green and blue well above red. */
bool isAccentLike (juce::Colour c) { return c.getGreen() > c.getRed() + 0x30 && c.getBlue() > c.getRed() + 0x30; }

/** Pixels of `area` (page units) drawn in an accent-like colour. */
int accentPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isAccentLike (image.getPixelAt (x, kPageTop + y)) ? 1 : 0;
    return count;
}

/** The width of the ink in `area` (page units): from the first to the last column holding a pixel
    brighter than the card body around it. 0 for none. */
int inkWidth (const juce::Image& image, juce::Rectangle<int> area)
{
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, kPageTop + y).getBrightness() > 0.2f)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

struct CardLook
{
    bool letterInAccent;  // the letter is drawn in the accent colour (populated)
    int statusWidth;      // "EMPTY" is narrower than "POPULATED"
    bool activeMark;      // "· ACTIVE ·" below the state
    bool accentBorder;    // the active slot's border
};

CardLook lookOf (const juce::Image& image, juce::Rectangle<int> card)
{
    return { accentPixels (image, card.withTrimmedBottom (80).reduced (20)) > 50,
             inkWidth (image, { card.getX() + 4, card.getBottom() - 112, card.getWidth() - 8, 16 }),
             inkWidth (image, { card.getX() + 4, card.getBottom() - 96, card.getWidth() - 8, 14 }) > 0,
             isAccentLike (image.getPixelAt (card.getX(), kPageTop + card.getCentreY())) };
}

constexpr int kEmptyWidthMax = 36;     // "EMPTY" at 10 units is 28 wide
constexpr int kPopulatedWidthMin = 44; // "POPULATED" 50
} // namespace

//==============================================================================
TEST_F (SnapshotsPage, CardsAndTheirControlsSitOnTheirRectangles)
{
    ASSERT_EQ (page().getBounds(), juce::Rectangle<int> (0, 62, 1280, 798));

    struct Case { const char* name; juce::Rectangle<int> actual, expected; };
    std::vector<Case> cases;
    const int cardX[] = { 28, 336, 644, 952 };
    for (int i = 0; i < 4; ++i)
    {
        const int x = cardX[i];
        cases.push_back ({ "card", slot (i).card, { x, 84, 284, 630 } });
        cases.push_back ({ "name field", slot (i).nameEditor.getBounds(), { x + 12, 638, 260, 24 } });
        cases.push_back ({ "Recall", slot (i).recallButton.getBounds(), { x + 12, 676, 126, 28 } });
        cases.push_back ({ "Save", slot (i).saveButton.getBounds(), { x + 146, 676, 126, 28 } });
    }
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ (cases[k].actual, cases[k].expected) << cases[k].name << " of slot " << "ABCD"[k / 4];

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (slot (i).letter, juce::String::charToString ((juce::juce_wchar) ('A' + i)));
        EXPECT_EQ (slot (i).recallButton.getButtonText(), "Recall");
        EXPECT_EQ (slot (i).saveButton.getButtonText(), "Save");
        EXPECT_FALSE (slot (i).nameEditor.isMultiLine());
        EXPECT_EQ (slot (i).nameEditor.getTextToShowWhenEmpty(), utf8 ("name this snapshot\xe2\x80\xa6"));
    }
}

TEST_F (SnapshotsPage, ButtonsAndFieldsAreWhatTheMouseFindsAtEveryWindowSize)
{
    // A real click lands on the window: at each scale, the centre of every control must find the
    // control itself (a field's text area is a child of the field).
    editor->setVisible (true); // as the host's window shows it
    for (int width : { 1280, 1920, 960 })
    {
        editor->setSize (width, width * 860 / 1280);
        const float scale = (float) width / 1280.0f;
        for (int i = 0; i < 4; ++i)
        {
            for (juce::Component* control : { (juce::Component*) &slot (i).recallButton, (juce::Component*) &slot (i).saveButton,
                                              (juce::Component*) &slot (i).nameEditor })
            {
                const auto centre = control->getBounds().getCentre().toFloat();
                const auto inWindow = juce::Point<float> (centre.x, centre.y + (float) kPageTop) * scale;
                auto* hit = editor->getComponentAt (inWindow.roundToInt());
                EXPECT_TRUE (hit == control || control->isParentOf (hit))
                    << "slot " << i << " control at " << control->getBounds() << ", width " << width << " hit "
                    << (hit != nullptr ? typeid (*hit).name() : "nothing");
                EXPECT_TRUE (control->isVisible() && control->isEnabled());
            }
        }
    }
}

//==============================================================================
TEST_F (SnapshotsPage, FreshPluginPaintsFourEmptyCardsWithAActiveThenFollowsTheSlots)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (processor.isSnapshotPopulated (i));
        EXPECT_TRUE (slot (i).nameEditor.isEmpty());
    }
    EXPECT_EQ (processor.activeSnapshot.load(), 0);

    struct Expected { bool populated, active; };
    const auto expectCards = [this] (const std::array<Expected, 4>& expected, const char* when)
    {
        const auto image = render();
        for (int i = 0; i < 4; ++i)
        {
            const auto look = lookOf (image, slot (i).card);
            SCOPED_TRACE (juce::String (when) + ", card " + slot (i).letter);
            EXPECT_EQ (look.letterInAccent, expected[(size_t) i].populated);
            if (expected[(size_t) i].populated)
                EXPECT_GE (look.statusWidth, kPopulatedWidthMin);
            else
                EXPECT_TRUE (look.statusWidth > 20 && look.statusWidth <= kEmptyWidthMax) << look.statusWidth;
            EXPECT_EQ (look.activeMark, expected[(size_t) i].active);
            EXPECT_EQ (look.accentBorder, expected[(size_t) i].active);
        }
    };

    expectCards ({ { { false, true }, { false, false }, { false, false }, { false, false } } }, "fresh");

    click (slot (3).saveButton);
    click (slot (1).saveButton);
    expectCards ({ { { false, false }, { true, true }, { false, false }, { true, false } } }, "B and D saved");

    // A change made elsewhere (here the processor itself, as a host load would) shows within 250 ms.
    processor.saveSnapshot (2);
    pump (1000); // the 250 ms refresh, with room for a busy machine
    expectCards ({ { { false, false }, { true, false }, { true, true }, { true, false } } }, "C saved elsewhere");
}

//==============================================================================
TEST_F (SnapshotsPage, RecallOnAnEmptySlotSavesIntoItAndChangesNoParameter)
{
    moveEveryParameter (processor, 0.3f);
    const auto before = valuesOf (processor);
    processor.setSnapshotName (0, "named elsewhere"); // shown after any Recall

    HostListener host;
    processor.addListener (&host);
    click (slot (2).recallButton);
    processor.removeListener (&host);

    EXPECT_EQ (host.total(), 0);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_TRUE (processor.isSnapshotPopulated (2));
    EXPECT_EQ (processor.activeSnapshot.load(), 2);
    EXPECT_EQ (slot (0).nameEditor.getText(), "named elsewhere");

    // What it saved is the values of the moment.
    moveEveryParameter (processor, 0.8f);
    click (slot (2).recallButton);
    EXPECT_EQ (valuesOf (processor), before);
}

TEST_F (SnapshotsPage, RecallOnAPopulatedSlotRestoresEveryValueOnceEachWithoutGesture)
{
    ASSERT_EQ (processor.getParameters().size(), 93);

    moveEveryParameter (processor, 0.05f);
    click (slot (1).saveButton);
    const auto saved = valuesOf (processor);

    moveEveryParameter (processor, 0.55f);
    click (slot (3).saveButton);
    ASSERT_NE (valuesOf (processor), saved);
    ASSERT_EQ (processor.activeSnapshot.load(), 3);

    // Twice: recalling the slot that is already active sets the same values again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        HostListener host;
        processor.addListener (&host);
        click (slot (1).recallButton);
        processor.removeListener (&host);

        EXPECT_EQ (valuesOf (processor), saved);
        EXPECT_EQ (processor.activeSnapshot.load(), 1);
        EXPECT_EQ (host.gestures, 0);
        EXPECT_EQ (host.changes.size(), 93u);
        for (const auto& [index, count] : host.changes)
            EXPECT_EQ (count, 1) << processor.getParameters()[index]->getName (64);
    }
}

TEST_F (SnapshotsPage, StoredValuesOutOfRangeOrNotNumbersRecallAsValidValues)
{
    struct Case { const char* id; const char* stored; float expected; };
    const Case cases[] = {
        { "decay", "7", 1.0f },         { "size", "-2", 0.0f },       { "drywet", "inf", 1.0f },
        { "width", "-inf", 0.0f },      { "predelay", "1e400", 1.0f }, { "m0_gain", "0.25", 0.25f },
        { "m1_pan", "nan", -1.0f },     { "m2_fader", "loud", -1.0f }, // -1: the parameter's default
    };

    load (processor, editedFreshState ([&cases] (juce::XmlElement& xml)
    {
        auto* slotA = xml.getChildByName ("snapshots")->getChildByName ("S0");
        for (const auto& c : cases)
            slotA->setAttribute (c.id, c.stored);
        slotA->setAttribute ("populated", "1");
    }));
    moveEveryParameter (processor, 0.42f);
    const auto before = valuesOf (processor);

    click (slot (0).recallButton);

    for (const auto& c : cases)
    {
        auto* param = processor.apvts.getParameter (c.id);
        const float expected = c.expected < 0.0f ? param->getDefaultValue() : c.expected;
        EXPECT_NEAR (param->getValue(), expected, 1.0e-6f) << c.id << " stored as \"" << c.stored << '"';
    }
    // Parameters the slot does not mention keep their values; none is left outside 0..1.
    const auto after = valuesOf (processor);
    for (int i = 0; i < (int) after.size(); ++i)
    {
        EXPECT_TRUE (std::isfinite (after[(size_t) i]) && after[(size_t) i] >= 0.0f && after[(size_t) i] <= 1.0f);
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i])->getParameterID();
        const bool stored = std::any_of (std::begin (cases), std::end (cases), [&id] (const Case& c) { return id == c.id; });
        if (! stored)
        {
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << id;
        }
    }
    EXPECT_EQ (processor.activeSnapshot.load(), 0);
}

//==============================================================================
TEST_F (SnapshotsPage, TypedNamesAreStoredKeyByKeyAndSurviveSaveRecallAndASavedSession)
{
    const juce::String names[] = {
        "Verse 2",
        utf8 ("Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x94 d\xc3\xa9j\xc3\xa0 vu"),   // accents and a dash
        utf8 ("\xe4\xb8\xbb\xe6\xad\x8c \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0"), // CJK
        utf8 ("\xf0\x9f\xa5\x81 take 3 \xf0\x9f\x94\xa5"),                     // emoji beyond U+FFFF
    };

    for (int i = 0; i < 4; ++i)
    {
        juce::String typed;
        auto p = names[i].getCharPointer();
        type (i, names[i], [&]
        {
            typed += p.getAndAdvance();
            ASSERT_EQ (processor.getSnapshotName (i), typed);
        });
        EXPECT_EQ (slot (i).nameEditor.getText(), names[i]);
    }

    // Markup characters are names like any other.
    type (3, " <a href=\"x\">&amp;'</a>");
    const auto lastName = names[3] + " <a href=\"x\">&amp;'</a>";
    EXPECT_EQ (processor.getSnapshotName (3), lastName);

    click (slot (2).saveButton);
    click (slot (1).recallButton); // empty: saves
    click (slot (2).recallButton); // populated: recalls
    const juce::String expected[] = { names[0], names[1], names[2], lastName };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (processor.getSnapshotName (i), expected[i]);
        EXPECT_EQ (slot (i).nameEditor.getText(), expected[i]);
    }

    // The session as the host saves it, loaded into a new instance with its own editor.
    const auto session = stateOf (processor);
    close();
    TolvaneProcessor restored;
    load (restored, session);
    std::unique_ptr<juce::AudioProcessorEditor> restoredEditor (restored.createEditorIfNeeded());
    auto& restoredPage = *dynamic_cast<TolvaneEditor&> (*restoredEditor).snapshotsTab;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (restored.getSnapshotName (i), expected[i]);
        EXPECT_EQ (restoredPage.slots[(size_t) i].nameEditor.getText(), expected[i]);
    }
    EXPECT_EQ (stateOf (restored), session);
    restored.editorBeingDeleted (restoredEditor.get());
}

TEST_F (SnapshotsPage, EmptyingAFieldStoresEveryShorterNameDownToNothing)
{
    type (1, "Bridge");
    for (const char* left : { "Bridg", "Brid", "Bri", "Br", "B", "" })
    {
        backspace (1);
        EXPECT_EQ (processor.getSnapshotName (1), left);
    }
    click (slot (1).saveButton);
    click (slot (1).recallButton);
    EXPECT_EQ (slot (1).nameEditor.getText(), "");
    EXPECT_EQ (processor.getSnapshotName (1), "");
}

TEST_F (SnapshotsPage, PastedNamesAreCutToWhatASavedSessionLoadsAgain)
{
    // Four fields filled to the limit with the characters that take the most room in a saved
    // session, then pastes that overflow: every one must come back from the saved session.
    const auto widest = juce::String::charToString ((juce::juce_wchar) 0x10fffd);
    auto& a = slot (0).nameEditor;
    a.insertTextAtCaret (juce::String::repeatedString (widest, 100000));
    pump();
    EXPECT_EQ (a.getTotalNumChars(), Page::kMaxNameLength);

    // A paste into a nearly full field takes what fits.
    auto& b = slot (1).nameEditor;
    b.insertTextAtCaret (juce::String::repeatedString ("x", Page::kMaxNameLength - 3));
    b.insertTextAtCaret (utf8 ("\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94"));
    pump();
    EXPECT_EQ (b.getText(), juce::String::repeatedString ("x", Page::kMaxNameLength - 3) + utf8 ("\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94"));

    // Damaged clipboard text: codes XML cannot carry are dropped, the rest is kept.
    juce::String damaged ("ok");
    for (juce::juce_wchar bad : { 0xd800, 0xdfff, 0x110000, 0x1fffff })
        damaged += juce::String::charToString (bad) + "|";
    auto& c = slot (2).nameEditor;
    c.insertTextAtCaret (damaged);
    pump();
    EXPECT_EQ (c.getText(), "ok||||");

    slot (3).nameEditor.insertTextAtCaret (juce::String::repeatedString (utf8 ("\xf0\x9f\xa5\x81"), 5000));
    pump();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (processor.getSnapshotName (i), slot (i).nameEditor.getText()) << i;
        EXPECT_LE (processor.getSnapshotName (i).length(), Page::kMaxNameLength);
    }

    TolvaneProcessor restored;
    load (restored, stateOf (processor));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (restored.getSnapshotName (i), processor.getSnapshotName (i)) << "slot " << i << " lost its name";
}

//==============================================================================
TEST_F (SnapshotsPage, AStateWithTwoSlotsLoadedWhileThePageIsOpen)
{
    for (int i = 0; i < 4; ++i)
    {
        type (i, "old " + juce::String (i));
        click (slot (i).saveButton);
    }
    ASSERT_EQ (processor.activeSnapshot.load(), 3);

    // The host loads a session whose state holds only slots A and B, with B active.
    load (processor, editedFreshState ([] (juce::XmlElement& xml)
    {
        auto* snapshots = xml.getChildByName ("snapshots");
        snapshots->removeChildElement (snapshots->getChildByName ("S3"), true);
        snapshots->removeChildElement (snapshots->getChildByName ("S2"), true);
        auto* slotA = snapshots->getChildByName ("S0");
        slotA->setAttribute ("name", "loaded A");
        slotA->setAttribute ("decay", 0.9);
        slotA->setAttribute ("populated", 1);
        snapshots->getChildByName ("S1")->setAttribute ("name", "loaded B");
        xml.setAttribute ("activeSnapshot", 1);
    }));
    pump (1000); // the 250 ms refresh, with room for a busy machine

    // The fields follow the loaded names, so no keystroke writes an old name over a loaded one.
    const char* const shown[] = { "loaded A", "loaded B", "", "" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (slot (i).nameEditor.getText(), shown[i]) << i;

    const auto image = render();
    const bool populated[] = { true, false, false, false };
    for (int i = 0; i < 4; ++i)
    {
        const auto look = lookOf (image, slot (i).card);
        EXPECT_EQ (look.letterInAccent, populated[i]) << i;
        EXPECT_EQ (look.activeMark, i == 1) << i;
        EXPECT_EQ (look.statusWidth >= kPopulatedWidthMin, populated[i]) << i;
    }

    // The missing slots: Save and name edits change nothing, Recall only shows the names again.
    const auto session = stateOf (processor);
    const auto values = valuesOf (processor);
    for (int i : { 2, 3 })
    {
        type (i, "typed");
        EXPECT_EQ (slot (i).nameEditor.getText(), "") << "a field shows a name its slot does not hold";
        click (slot (i).saveButton);
        click (slot (i).recallButton);
        EXPECT_EQ (slot (i).nameEditor.getText(), "");
        EXPECT_FALSE (processor.isSnapshotPopulated (i));
        for (int k : { 0, 1 })
            EXPECT_EQ (slot (k).nameEditor.getText(), shown[k]);
    }
    pump (1000); // the 250 ms refresh, with room for a busy machine
    EXPECT_EQ (stateOf (processor), session);
    EXPECT_EQ (valuesOf (processor), values);
    EXPECT_EQ (processor.activeSnapshot.load(), 1);

    // The slots it has work as ever.
    type (1, "!");
    EXPECT_EQ (processor.getSnapshotName (1), "loaded B!");
    click (slot (0).recallButton);
    EXPECT_NEAR (processor.apvts.getParameter ("decay")->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ (processor.activeSnapshot.load(), 0);
}

TEST_F (SnapshotsPage, HostLoadsOnItsOwnThreadWhileThePageIsWorked)
{
    TolvaneProcessor four;
    four.setSnapshotName (0, "four A");
    four.saveSnapshot (2);
    const juce::MemoryBlock sessions[] = {
        stateOf (four),
        editedFreshState ([] (juce::XmlElement& xml)
        {
            auto* snapshots = xml.getChildByName ("snapshots");
            for (const char* gone : { "S3", "S2", "S1" })
                snapshots->removeChildElement (snapshots->getChildByName (gone), true);
            snapshots->getChildByName ("S0")->setAttribute ("name", "one slot");
        }),
        editedFreshState ([] (juce::XmlElement& xml) { xml.deleteAllChildElementsWithTagName ("snapshots"); }),
    };

    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 };
    std::thread host ([&]
    {
        for (int i = 0; running.load(); ++i)
        {
            load (processor, sessions[i % 3]);
            loads.fetch_add (1);
        }
    });

    // The message thread: clicks, keys, the timer and paints, as a user and the page would.
    // Work it for at least half a second, 30 loads and 20 rounds, however busy the machine is (a
    // loaded machine gives the message thread few rounds in half a second); give up after 60 s.
    int round = 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (; juce::Time::getMillisecondCounterHiRes() < start + 60000.0
           && (juce::Time::getMillisecondCounterHiRes() < start + 500.0 || loads.load() < 30 || round < 20);
         ++round)
    {
        const int i = round % 4;
        type (i, juce::String (round % 10));
        click (round % 3 == 0 ? slot (i).saveButton : slot (i).recallButton);
        if (round % 5 == 0)
            render();
    }
    running = false;
    host.join();
    EXPECT_GE (round, 20);
    EXPECT_GE (loads.load(), 30);

    // Once the loads stop, every field shows its slot's stored name within a refresh.
    pump (1000); // the 250 ms refresh, with room for a busy machine
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (slot (i).nameEditor.getText(), processor.getSnapshotName (i)) << i;
    TolvaneProcessor again;
    load (again, stateOf (processor));
    EXPECT_EQ (stateOf (again), stateOf (processor));
}

//==============================================================================
// Review shots: the SNAPSHOTS page with two populated, named slots (B active) at the design size
// and the largest size, written to shots/snapshots-<width>.png under the working directory.
TEST_F (SnapshotsPage, RendersTwoNamedSlotsAtDesignAndLargestSizeToPng)
{
    type (0, utf8 ("Verse \xe2\x80\x94 tight room"));
    click (slot (0).saveButton);
    moveEveryParameter (processor, 0.6f);
    type (1, "Chorus, big and wide");
    click (slot (1).saveButton);

    // A clicked button shows itself pressed until it has been painted once and 100 ms have passed.
    render();
    pump (150);

    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());
    for (int width : { 1280, 1920 })
    {
        editor->setSize (width, width * 860 / 1280);
        const auto image = render();
        ASSERT_EQ (image.getWidth(), width);

        const auto file = dir.getChildFile ("snapshots-" + juce::String (width) + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
    }
}
