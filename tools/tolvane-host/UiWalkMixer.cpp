// The MIXER page walked through the host's window: a channel card selects its microphone for the
// focus strip, the strip's controls then move that microphone's parameters and no other, a card's
// mute button leaves the selection alone. The page starts 62 units down the window; the cards lie
// in a column at (14, 34) of the page, 252 x 182 with 6 between them, the focus strip at (276, 12).

#include "UiWalkSteps.h"

namespace host::walk
{
namespace
{
juce::Rectangle<float> card (int mic) { return { 14.0f, kPageTop + 34.0f + 188.0f * (float) mic, 252.0f, 182.0f }; }

/** A point of the card's body away from its buttons, pan strip and read-outs. */
juce::Point<float> cardBody (int mic) { return card (mic).getPosition() + juce::Point<float> (60.0f, 140.0f); }
juce::Point<float> cardMuteButton (int mic) { return card (mic).getPosition() + juce::Point<float> (229.0f, 25.0f); }

const juce::Point<float> kStrip { 276.0f, kPageTop + 12.0f };
const juce::Rectangle<float> kNameplate = juce::Rectangle<float> (16.0f, 14.0f, 700.0f, 60.0f) + kStrip;
const juce::Rectangle<float> kGainKnob = juce::Rectangle<float> (42.0f, 142.0f, 84.0f, 84.0f) + kStrip;
const juce::Rectangle<float> kHpfButton = juce::Rectangle<float> (147.0f, 190.0f, 101.0f, 32.0f) + kStrip;
const juce::Rectangle<float> kFader = juce::Rectangle<float> (562.0f, 298.0f, 112.0f, 422.0f) + kStrip;

juce::String micParam (int mic, const char* suffix) { return "m" + juce::String (mic) + "_" + suffix; }

/** Drags a strip control and expects exactly one parameter to move, with a change gesture. */
void dragOnly (Walk& w, juce::Point<float> from, juce::Point<float> to, const juce::String& id, const juce::String& what)
{
    const auto before = w.watch.values();
    const auto gestures = w.watch.gesturesOf (id);
    w.drag (from, to);
    w.waitFor ([&] { return ! w.watch.changedSince (before).isEmpty() && w.watch.gesturesOf (id).ends > gestures.ends; }, kPatienceMs);
    w.pump (100);
    const auto changed = w.watch.changedSince (before);
    const auto nowGestures = w.watch.gesturesOf (id);
    w.check.expect (changed == juce::StringArray { w.watch.nameOf (id) },
                    "MIXER: " + what + " changes \"" + id + "\" and nothing else; changed: "
                        + (changed.isEmpty() ? juce::String ("nothing") : changed.joinIntoString (", ")));
    w.check.expect (nowGestures.begins > gestures.begins && nowGestures.ends == nowGestures.begins,
                    "MIXER: " + what + " is a change gesture the host hears of (" + juce::String (nowGestures.begins - gestures.begins)
                        + " begun, " + juce::String (nowGestures.ends - gestures.ends) + " ended)");
}

void selectCardThree (Walk& w)
{
    constexpr int mic = 2;
    const auto before = w.grabEditor();
    w.click (cardBody (mic));
    const auto nameplateChanged = [&] (const juce::Image& now) { return differingFraction (before, now, w.toPixels (kNameplate), 16) > 0.02f; };
    w.waitFor ([&] { return nameplateChanged (w.grabEditor()); }, kPatienceMs);
    const auto after = w.shot ("mixer-card-3-selected");
    w.check.expect (nameplateChanged (after),
                    "MIXER: clicking card 3's body puts microphone 3 on the focus strip's nameplate");
    dragOnly (w, kGainKnob.getCentre(), kGainKnob.getCentre().translated (0.0f, -50.0f), micParam (mic, "gain"),
              "dragging the focus strip's GAIN after selecting card 3");
    w.shot ("mixer-gain-dragged");
}

void muteCardTwo (Walk& w)
{
    clickSwitch (w, cardMuteButton (1), micParam (1, "mute"), "MIXER: clicking card 2's M");
    w.shot ("mixer-card-2-muted");

    // The selection stays on microphone 3: the strip's GAIN still moves its gain.
    dragOnly (w, kGainKnob.getCentre(), kGainKnob.getCentre().translated (0.0f, 20.0f), micParam (2, "gain"),
              "GAIN after clicking card 2's M (the selection must stay on card 3)");
}

void dragFader (Walk& w)
{
    // The fader moves from wherever it is grabbed (it does not jump to the pointer).
    dragOnly (w, kFader.getCentre(), kFader.getCentre().translated (0.0f, 80.0f), micParam (2, "fader"),
              "dragging the focus strip's fader down");
    w.shot ("mixer-fader-dragged");
}

void toggleHpf (Walk& w)
{
    clickSwitch (w, kHpfButton.getCentre(), micParam (2, "hpf"), "MIXER: clicking HPF 80");
    w.shot ("mixer-hpf");
}
} // namespace

void walkMixer (Walk& w)
{
    showTab (w, 1);
    selectCardThree (w);
    muteCardTwo (w);
    dragFader (w);
    toggleHpf (w);
}

} // namespace host::walk
