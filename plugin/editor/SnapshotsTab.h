#pragma once

#include "editor/EditorShared.h"

#include <array>

/** The SNAPSHOTS page: four cards for the snapshot slots A to D, each with its letter, its state,
    a name field, Recall and Save. The slot last saved or recalled is marked active.

    The page works the slots only through the processor's slot accessors: the host may load a new
    state on its own thread at any moment, with fewer than four slots, and the accessors are what
    keeps those loads from racing the page. A card whose slot the state lacks shows "EMPTY"; its
    Save and name edits change nothing and its Recall only refreshes the names.

    Names are stored on every change of a field, as typed. The fields take only what a saved
    session can carry and load again (see kMaxNameLength). A field shows its slot's stored name:
    an edit the slot cannot take is undone, and a 250 ms timer repaints the cards and shows names
    that changed elsewhere (a state loaded by the host) in their fields, so that no keystroke writes
    an old name back over a loaded one. */
class TolvaneEditor::SnapshotsTab : public juce::Component, private juce::Timer
{
public:
    /** One card's widgets; `card` is empty until the first layout. */
    struct Slot
    {
        juce::String letter;
        juce::Rectangle<int> card;
        juce::TextButton recallButton;
        juce::TextButton saveButton;
        juce::TextEditor nameEditor;
    };

    /** The longest name a field takes, in characters. A name is written into the saved session
        with every non-ASCII character as a numeric reference of up to ten bytes, and the state
        loader refuses texts beyond a size limit; this keeps four names far inside it (and the
        field responsive), while leaving room for any name worth typing. */
    static constexpr int kMaxNameLength = 256;

    explicit SnapshotsTab (TolvaneProcessor& processor);
    ~SnapshotsTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    TolvaneProcessor& processorRef;
    std::array<Slot, 4> slots;

private:
    void timerCallback() override;

    void recall (int slot);
    void save (int slot);
    void nameEdited (int slot);

    /** Every field shows its slot's stored name. */
    void showStoredNames();
    /** Fields whose stored name changed since the page last wrote or showed it show it anew. */
    void showNamesChangedElsewhere();

    void paintCard (juce::Graphics&, const Slot&, bool populated, bool active) const;

    // The stored name each field was last filled from or wrote; a stored name that differs was
    // changed by something other than this page.
    std::array<juce::String, 4> namesLastSeen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotsTab)
};
