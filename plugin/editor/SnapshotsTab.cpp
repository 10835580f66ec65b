#include "SnapshotsTab.h"

namespace
{
constexpr int kRefreshIntervalMs = 250;
constexpr float kCardCorner = 12.0f;
constexpr int kStatusAboveBottom = 112;     // the state's 16-unit line
constexpr int kActiveMarkAboveBottom = 96;  // the active mark's 14-unit line, 6 above the name field

const juce::Colour kCardTop { 0xff171b22 };
const juce::Colour kCardBottom { 0xff11151b };
const juce::Colour kFieldBackground { 0x33000000 };

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** A character the saved session can carry: XML has no reference for a lone surrogate or for a
    code beyond U+10FFFF, and the loader would refuse the whole session over one. Such codes only
    come from damaged text on the clipboard. */
bool isStorable (juce::juce_wchar c) noexcept
{
    const auto code = (juce::uint32) c;
    return code != 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
}

/** Lets into a name field what fits its length and can be stored; the rest of a paste is dropped. */
class NameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        const int room = TolvaneEditor::SnapshotsTab::kMaxNameLength
                         - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());

        juce::String kept;
        int count = 0;
        for (auto p = newInput.getCharPointer(); count < room && ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (isStorable (c))
            {
                kept += c;
                ++count;
            }
        }
        return kept;
    }
};

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height,
               juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (Fonts::FontOptions (height).withStyle ("Semibold"));
    g.drawText (text, box, justification, true);
}
} // namespace

//==============================================================================
TolvaneEditor::SnapshotsTab::SnapshotsTab (TolvaneProcessor& processor) : processorRef (processor)
{
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        auto& slot = slots[(size_t) i];
        slot.letter = juce::String::charToString ((juce::juce_wchar) ('A' + i));

        addAndMakeVisible (slot.recallButton);
        slot.recallButton.setButtonText ("Recall");
        slot.recallButton.onClick = [this, i] { recall (i); };

        addAndMakeVisible (slot.saveButton);
        slot.saveButton.setButtonText ("Save");
        slot.saveButton.onClick = [this, i] { save (i); };

        auto& field = slot.nameEditor;
        addAndMakeVisible (field);
        field.setMultiLine (false);
        field.setTextToShowWhenEmpty (utf8 ("name this snapshot\xe2\x80\xa6"), Palette::text4);
        field.setColour (juce::TextEditor::backgroundColourId, kFieldBackground);
        field.setColour (juce::TextEditor::outlineColourId, Palette::ruleStrong);
        field.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
        field.setColour (juce::TextEditor::textColourId, Palette::text);
        field.setFont (Fonts::FontOptions (11.5f).withStyle ("Semibold"));
        field.setJustification (juce::Justification::centred);
        field.setInputFilter (new NameFilter(), true);
        field.setText (processorRef.getSnapshotName (i), false);
        namesLastSeen[(size_t) i] = field.getText();
        field.onTextChange = [this, i] { nameEdited (i); };
    }

    startTimer (kRefreshIntervalMs);
}

TolvaneEditor::SnapshotsTab::~SnapshotsTab() { stopTimer(); }

//==============================================================================
void TolvaneEditor::SnapshotsTab::resized()
{
    auto area = juce::Rectangle<int> (24, 80, juce::jmax (0, getWidth() - 48), juce::jmax (0, getHeight() - 160));
    const int columnWidth = area.getWidth() / 4 - 16;

    for (auto& slot : slots)
    {
        slot.card = area.removeFromLeft (juce::jmin (columnWidth, area.getWidth())).reduced (4);
        area.removeFromLeft (juce::jmin (16, area.getWidth()));

        const auto& card = slot.card;
        const int buttonWidth = juce::jmin (card.getWidth() - 24, (card.getWidth() - 24) / 2 - 4);
        slot.nameEditor.setBounds (card.getX() + 12, card.getBottom() - 76, card.getWidth() - 24, 24);
        slot.recallButton.setBounds (card.getX() + 12, card.getBottom() - 38, buttonWidth, 28);
        slot.saveButton.setBounds (card.getX() + 12 + buttonWidth + 8, card.getBottom() - 38,
                                   juce::jmax (0, card.getWidth() - buttonWidth - 32), 28);
    }
}

//==============================================================================
void TolvaneEditor::SnapshotsTab::paint (juce::Graphics& g)
{
    drawText (g, "SNAPSHOTS", { 24, 24, 400, 22 }, 15.0f, Palette::text, juce::Justification::centredLeft);
    drawText (g, utf8 ("Save full plugin state to 4 slots \xe2\x80\x94 recall instantly for A/B/C/D comparison."),
              { 24, 48, 700, 16 }, 10.0f, Palette::text3, juce::Justification::centredLeft);

    const int active = processorRef.activeSnapshot.load();
    for (int i = 0; i < (int) slots.size(); ++i)
        paintCard (g, slots[(size_t) i], processorRef.isSnapshotPopulated (i), i == active);
}

void TolvaneEditor::SnapshotsTab::paintCard (juce::Graphics& g, const Slot& slot, bool populated, bool active) const
{
    const auto& card = slot.card;
    const auto body = card.toFloat();

    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, body.getY(), kCardBottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, kCardCorner);

    g.setColour (active ? Palette::accent.withAlpha ((juce::uint8) 0x99) : Palette::rule);
    g.drawRoundedRectangle (body, kCardCorner, active ? 2.0f : 1.0f);

    drawText (g, slot.letter, card.withTrimmedBottom (juce::jmin (80, card.getHeight())), 54.0f,
              populated ? Palette::accent : Palette::text4, juce::Justification::centred);
    // The state and the active mark stand just above the name field (which begins 76 above the
    // card's bottom), where the field cannot cover them.
    drawText (g, populated ? "POPULATED" : "EMPTY",
              { card.getX(), card.getBottom() - kStatusAboveBottom, card.getWidth(), 16 }, 10.0f, Palette::text3,
              juce::Justification::centredTop);
    if (active)
        drawText (g, utf8 ("\xc2\xb7 ACTIVE \xc2\xb7"),
                  { card.getX(), card.getBottom() - kActiveMarkAboveBottom, card.getWidth(), 14 }, 9.0f,
                  Palette::accent, juce::Justification::centredTop);
}

//==============================================================================
void TolvaneEditor::SnapshotsTab::recall (int slot)
{
    // Sets each stored value with its own host notification (an empty slot is saved into
    // instead); a slot the loaded state lacks changes nothing, but the names are shown anew.
    processorRef.recallSnapshot (slot);
    showStoredNames();
    repaint();
}

void TolvaneEditor::SnapshotsTab::save (int slot)
{
    processorRef.saveSnapshot (slot); // keeps the slot's name
    repaint();
}

void TolvaneEditor::SnapshotsTab::nameEdited (int slot)
{
    auto& field = slots[(size_t) slot].nameEditor;
    processorRef.setSnapshotName (slot, field.getText());
    namesLastSeen[(size_t) slot] = processorRef.getSnapshotName (slot);

    // A slot the loaded state lacks takes no name: its field keeps showing what is stored.
    if (field.getText() != namesLastSeen[(size_t) slot])
        field.setText (namesLastSeen[(size_t) slot], false);
}

void TolvaneEditor::SnapshotsTab::showStoredNames()
{
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        namesLastSeen[(size_t) i] = processorRef.getSnapshotName (i);
        slots[(size_t) i].nameEditor.setText (namesLastSeen[(size_t) i], false);
    }
}

void TolvaneEditor::SnapshotsTab::showNamesChangedElsewhere()
{
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        auto stored = processorRef.getSnapshotName (i);
        if (stored != namesLastSeen[(size_t) i])
        {
            slots[(size_t) i].nameEditor.setText (stored, false);
            namesLastSeen[(size_t) i] = std::move (stored);
        }
    }
}

void TolvaneEditor::SnapshotsTab::timerCallback()
{
    showNamesChangedElsewhere();
    repaint();
}
