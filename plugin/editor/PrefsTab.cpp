/*
 * Paints the PREFS page from the processor's current state on every paint. textsFor builds all the
 * strings (engine rows, one library row per microphone slot, footer), and sectionAreas splits the
 * page into two equal columns below the heading. section then draws each column's title, a rule
 * and label/value rows at a fixed pitch. Nothing is cached, so file names and the sidechain state
 * are read fresh each time.
 */
#include "PrefsTab.h"

#include "engine/Sidechain.h"

namespace
{
// Rows are 24 high and start every 28 units, so each row's rule sits 4 units above the next row's
// top.
constexpr int kRowPitch = 28;
constexpr int kRowHeight = 24;
// The value column begins right after this label width and takes whatever width remains.
constexpr int kLabelWidth = 130;

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The recording format of each microphone's capture: the close and corner microphones are mono,
// the two pairs stereo, whatever the decoded files hold.
const char* const kSlotSuffixes[] = { "   (mono \xc2\xb7 24-bit/48k)", "   (stereo \xc2\xb7 24-bit/48k)",
                                      "   (stereo \xc2\xb7 24-bit/48k)", "   (mono \xc2\xb7 24-bit/48k)" };

// Leaves g's colour and font changed. The final true makes JUCE end text that does not fit the box
// with an ellipsis.
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, const juce::Font& font,
               juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

// A one-unit-high line in the faint rule colour, used under titles and under each row.
void drawRule (juce::Graphics& g, int x, int y, int width)
{
    g.setColour (Palette::rule);
    g.fillRect (x, y, width, 1);
}
} // namespace

TolvanePrefsTab::TolvanePrefsTab (TolvaneProcessor& processor) : processorRef (processor) {}

TolvanePrefsTab::~TolvanePrefsTab() = default;

//==============================================================================
TolvanePrefsTab::Texts TolvanePrefsTab::textsFor (const TolvaneProcessor& processor)
{
    Texts texts;

    texts.engine.title = juce::String ("Engine").toUpperCase();
    // The sidechain row reads the processor's current routing, so it changes with the bus layout.
    texts.engine.rows = {
        { "Convolution", "juce::dsp::Convolution (partitioned FFT)" },
        { "Mic channels", "4 parallel convolvers" },
        { "Sample rate", "host-driven; IRs resampled at load" },
        { "True-stereo IR", "stereo IRs preserved channel-by-channel" },
        { "Sidechain", tolvane::ducksFromSidechain (processor) ? utf8 ("ACTIVE \xe2\x80\x94 duck follows sidechain")
                                                               : utf8 ("inactive \xe2\x80\x94 duck follows dry input") },
        { "Latency", "none (zero-latency convolution)" },
    };

    texts.library.title = utf8 ("IR Library \xe2\x80\x94 Brenmoor Live Room A").toUpperCase();
    // Each slot's suffix is taken from kSlotSuffixes by slot index, and that array holds four
    // entries.
    for (int slot = 0; slot < TolvaneProcessor::kNumMics; ++slot)
        texts.library.rows.push_back ({ "Slot " + juce::String (slot + 1),
                                        processor.getIRSlotInfo (slot).fileName + utf8 (kSlotSuffixes[slot]) });
    texts.library.rows.push_back ({ "Capture", "Exponential sine sweep (Farina) via REW" });
    texts.library.rows.push_back ({ "Source", "Single full-range monitor at drum-kit centre" });

    texts.footer = "Tolvane  v" + juce::String (JucePlugin_VersionString) + utf8 ("   \xc2\xb7   ")
                   + juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType)
                   + utf8 ("   \xc2\xb7   Brenmoor Recording Studios LLC");
    return texts;
}

std::array<juce::Rectangle<int>, 2> TolvanePrefsTab::sectionAreas (int width, int height)
{
    // Example: width 900 gives columnWidth (900 - 60) / 2 = 420. The columns then sit at x 24 and
    // 456, with 12 between them and 24 on the right. jmax keeps sizes at zero or above on tiny
    // pages.
    const int columnWidth = juce::jmax (0, (width - 60) / 2);
    const int sectionHeight = juce::jmax (0, height - 276);
    return { juce::Rectangle<int> (24, 236, columnWidth, sectionHeight),
             juce::Rectangle<int> (columnWidth + 36, 236, columnWidth, sectionHeight) };
}

//==============================================================================
void TolvanePrefsTab::paint (juce::Graphics& g)
{
    const auto texts = textsFor (processorRef);

    drawLine (g, "PREFERENCES", { 24, 24, 400, 22 }, Fonts::FontOptions (15.0f).withStyle ("Semibold"), Palette::text);

    const auto areas = sectionAreas (getWidth(), getHeight());
    section (g, areas[0], texts.engine);
    section (g, areas[1], texts.library);

    // The footer line sits 32 above the bottom and spans the page less 24 on each side.
    drawLine (g, texts.footer, { 24, getHeight() - 32, juce::jmax (0, getWidth() - 48), 16 },
              Fonts::FontOptions (9.5f).withStyle ("Semibold"), Palette::text4);
}

void TolvanePrefsTab::section (juce::Graphics& g, juce::Rectangle<int> area, const Section& content)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth();

    drawLine (g, content.title, { x, y, w, 16 }, Fonts::FontOptions (10.0f).withStyle ("Semibold"), Palette::accent);
    drawRule (g, x, y + 22, w);

    const juce::Font labelFont = Fonts::FontOptions (10.5f);
    const juce::Font valueFont = Fonts::FontOptions (10.5f).withStyle ("Semibold");
    // Rows start 32 below the title, clear of its rule at y + 22.
    int rowTop = y + 32;
    for (const auto& row : content.rows)
    {
        drawLine (g, row.label, { x, rowTop, kLabelWidth, kRowHeight }, labelFont, Palette::text3);
        drawLine (g, row.value, { x + kLabelWidth, rowTop, juce::jmax (0, w - kLabelWidth), kRowHeight }, valueFont,
                  Palette::text2);
        drawRule (g, x, rowTop + kRowHeight, w);
        rowTop += kRowPitch;
    }
}
