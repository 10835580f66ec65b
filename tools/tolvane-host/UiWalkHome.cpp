// The HOME page walked through the host's window: knobs dragged and double-clicked, the reverb
// remote's program buttons and its bank menu, the Freeze switch. Positions are the page's design
// rectangles (the page starts 62 units down the window).

#include "UiWalk.h"
#include "UiWalkSteps.h"

namespace host::walk
{
namespace
{
// The OUTPUT knob in the card at the top right, BASS in the band's first row, the Freeze switch in
// its second row.
const juce::Rectangle<float> kOutputKnob { 1005.0f, kPageTop + 31.0f, 70.0f, 70.0f };
const juce::Rectangle<float> kBassKnob { 507.0f, kPageTop + 503.0f, 58.0f, 58.0f };
const juce::Rectangle<float> kFreezeButton { 1015.0f, kPageTop + 697.0f, 231.0f, 42.0f };

// The reverb remote sits at (18, 12) of the page; its buttons at (12, 152) of the panel, 80 x 32 each.
const juce::Rectangle<float> kBankButton { 18.0f + 98.0f, kPageTop + 12.0f + 152.0f, 80.0f, 32.0f };
const juce::Rectangle<float> kRegButton { 18.0f + 184.0f, kPageTop + 12.0f + 152.0f, 80.0f, 32.0f };

constexpr int kNumTailChoices = 25;

int tailChoice (const ParameterWatch& watch)
{
    return juce::roundToInt (watch.normalised ("tailType") * (float) (kNumTailChoices - 1));
}

/** A gesture the plug-in began and ended around its edits, as the host sees them. */
juce::String gestureText (ParameterWatch::Gestures before, ParameterWatch::Gestures after)
{
    return juce::String (after.begins - before.begins) + " begun, " + juce::String (after.ends - before.ends) + " ended";
}

void dragOutputUp (Walk& w)
{
    const float before = w.watch.plain ("output");
    const auto gestures = w.watch.gesturesOf ("output");
    w.drag (kOutputKnob.getCentre(), kOutputKnob.getCentre().translated (0.0f, -60.0f));
    w.waitFor ([&] { return w.watch.plain ("output") > before && w.watch.gesturesOf ("output").ends > gestures.ends; }, kPatienceMs);
    const float after = w.watch.plain ("output");
    const auto nowGestures = w.watch.gesturesOf ("output");
    w.check.expect (after > before + 1.0f, "HOME: dragging OUTPUT up raises \"output\" in the host (" + juce::String (before, 1)
                                               + " dB -> " + juce::String (after, 1) + " dB)");
    w.check.expect (nowGestures.begins > gestures.begins && nowGestures.ends == nowGestures.begins,
                    "HOME: the OUTPUT drag is one change gesture the host hears of (" + gestureText (gestures, nowGestures) + ")");
    w.shot ("home-output-raised");
}

void doubleClickBass (Walk& w)
{
    w.drag (kBassKnob.getCentre(), kBassKnob.getCentre().translated (0.0f, -40.0f));
    const auto bassGestures = w.watch.gesturesOf ("bass");
    w.waitFor ([&] { return std::abs (w.watch.plain ("bass")) > 0.05f && w.watch.gesturesOf ("bass").ends > bassGestures.ends; }, kPatienceMs);
    const float moved = w.watch.plain ("bass");
    w.check.expect (std::abs (moved) > 0.5f, "HOME: dragging BASS moves \"bass\" away from 0 dB (now " + juce::String (moved, 1) + " dB)");
    w.pump (500); // a double-click must not pair with the drag's release
    w.doubleClick (kBassKnob.getCentre());
    w.waitFor ([&] { return std::abs (w.watch.plain ("bass")) < 0.05f; }, kPatienceMs);
    const float back = w.watch.plain ("bass");
    w.check.expect (std::abs (back) < 0.05f, "HOME: double-clicking BASS returns \"bass\" to 0 dB (from " + juce::String (moved, 1)
                                                 + " dB, now " + juce::String (back, 1) + " dB)");
    w.shot ("home-bass-double-clicked");
}

void stepProgramsUp (Walk& w)
{
    const int before = tailChoice (w.watch);
    const auto gestures = w.watch.gesturesOf ("tailType");
    for (int i = 0; i < 2; ++i)
    {
        w.click (kRegButton.getCentre());
        w.pump (450); // two separate clicks, not a double-click
    }
    w.waitFor ([&] { return tailChoice (w.watch) == (before + 2) % kNumTailChoices && w.watch.gesturesOf ("tailType").ends >= gestures.ends + 2; },
               kPatienceMs);
    const int after = tailChoice (w.watch);
    const auto nowGestures = w.watch.gesturesOf ("tailType");
    w.check.expect (after == (before + 2) % kNumTailChoices, "HOME: two clicks on REG step \"tailType\" from " + juce::String (before)
                                                                 + " to " + juce::String ((before + 2) % kNumTailChoices) + ", got "
                                                                 + juce::String (after));
    w.check.expect (nowGestures.begins - gestures.begins == 2 && nowGestures.ends - gestures.ends == 2,
                    "HOME: each REG click is one change gesture (" + gestureText (gestures, nowGestures) + ")");
    w.shot ("home-reg-twice");
}

/** BANK opens a menu of the tail programs grouped by bank; the first program of the Hall bank is
    choice 13. The menu is its own window on the screen: the walk finds it, hovers down to the
    fourth item (Off, Algorithmic, the separator, Plate, Hall), waits for the Hall sub-menu and
    clicks its first item. */
void chooseFromBank (Walk& w)
{
    constexpr int kFirstHallChoice = 13;
    const auto gestures = w.watch.gesturesOf ("tailType");
    const auto windows = w.screen.topLevelWindows();
    const auto bankOnScreen = w.toScreen (kBankButton.getCentre());
    w.click (kBankButton.getCentre());
    const auto menu = w.waitForNewWindow (windows, bankOnScreen, kPatienceMs);
    if (! w.check.expect (! menu.isEmpty(), "HOME: clicking BANK opens the bank menu"))
        return;
    w.shot ("home-bank-menu");

    const auto hall = w.hoverMenuItem (menu, menu.getY(), 4);
    if (! w.check.expect (! hall.isEmpty(), "HOME: the bank menu lists Off, Algorithmic and the Plate and Hall banks"))
    {
        w.screen.pressKey (0xff1b); // Escape
        return;
    }

    auto withMenu = windows;
    withMenu.push_back (menu);
    const auto subMenu = w.waitForNewWindow (withMenu, hall.getCentre().translated (hall.getWidth(), 0), kPatienceMs);
    if (! w.check.expect (! subMenu.isEmpty() && subMenu != menu, "HOME: hovering Hall opens its sub-menu"))
    {
        w.screen.pressKey (0xff1b);
        return;
    }
    // Into the sub-menu along the Hall row, as a hand moves, then up to its first item.
    w.screen.moveTo ({ subMenu.getX() + 12, hall.getCentreY() });
    w.pump (120);
    w.shot ("home-bank-hall");
    const auto first = w.hoverMenuItem (subMenu, subMenu.getY(), 1);
    if (! w.check.expect (! first.isEmpty(), "HOME: the Hall sub-menu shows its programs"))
    {
        w.screen.pressKey (0xff1b);
        return;
    }
    w.clickScreen (first.getCentre());
    w.waitFor ([&] { return tailChoice (w.watch) == kFirstHallChoice && w.watch.gesturesOf ("tailType").ends > gestures.ends; }, kPatienceMs);

    const int chosen = tailChoice (w.watch);
    const auto nowGestures = w.watch.gesturesOf ("tailType");
    w.check.expect (chosen == kFirstHallChoice && w.watch.text ("tailType").startsWith ("Hall"),
                    "HOME: the first Hall item sets \"tailType\" to " + juce::String (kFirstHallChoice) + ", got "
                        + juce::String (chosen) + " (" + w.watch.text ("tailType") + ")");
    w.check.expect (nowGestures.begins - gestures.begins == 1 && nowGestures.ends - gestures.ends == 1,
                    "HOME: the bank choice is one change gesture (" + gestureText (gestures, nowGestures) + ")");
    w.check.expect (w.waitFor ([&] { return w.screen.topLevelWindows().size() <= windows.size(); }, kPatienceMs),
                    "HOME: the bank menu closes after the choice");
    w.shot ("home-bank-chosen");
}

void toggleFreeze (Walk& w)
{
    clickSwitch (w, kFreezeButton.getCentre(), "freeze", "HOME: clicking Freeze");
    w.shot ("home-freeze");
}
} // namespace

void walkHome (Walk& w)
{
    showTab (w, 0);
    dragOutputUp (w);
    doubleClickBass (w);
    stepProgramsUp (w);
    chooseFromBank (w);
    toggleFreeze (w);
}

} // namespace host::walk
