// Review shots of the MIXER page, written to shots/mixer-<width>-mic<k>.png under the working
// directory: the page at the design size and both window limits with each microphone selected,
// after a drum pattern went through the processor so that meters and level bars show signal.

#include "MixerTesting.h"

#include <cmath>

using namespace mixertesting;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** A kick on every beat at 120 BPM, a snare on the back beats and hats on the eighths. */
float drumSample (int channel, long long index, juce::Random& noise)
{
    const double beat = 0.5 * kRate;
    const double t = (double) (index % (long long) beat) / kRate;
    const auto beatNumber = index / (long long) beat;
    const double eighthT = std::fmod ((double) index / kRate, 0.25);

    const double kickPhase = 2.0 * juce::MathConstants<double>::pi * (50.0 * t + 70.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
    double s = 0.85 * std::sin (kickPhase) * std::exp (-t / 0.14);
    if (beatNumber % 2 == 1)
        s += (0.55 * (2.0 * noise.nextFloat() - 1.0) + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 185.0 * t))
             * std::exp (-t / 0.09);
    s += 0.18 * (2.0 * noise.nextFloat() - 1.0) * std::exp (-eighthT / 0.012) * (channel == 0 ? 1.0 : 0.7);
    return (float) s;
}

/** Settings that give every card and the strip something to show. */
void mixSettings (TolvaneProcessor& p)
{
    const auto id = [] (int mic, const char* suffix) { return TolvaneProcessor::paramID (mic, suffix); };
    for (int mic = 0; mic < 4; ++mic)
        setParam (p, id (mic, "mute"), 0.0f);

    setParam (p, id (0, "polarity"), 1.0f);
    setParam (p, id (0, "pan"), -35.0f);
    setParam (p, id (0, "bass"), 4.0f);

    setParam (p, id (1, "thresh"), -42.0f);
    setParam (p, id (1, "ratio"), 8.0f);
    setParam (p, id (1, "makeup"), 5.0f);
    setParam (p, id (1, "hpf"), 1.0f);
    setParam (p, id (1, "treble"), 3.0f);

    setParam (p, id (2, "satDrive"), 45.0f);
    setParam (p, id (2, "pan"), 60.0f);
    setParam (p, id (2, "bright"), -4.0f);
    setParam (p, id (2, "treble"), 5.0f);
    setParam (p, id (2, "thresh"), -24.0f);
    setParam (p, id (2, "ratio"), 3.0f);

    setParam (p, id (3, "fader"), -8.0f);
    setParam (p, id (3, "polarity"), 1.0f);
    setParam (p, id (3, "bass"), -6.0f);

    setParam (p, "output", -3.0f);
    setParam (p, "predelay", 18.0f);
}

bool everyStripShowsSignal (const TolvaneProcessor& p)
{
    for (const auto& mic : p.mics)
        if (juce::jmax (mic.peakL.load(), mic.peakR.load()) < 0.02f)
            return false;
    return true;
}

/** Runs the pattern until the impulse responses are loaded and every strip is heard, and stops
    just after a kick, so the meters stand high. */
void playDrums (TolvaneProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random noise (7);
    long long index = 0;

    const long long beat = (long long) (0.5 * kRate);
    for (int block = 0; block < 4000; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, drumSample (ch, index + i, noise));
        index += kBlock;
        p.processBlock (buffer, midi);

        const bool justAfterAKick = index % beat < (long long) kBlock * 2 && (index / beat) % 2 == 0;
        if (index > (long long) (4.0 * kRate) && justAfterAKick && everyStripShowsSignal (p))
            return;
    }
}
} // namespace

TEST (MixerShots, RendersThePageAtEverySizeWithEachMicrophoneAfterDrums)
{
    TolvaneProcessor processor;
    processor.prepareToPlay (kRate, kBlock);
    mixSettings (processor);
    playDrums (processor);

    ASSERT_TRUE (everyStripShowsSignal (processor));
    EXPECT_GT (processor.mics[1].gainReductionDb.load(), 3.0f);
    EXPECT_GT (processor.outputPeak.load(), 0.05f);

    std::unique_ptr<TolvaneEditor> editor (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->setActiveTab (1);

    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());

    for (int width : { 960, 1280, 1920 })
    {
        editor->setSize (width, width * 860 / 1280);
        for (int mic = 0; mic < 4; ++mic)
        {
            editor->mixerTab->selectMic (mic);
            // Real ticks of every timer on the page: read-outs, meters and level bars.
            // A busy machine may not tick them within the first 200 ms: wait for the bus meter.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            for (int waited = 0; editor->mixerTab->masterBus->meterLevelDb <= -54.0f && waited < 10000; waited += 50)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_GT (editor->mixerTab->masterBus->meterLevelDb, -54.0f);

            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), width);

            const auto file = dir.getChildFile ("mixer-" + juce::String (width) + "-mic" + juce::String (mic) + ".png");
            file.deleteFile();
            {
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk());
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            }
            EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
        }
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.releaseResources();
}
