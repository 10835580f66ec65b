// `ui-walk BUNDLE [--scale S] [--shots DIR]`: the editor used as a person uses it. The host opens the
// plug-in's editor in a window of its own while an audio thread plays a drum groove through the
// plug-in, then drives the window with real pointer and key events (XTest) at positions worked out
// from the editor's design rectangles (a 1280 x 860 window) times the window's scale. After every
// step it runs its message loop, reads the outcome where a host reads it (its parameter objects, the
// change gestures the plug-in reports, the state it saves) and saves a picture of the window, read
// back from the X server, as a PNG. Faults that only input through the window shows (a child that
// swallows a click, a scale applied twice, a menu that never opens, an edit the host never hears of)
// fail here, one line on stderr each; the exit status is then 1.

#include "Commands.h"
#include "HostSession.h"
#include "UiWalk.h"
#include "UiWalkSteps.h"

#include <algorithm>
#include <map>
#include <iostream>

namespace host
{
namespace walk
{

//==============================================================================
ParameterWatch::ParameterWatch (juce::AudioPluginInstance& p) : plugin (p)
{
    const int count = plugin.getParameters().size();
    gestureBegins = std::vector<std::atomic<int>> ((size_t) count);
    gestureEnds = std::vector<std::atomic<int>> ((size_t) count);
    for (auto* param : plugin.getParameters())
        param->addListener (this);
}

ParameterWatch::~ParameterWatch()
{
    for (auto* param : plugin.getParameters())
        param->removeListener (this);
}

void ParameterWatch::parameterGestureChanged (int index, bool starting)
{
    if (juce::isPositiveAndBelow (index, (int) gestureBegins.size()))
        ++(starting ? gestureBegins : gestureEnds)[(size_t) index];
}

ParameterWatch::Gestures ParameterWatch::gesturesOf (const juce::String& id) const
{
    if (auto* p = findParameter (plugin, id))
    {
        const auto i = (size_t) p->getParameterIndex();
        return { gestureBegins[i].load(), gestureEnds[i].load() };
    }
    return {};
}

std::vector<float> ParameterWatch::values() const
{
    std::vector<float> v;
    for (auto* p : plugin.getParameters())
        v.push_back (p->getValue());
    return v;
}

juce::StringArray ParameterWatch::changedSince (const std::vector<float>& before) const
{
    juce::StringArray changed;
    const auto now = values();
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
        if (std::abs (now[i] - before[i]) > 1.0e-6f)
            changed.add (plugin.getParameters()[(int) i]->getName (64));
    return changed;
}

juce::String ParameterWatch::nameOf (const juce::String& id) const
{
    auto* p = findParameter (plugin, id);
    return p != nullptr ? p->getName (64) : "(no parameter " + id + ")";
}

float ParameterWatch::plain (const juce::String& id) const
{
    if (auto* p = findParameter (plugin, id))
        return p->getText (p->getValue(), 64).getFloatValue();
    return std::numeric_limits<float>::quiet_NaN();
}

juce::String ParameterWatch::text (const juce::String& id) const
{
    if (auto* p = findParameter (plugin, id))
        return p->getText (p->getValue(), 64);
    return {};
}

float ParameterWatch::normalised (const juce::String& id) const
{
    if (auto* p = findParameter (plugin, id))
        return p->getValue();
    return std::numeric_limits<float>::quiet_NaN();
}

//==============================================================================
float differingFraction (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    if (area.isEmpty())
        return 0.0f;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    if (pa.pixelFormat != pb.pixelFormat)
        return 1.0f;
    // Byte by byte: every format's colour bytes compare alike, and an alpha byte of two opaque
    // pictures never differs.
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* rowA = pa.getPixelPointer (area.getX(), y);
        const auto* rowB = pb.getPixelPointer (area.getX(), y);
        for (int x = 0; x < area.getWidth(); ++x, rowA += pa.pixelStride, rowB += pb.pixelStride)
        {
            int d = 0;
            for (int c = 0; c < juce::jmin (3, pa.pixelStride); ++c)
                d = juce::jmax (d, std::abs ((int) rowA[c] - (int) rowB[c]));
            differing += d > tolerance ? 1 : 0;
        }
    }
    return (float) differing / (float) (area.getWidth() * area.getHeight());
}

//==============================================================================
Walk::Walk (juce::AudioPluginInstance& p, XScreen& s, Checker& c, float wantedScale, const juce::File& shots)
    : plugin (p), screen (s), check (c), watch (p), requestedScale (wantedScale), shotsDir (shots)
{
}

Walk::~Walk()
{
    close();
    while (writers.getNumJobs() > 0)
        sleepMs (20);
}

bool Walk::open()
{
    window = std::make_unique<EditorWindow> (plugin);
    shownTab = 0;
    if (! check.expect (window->get() != nullptr, "the plug-in creates its editor"))
        return false;

    const auto wanted = juce::Point<float> (kDesignWidth, kDesignHeight) * requestedScale;
    if (std::abs (requestedScale - 1.0f) > 1.0e-3f)
    {
        // The host resizes its window; the plug-in's view follows through the VST3 size calls.
        window->get()->setSize (juce::roundToInt (wanted.x), juce::roundToInt (wanted.y));
    }
    waitFor ([this] { return drawn(); }, 6000);

    auto* editor = window->get();
    scale = (float) editor->getWidth() / (float) kDesignWidth;
    const bool sized = std::abs (editor->getWidth() - wanted.x) <= 1.0f && std::abs (editor->getHeight() - wanted.y) <= 1.0f;
    check.expect (sized, "the window takes the size " + juce::String (juce::roundToInt (wanted.x)) + " x "
                             + juce::String (juce::roundToInt (wanted.y)) + " at scale " + juce::String (requestedScale)
                             + ", got " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));

    const auto area = editor->getScreenBounds();
    if (! check.expect (screen.getBounds().contains (area), "the window " + area.toString() + " fits on the screen "
                                                                + screen.getBounds().toString()))
        return false;
    return check.expect (drawn(), "the plug-in draws its editor into the host's window (" + area.toString() + ")");
}

void Walk::close()
{
    if (window == nullptr)
        return;
    screen.moveTo ({ 0, 0 });
    window.reset();
    pump (150);
}

bool Walk::drawn() const
{
    // The host's part of the window is black; the plug-in's editor is not.
    if (window == nullptr || window->get() == nullptr)
        return false;
    const auto image = grabEditor();
    if (! image.isValid())
        return false;
    const juce::Image black (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
    return differingFraction (image, black, image.getBounds(), 8) > 0.9f;
}

void Walk::pump (int ms) const { pumpFor (ms); }

bool Walk::waitFor (const std::function<bool()>& condition, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        pump (20);
    }
    return true;
}

juce::Point<int> Walk::toScreen (juce::Point<float> design) const
{
    const auto origin = window->get()->getScreenPosition();
    return origin + (design * scale).roundToInt();
}

juce::Rectangle<int> Walk::toPixels (juce::Rectangle<float> design) const
{
    return (design * scale).getSmallestIntegerContainer();
}

void Walk::moveTo (juce::Point<float> design)
{
    screen.moveTo (toScreen (design));
    pump (30);
}

void Walk::click (juce::Point<float> design)
{
    moveTo (design);
    screen.pressButton (true);
    pump (30);
    screen.pressButton (false);
    pump (60);
}

void Walk::doubleClick (juce::Point<float> design)
{
    // The four button events go to the server back to back, as a quick hand makes them: the
    // editor reads their server times, and a click held longer than a moment (which a busy message
    // loop between them would make it) no longer pairs into a double-click.
    moveTo (design);
    for (int i = 0; i < 2; ++i)
    {
        screen.pressButton (true);
        sleepMs (15);
        screen.pressButton (false);
        sleepMs (40);
    }
    pump (100);
}

void Walk::drag (juce::Point<float> from, juce::Point<float> to, int steps)
{
    moveTo (from);
    screen.pressButton (true);
    pump (30);
    for (int i = 1; i <= steps; ++i)
    {
        screen.moveTo (toScreen (from + (to - from) * ((float) i / (float) steps)));
        pump (15);
    }
    pump (30);
    screen.pressButton (false);
    pump (60);
}

void Walk::type (const juce::String& text)
{
    for (auto c : text)
    {
        screen.typeCharacter ((char) c);
        pump (15);
    }
    pump (60);
}

void Walk::clickScreen (juce::Point<int> position)
{
    // Held as long as a hand holds it: popup menus look at the button on a 50 ms timer.
    screen.moveTo (position);
    pump (80);
    screen.pressButton (true);
    pump (120);
    screen.pressButton (false);
    pump (80);
}

juce::Rectangle<int> Walk::waitForNewWindow (const std::vector<juce::Rectangle<int>>& before, juce::Point<int> near,
                                             int timeoutMs)
{
    const auto newest = [&]
    {
        juce::Rectangle<int> found;
        float nearest = std::numeric_limits<float>::max();
        for (const auto& r : screen.topLevelWindows())
            if (std::find (before.begin(), before.end(), r) == before.end() && r.getWidth() > 8 && r.getHeight() > 8)
                if (const float d = (float) r.getConstrainedPoint (near).getDistanceFrom (near); d < nearest)
                {
                    nearest = d;
                    found = r;
                }
        return found;
    };
    if (! waitFor ([&] { return ! newest().isEmpty(); }, timeoutMs))
        return {};
    // A menu window is placed and sized after it first appears, and painted after that.
    pump (200);
    return newest();
}

namespace
{
/** The colour most pixels of row `y` have. */
juce::Colour dominantColourOfRow (const juce::Image& image, int y)
{
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int x = 0; x < image.getWidth(); ++x)
        ++counts[pixels.getPixelColour (x, y).getARGB()];
    const auto most = std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    return juce::Colour (most->first);
}

bool farApart (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())) > 24;
}
} // namespace

juce::Rectangle<int> Walk::hoverMenuItem (juce::Rectangle<int> menu, int fromY, int n)
{
    constexpr int kLeastItemHeight = 10; // a separator is a line
    constexpr int kPatienceMs = 3000;

    // A highlighted item is a band of rows whose background is not the menu's, the colour most rows
    // have. The lit bands of the menu as it looks now:
    const auto litBands = [&]
    {
        const auto now = screen.grab (menu);
        std::vector<juce::Colour> rows;
        std::map<juce::uint32, int> rowCounts;
        for (int row = 0; row < now.getHeight(); ++row)
        {
            rows.push_back (dominantColourOfRow (now, row));
            ++rowCounts[rows.back().getARGB()];
        }
        const auto background = juce::Colour (std::max_element (rowCounts.begin(), rowCounts.end(),
                                                                [] (const auto& a, const auto& b) { return a.second < b.second; })
                                                  ->first);
        std::vector<juce::Range<int>> bands;
        for (int row = 0; row < (int) rows.size(); ++row)
        {
            if (! farApart (rows[(size_t) row], background))
                continue;
            const int top = row;
            while (row + 1 < (int) rows.size() && farApart (rows[(size_t) row + 1], background))
                ++row;
            if (row + 1 - top >= kLeastItemHeight)
                bands.emplace_back (menu.getY() + top, menu.getY() + row + 1);
        }
        return bands;
    };

    int found = 0;
    for (int y = juce::jmax (fromY, menu.getY() + 2); y < menu.getBottom() - 1; y += 3)
    {
        // The menu may keep its old highlight a while (it allows for a pointer heading for a
        // sub-menu): wait until the item under the pointer lights. Under a separator or the
        // menu's edge nothing does; a highlight that lags longer is caught a few rows further
        // down the same item.
        screen.moveTo ({ menu.getX() + menu.getWidth() / 3, y });
        const auto moved = juce::Time::getMillisecondCounter();
        juce::Range<int> under;
        waitFor (
            [&]
            {
                const auto bands = litBands();
                for (const auto& band : bands)
                    if (band.contains (y))
                        under = band;
                const auto waited = juce::Time::getMillisecondCounter() - moved;
                return ! under.isEmpty() || waited > (bands.empty() ? 150u : 700u);
            },
            kPatienceMs);
        if (under.isEmpty())
            continue;
        if (++found == n)
            return { menu.getX(), under.getStart(), menu.getWidth(), under.getLength() };
        y = under.getEnd();
    }
    return {};
}

juce::Image Walk::grabEditor() const
{
    if (window == nullptr || window->get() == nullptr)
        return {};
    return screen.grab (window->get()->getScreenBounds());
}

juce::Image Walk::shot (const juce::String& name)
{
    pump (120); // a few of the editor's 41 ms repaints
    auto image = grabEditor();
    if (! image.isValid())
    {
        check.fail (name + ": no picture of the window could be read back");
        return image;
    }
    const auto file = shotsDir.getChildFile (juce::String (++shotCount).paddedLeft ('0', 2) + "-" + name + ".png");
    // Written on a thread of its own: encoding a big picture takes longer than a step of the walk.
    writers.addJob (
        [file, image, this]
        {
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            check.expect (out.openedOk() && png.writeImageToStream (image, out), "cannot write " + file.getFullPathName());
        });
    return image;
}


//==============================================================================
void showTab (Walk& w, int index)
{
    if (w.shownTab == index)
        return;
    const auto area = w.toPixels (kPageArea);
    const auto before = w.grabEditor();
    w.click (tabButton (index).getCentre());
    w.shownTab = index;
    // A page's first paint at a large scale on a busy machine takes a while: wait until the page
    // area has changed and then holds still (its meters aside).
    w.waitFor ([&] { return differingFraction (before, w.grabEditor(), area, 6) > 0.01f; }, kPatienceMs);
    auto last = w.grabEditor();
    w.waitFor (
        [&]
        {
            const auto now = w.grabEditor();
            const bool still = differingFraction (last, now, area, 6) < 0.01f;
            last = now;
            return still;
        },
        2000);
}

void clickSwitch (Walk& w, juce::Point<float> at, const juce::String& id, const juce::String& what)
{
    const bool before = w.watch.normalised (id) > 0.5f;
    const auto values = w.watch.values();
    const auto gestures = w.watch.gesturesOf (id);
    w.click (at);
    w.waitFor ([&] { return (w.watch.normalised (id) > 0.5f) != before && w.watch.gesturesOf (id).ends > gestures.ends; }, kPatienceMs);
    w.pump (60);
    const auto changed = w.watch.changedSince (values);
    const auto now = w.watch.gesturesOf (id);
    w.check.expect (changed == juce::StringArray { w.watch.nameOf (id) },
                    what + " switches \"" + id + "\" " + (before ? "off" : "on") + " and changes nothing else; changed: "
                        + (changed.isEmpty() ? juce::String ("nothing") : changed.joinIntoString (", ")));
    w.check.expect (now.begins - gestures.begins == 1 && now.ends - gestures.ends == 1,
                    what + " is one change gesture the host hears of (" + juce::String (now.begins - gestures.begins)
                        + " begun, " + juce::String (now.ends - gestures.ends) + " ended)");
}
} // namespace walk

//==============================================================================
namespace
{
using namespace walk;

const char* const kPageNames[] = { "home", "mixer", "snapshots", "prefs" };

// The pages are dark on dark, so a small colour step counts as a change.
constexpr int kPageTolerance = 6;
// Meters and live read-outs move by themselves while audio plays: a page counts as changed when
// clearly more of it changes than changes between two pictures of one page a moment apart. The
// PREFS page, mostly text, differs from an empty page in about 2 % of its area.
constexpr float kPageChangedAtLeast = 0.01f;
constexpr float kNothingChanged = 0.02f;

/** Each tab button shows its page: the button lights and the page area shows a page of its own;
    clicking the tab already shown changes nothing. */
void walkTabs (Walk& w, Checker& check)
{
    const auto pageArea = w.toPixels (kPageArea);
    std::array<juce::Image, 4> pages;
    std::array<float, 4> restless {}; // how much of each page changes by itself
    const auto look = [&] (int tab, const juce::String& name)
    {
        pages[(size_t) tab] = w.shot (name);
        w.pump (250);
        restless[(size_t) tab] = differingFraction (pages[(size_t) tab], w.grabEditor(), pageArea, kPageTolerance);
    };
    const auto differ = [&] (int a, int b)
    {
        const float changed = differingFraction (pages[(size_t) a], pages[(size_t) b], pageArea, kPageTolerance);
        return std::pair<bool, juce::String> (changed > juce::jmax (kPageChangedAtLeast, 3.0f * juce::jmax (restless[(size_t) a], restless[(size_t) b])),
                                              juce::String (100.0f * changed, 1) + " % of the page area changed, "
                                                  + juce::String (100.0f * restless[(size_t) a], 1) + " % and "
                                                  + juce::String (100.0f * restless[(size_t) b], 1) + " % change by themselves");
    };

    look (0, "home-at-opening");
    int shown = 0;
    for (const int tab : { 1, 2, 3, 0 })
    {
        const juce::String name (kPageNames[tab]);
        const auto before = pages[(size_t) shown];
        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        w.click (tabButton (tab).getCentre());
        w.shownTab = tab;
        w.waitFor ([&] { return differingFraction (before, w.grabEditor(), pageArea, kPageTolerance) > kPageChangedAtLeast; }, kPatienceMs);
        std::cout << "ui-walk: the " << name << " page had replaced the " << kPageNames[shown] << " page "
                  << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - clicked) << " ms after the click" << std::endl;
        look (tab, "tab-" + name);

        const auto button = w.toPixels (tabButton (tab).reduced (4.0f));
        check.expect (differingFraction (before, pages[(size_t) tab], button) > 0.2f, "the " + name + " tab button lights up when clicked");
        const auto [changed, how] = differ (shown, tab);
        check.expect (changed, "clicking the " + name + " tab shows its page instead of " + kPageNames[shown] + " (" + how + ")");
        shown = tab;
    }

    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
        {
            const auto [changed, how] = differ (a, b);
            check.expect (changed, juce::String ("the ") + kPageNames[a] + " and " + kPageNames[b] + " pages look different (" + how + ")");
        }

    w.click (tabButton (0).getCentre());
    const auto again = w.shot ("tab-home-again");
    const float changed = differingFraction (pages[0], again, pageArea, kPageTolerance);
    check.expect (changed < kNothingChanged, "clicking the tab already shown changes nothing (" + juce::String (100.0f * changed, 1)
                                                 + " % of the page area changed)");
}

/** A closed and reopened editor comes back at the host's size and shows the values the walk left:
    the HOME page as it was, and on the MIXER page the read-outs and switches of the cards (the focus
    strip starts again on the microphone of "irIndex", so it is not compared). */
void walkReopen (Walk& w, Checker& check)
{
    const juce::Rectangle<float> cardMarks[] = {
        juce::Rectangle<float> (216.0f, 12.0f, 26.0f, 26.0f) + juce::Point<float> (14.0f, kPageTop + 222.0f), // card 2's M
        juce::Rectangle<float> (13.0f, 59.0f, 90.0f, 22.0f) + juce::Point<float> (14.0f, kPageTop + 410.0f),  // card 3's fader
        juce::Rectangle<float> (11.0f, 103.0f, 112.0f, 14.0f) + juce::Point<float> (14.0f, kPageTop + 410.0f), // card 3's tags
    };

    showTab (w, 1);
    const auto mixerBefore = w.shot ("mixer-before-closing");
    showTab (w, 0);
    const auto homeBefore = w.shot ("home-before-closing");
    w.close();
    if (! w.open())
        return;
    const auto homeAfter = w.shot ("home-reopened");
    const float changed = differingFraction (homeBefore, homeAfter, w.toPixels (kPageArea), kPageTolerance);
    check.expect (changed < kNothingChanged, "the reopened editor shows the HOME page as it was before closing ("
                                                 + juce::String (100.0f * changed, 1) + " % of the page area differs)");

    showTab (w, 1);
    const auto mixerAfter = w.shot ("mixer-reopened");
    for (const auto& mark : cardMarks)
    {
        const float differs = differingFraction (mixerBefore, mixerAfter, w.toPixels (mark));
        check.expect (differs < 0.02f, "the reopened MIXER page shows the cards' values as before closing: "
                                           + mark.toString() + " differs in " + juce::String (100.0f * differs, 1) + " %");
    }
}
} // namespace

//==============================================================================
int commandUiWalk (juce::AudioPluginInstance& plugin, const Args& args)
{
    XScreen screen;
    if (! screen.isUsable())
    {
        std::cerr << "ui-walk: " << screen.getProblem() << std::endl;
        return 1;
    }

    const float scale = args.get ("scale", "1").getFloatValue();
    if (scale < 0.75f || scale > 1.5f)
    {
        std::cerr << "ui-walk: --scale must lie between 0.75 and 1.5 (the editor's size limits)" << std::endl;
        return 1;
    }
    const auto shots = juce::File::getCurrentWorkingDirectory().getChildFile (
        args.get ("shots", "shots/ui-walk-" + juce::String (scale, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + "x"));
    shots.createDirectory();

    Checker check;

    // A session as a user has it: every microphone heard, a drum groove playing in real time.
    plugin.releaseResources();
    check.expect (setLayout (plugin, 2, 0), "the stereo layout is accepted");
    juce::String error;
    check.expect (applySettings (plugin, { "m0_mute=0", "m1_mute=0", "m2_mute=0", "m3_mute=0" }, error), error);
    plugin.prepareToPlay (48000.0, 512);
    Player player (plugin, check);
    player.start (48000.0, 512, Signal::groove, 14);
    AudioThread audio ([&] (const std::atomic<bool>& stop) { player.runFor (600.0, 512, 1.0, stop, "ui-walk"); });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        Walk w (plugin, screen, check, scale, shots);
        if (w.open())
        {
            const auto timed = [] (const char* name, auto&& step)
            {
                const auto from = juce::Time::getMillisecondCounterHiRes();
                step();
                std::cout << "ui-walk: " << name << " took " << juce::String ((juce::Time::getMillisecondCounterHiRes() - from) / 1000.0, 1)
                          << " s" << std::endl;
            };
            timed ("tabs", [&] { walkTabs (w, check); });
            timed ("HOME", [&] { walkHome (w); });
            timed ("MIXER", [&] { walkMixer (w); });
            timed ("SNAPSHOTS", [&] { walkSnapshots (w, args.positional[1]); });
            timed ("reopening", [&] { walkReopen (w, check); });
        }
    }

    audio.stop();
    plugin.releaseResources();
    std::cout << "ui-walk: scale " << scale << ", " << player.blocksProcessed << " blocks played, pictures in "
              << shots.getFullPathName() << ", "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s" << std::endl;
    std::cout << (check.count() == 0 ? "ui-walk: all checks passed" : "ui-walk: " + juce::String (check.count()) + " checks failed")
              << std::endl;
    return check.count() == 0 ? 0 : 1;
}

} // namespace host
