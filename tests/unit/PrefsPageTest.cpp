#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/PrefsTab.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
inline std::ostream& operator<< (std::ostream& os, const String& s) { return os << s.toStdString(); }
} // namespace juce

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

using Rows = std::vector<std::pair<const char*, juce::String>>;

void expectRows (const TolvanePrefsTab::Section& section, const Rows& expected)
{
    ASSERT_EQ (section.rows.size(), expected.size()) << section.title;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (section.rows[i].label, expected[i].first) << section.title << " row " << i;
        EXPECT_EQ (section.rows[i].value, expected[i].second) << section.title << " row " << i;
    }
}

Rows engineRows (const char* sidechain)
{
    return { { "Convolution", "juce::dsp::Convolution (partitioned FFT)" },
             { "Mic channels", "4 parallel convolvers" },
             { "Sample rate", "host-driven; IRs resampled at load" },
             { "True-stereo IR", "stereo IRs preserved channel-by-channel" },
             { "Sidechain", utf8 (sidechain) },
             { "Latency", "none (zero-latency convolution)" } };
}

Rows libraryRows (const std::array<const char*, 4>& fileNames)
{
    return { { "Slot 1", fileNames[0] + utf8 ("   (mono \xc2\xb7 24-bit/48k)") },
             { "Slot 2", fileNames[1] + utf8 ("   (stereo \xc2\xb7 24-bit/48k)") },
             { "Slot 3", fileNames[2] + utf8 ("   (stereo \xc2\xb7 24-bit/48k)") },
             { "Slot 4", fileNames[3] + utf8 ("   (mono \xc2\xb7 24-bit/48k)") },
             { "Capture", "Exponential sine sweep (Farina) via REW" },
             { "Source", "Single full-range monitor at drum-kit centre" } };
}

const char* const kInactive = "inactive \xe2\x80\x94 duck follows dry input";
const char* const kActive = "ACTIVE \xe2\x80\x94 duck follows sidechain";

/** The editor opened on the PREFS page, as a host opens it. */
class PrefsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setActiveTab (3);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::Image render() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor;
};

/** Columns of `area` (window pixels) holding a pixel brighter than the background by `threshold`. */
std::vector<int> inkColumns (const juce::Image& image, juce::Rectangle<int> area, int threshold = 40)
{
    std::vector<int> columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getBrightness() * 255.0f > threshold)
            {
                columns.push_back (x);
                break;
            }
    return columns;
}
} // namespace

//==============================================================================
TEST (PrefsTexts, EveryRowTitleAndFooterBeforeAndAfterPreparing)
{
    TolvaneProcessor processor;

    // Before the host prepares the plug-in the slots have no files yet: only the suffixes show.
    auto texts = TolvanePrefsTab::textsFor (processor);
    EXPECT_EQ (texts.engine.title, "ENGINE");
    EXPECT_EQ (texts.library.title, utf8 ("IR LIBRARY \xe2\x80\x94 BRENMOOR LIVE ROOM A"));
    expectRows (texts.engine, engineRows (kInactive));
    expectRows (texts.library, libraryRows ({ "", "", "", "" }));
    EXPECT_EQ (texts.footer, utf8 ("Tolvane  v1.3.2   \xc2\xb7   Undefined   \xc2\xb7   Brenmoor Recording Studios LLC"));

    // The slot rows name the files the slots hold; the suffixes stay fixed per row.
    processor.prepareToPlay (48000.0, 512);
    texts = TolvanePrefsTab::textsFor (processor);
    expectRows (texts.library, libraryRows ({ "BM_drums_close_coles4038.wav", "BM_drums_mid_sm2xy.wav",
                                              "BM_drums_far_c37ortf.wav", "BM_drums_distant_altec633.wav" }));
    expectRows (texts.engine, engineRows (kInactive));
    processor.releaseResources();
}

TEST (PrefsTexts, SidechainRowFollowsTheBusTheEngineDucksFrom)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    struct Case { const char* name; juce::AudioChannelSet main, sidechain; const char* expected; };
    const Case cases[] = {
        { "sidechain disabled", stereo, juce::AudioChannelSet::disabled(), kInactive },
        { "stereo sidechain", stereo, stereo, kActive },
        { "mono sidechain", stereo, mono, kActive },
        { "mono main, stereo sidechain", mono, stereo, kActive },
        { "mono main, no sidechain", mono, juce::AudioChannelSet::disabled(), kInactive },
    };

    for (const auto& c : cases)
    {
        TolvaneProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.main, c.sidechain };
        layout.outputBuses = { stereo };
        ASSERT_TRUE (processor.setBusesLayout (layout)) << c.name;

        EXPECT_EQ (TolvanePrefsTab::textsFor (processor).engine.rows[4].value, utf8 (c.expected)) << c.name;
    }
}

TEST (PrefsTexts, FooterNamesTheFormatThePluginRunsIn)
{
    struct Case { juce::AudioProcessor::WrapperType type; const char* expected; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3,
          "Tolvane  v1.3.2   \xc2\xb7   VST3   \xc2\xb7   Brenmoor Recording Studios LLC" },
        { juce::AudioProcessor::wrapperType_Undefined,
          "Tolvane  v1.3.2   \xc2\xb7   Undefined   \xc2\xb7   Brenmoor Recording Studios LLC" },
    };

    for (const auto& c : cases)
    {
        // The framework's wrappers announce their format before they create the processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        TolvaneProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_EQ (TolvanePrefsTab::textsFor (processor).footer, utf8 (c.expected));
    }
}

//==============================================================================
TEST_F (PrefsPage, SectionsSitSideBySideBelowTheTitle)
{
    ASSERT_EQ (editor->prefsTab->getBounds(), juce::Rectangle<int> (0, 62, 1280, 798));
    EXPECT_EQ (editor->prefsTab->getNumChildComponents(), 0);

    const auto areas = TolvanePrefsTab::sectionAreas (1280, 798);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (24, 236, 610, 522));
    EXPECT_EQ (areas[1], juce::Rectangle<int> (646, 236, 610, 522));

    // Each section's rules span exactly its width: under the title (y + 22) and under each row. A
    // rule is a line brighter than the pixels just above and below it.
    const auto image = render();
    const auto isRule = [&image] (int x, int y)
    {
        const auto brightness = [&image, x] (int row) { return image.getPixelAt (x, row).getBrightness() * 255.0f; };
        return brightness (y) > brightness (y - 1) + 8.0f && brightness (y) > brightness (y + 1) + 8.0f;
    };
    for (int ruleY : { 236 + 22, 268 + 24, 408 + 24 })
    {
        const int y = 62 + ruleY;
        for (int x : { 24, 300, 633, 646, 900, 1255 })
            EXPECT_TRUE (isRule (x, y)) << "rule at " << x << ", " << ruleY;
        for (int x : { 23, 634, 640, 645, 1256 })
            EXPECT_FALSE (isRule (x, y)) << "no rule at " << x << ", " << ruleY;
    }
    // The sixth row's rule (y + 196) is the last one.
    for (int ruleY = 236 + 197; ruleY < 740; ++ruleY)
        ASSERT_FALSE (isRule (100, 62 + ruleY)) << ruleY;
}

TEST_F (PrefsPage, ALongFileNameEndsInAnEllipsisInsideItsValueBox)
{
    // Capitals so that the only short marks at the end can be the ellipsis's dots.
    processor.irSlots[1].fileName = juce::String::repeatedString ("HWMB", 60) + ".wav";
    const auto image = render();

    // The value box of "Slot 2" in the library section: (646 + 130, 236 + 32 + 28, 480, 24) on the page.
    const juce::Rectangle<int> box (776, 62 + 296, 480, 24);
    const auto columns = inkColumns (image, box.withRight (1280));
    ASSERT_FALSE (columns.empty());
    EXPECT_LT (columns.back(), box.getRight()) << "text runs past its box";
    EXPECT_GT (columns.back(), box.getRight() - 30) << "a cut text fills its box";

    // The last marks are dots on the baseline: the rows above them hold no ink.
    const int lastX = columns.back();
    int capitalsRows = 0, dotRows = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
    {
        bool ink = false;
        for (int x = lastX - 6; x <= lastX; ++x)
            ink = ink || image.getPixelAt (x, y).getBrightness() * 255.0f > 40;
        (ink ? dotRows : capitalsRows) += 1;
    }
    EXPECT_LE (dotRows, 3) << "the text ends in letters, not dots";
    EXPECT_GE (dotRows, 1);

    // Without the long name the row ends well inside its box.
    processor.irSlots[1].fileName = "short.wav";
    const auto shortColumns = inkColumns (render(), box);
    ASSERT_FALSE (shortColumns.empty());
    EXPECT_LT (shortColumns.back(), box.getX() + 300);
}

// Review shots: the PREFS page of a prepared plug-in at the design size and the largest size,
// written to shots/prefs-<width>.png under the working directory.
TEST_F (PrefsPage, RendersAtDesignAndLargestSizeToPng)
{
    processor.prepareToPlay (48000.0, 512);
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());

    for (int width : { 1280, 1920 })
    {
        editor->setSize (width, width * 860 / 1280);
        const auto image = render();
        ASSERT_EQ (image.getWidth(), width);

        const auto file = dir.getChildFile ("prefs-" + juce::String (width) + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
    }
    processor.releaseResources();
}
