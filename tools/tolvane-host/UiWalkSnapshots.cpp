// The SNAPSHOTS page walked through the host's window: a name typed into slot B, Save, a parameter
// moved by the host, Recall; then the host's saved state, loaded into a new instance, still holds
// the name, the populated slot and the active slot. The page starts 62 units down the window; its
// cards are 284 x 630 at x 28, 336, 644 and 952, y 84 of the page.

#include "UiWalkSteps.h"

namespace host::walk
{
namespace
{
constexpr int kSlotB = 1;
const juce::String kName = "Verse 2";

juce::Rectangle<float> slotCard (int slot) { return { 28.0f + 308.0f * (float) slot, kPageTop + 84.0f, 284.0f, 630.0f }; }
juce::Rectangle<float> nameField (int slot) { return { slotCard (slot).getX() + 12.0f, slotCard (slot).getBottom() - 76.0f, 260.0f, 24.0f }; }
juce::Rectangle<float> recallButton (int slot) { return { slotCard (slot).getX() + 12.0f, slotCard (slot).getBottom() - 38.0f, 126.0f, 28.0f }; }
juce::Rectangle<float> saveButton (int slot) { return { slotCard (slot).getX() + 146.0f, slotCard (slot).getBottom() - 38.0f, 126.0f, 28.0f }; }

/** What the plug-in's own state says of a slot, read from the state the host saves. */
struct SlotState
{
    juce::String name;
    bool populated = false;
    int active = -1;
};

SlotState slotInState (const juce::MemoryBlock& hostState, int slot)
{
    SlotState s;
    if (const auto xml = pluginStateOf (hostState))
    {
        s.active = xml->getIntAttribute ("activeSnapshot", -1);
        if (auto* snapshots = xml->getChildByName ("snapshots"))
            if (auto* child = snapshots->getChildByName ("S" + juce::String (slot)))
            {
                s.name = child->getStringAttribute ("name");
                s.populated = child->getBoolAttribute ("populated");
            }
    }
    return s;
}

/** A parameter moved the way the host moves one, on its UI thread after its queued changes. */
void hostSets (Walk& w, const juce::String& setting)
{
    w.pump (60);
    juce::String error;
    w.check.expect (applySettings (w.plugin, { setting }, error), "SNAPSHOTS: the host sets " + setting + ": " + error);
    w.pump (100);
}
} // namespace

void walkSnapshots (Walk& w, const juce::String& bundlePath)
{
    showTab (w, 2);

    // Keys go where the keyboard focus is: type once the field shows that it has it (its outline
    // lights up), not before the click has been handled.
    const auto unfocused = w.grabEditor();
    w.click (nameField (kSlotB).getCentre());
    w.waitFor ([&] { return differingFraction (unfocused, w.grabEditor(), w.toPixels (nameField (kSlotB)), 24) > 0.05f; }, kPatienceMs);
    w.type (kName);
    w.waitFor ([&] { return slotInState (stateOf (w.plugin), kSlotB).name == kName; }, kPatienceMs);
    const auto named = slotInState (stateOf (w.plugin), kSlotB);
    w.check.expect (named.name == kName, "SNAPSHOTS: typing into slot B's name field names the slot \"" + kName + "\", the state says \""
                                             + named.name + "\"");
    w.shot ("snapshots-named");

    w.click (saveButton (kSlotB).getCentre());
    w.waitFor ([&] { return slotInState (stateOf (w.plugin), kSlotB).populated; }, kPatienceMs);
    const float saved = w.watch.plain ("drywet");
    const auto afterSave = slotInState (stateOf (w.plugin), kSlotB);
    w.check.expect (afterSave.populated && afterSave.active == kSlotB,
                    "SNAPSHOTS: Save fills slot B and makes it active (populated " + juce::String (afterSave.populated ? "yes" : "no")
                        + ", active slot " + juce::String (afterSave.active) + ")");
    w.shot ("snapshots-saved");

    hostSets (w, "drywet=75");
    w.check.expect (std::abs (w.watch.plain ("drywet") - 75.0f) < 0.1f, "SNAPSHOTS: the host moves \"drywet\" to 75 %");
    w.click (recallButton (kSlotB).getCentre());
    w.waitFor ([&] { return std::abs (w.watch.plain ("drywet") - saved) < 0.1f; }, kPatienceMs);
    w.check.expect (std::abs (w.watch.plain ("drywet") - saved) < 0.1f,
                    "SNAPSHOTS: Recall of slot B brings \"drywet\" back to " + juce::String (saved, 1) + " % in the host, it is "
                        + juce::String (w.watch.plain ("drywet"), 1) + " %");
    w.shot ("snapshots-recalled");

    // The session the host saves, opened in a new instance of the plug-in.
    juce::String error;
    auto other = loadPlugin (bundlePath, 48000.0, 512, error);
    if (! w.check.expect (other != nullptr, "SNAPSHOTS: a second instance loads: " + error))
        return;
    const auto session = stateOf (w.plugin);
    other->setStateInformation (session.getData(), (int) session.getSize());
    w.pump (100);
    const auto reloaded = slotInState (stateOf (*other), kSlotB);
    w.check.expect (reloaded.name == kName && reloaded.populated && reloaded.active == kSlotB,
                    "SNAPSHOTS: a new instance loaded from the host's saved state has slot B named \"" + reloaded.name
                        + "\", " + (reloaded.populated ? "populated" : "empty") + ", active slot " + juce::String (reloaded.active));
}

} // namespace host::walk
