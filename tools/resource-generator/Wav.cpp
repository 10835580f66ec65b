/*
 * Builds a 24-bit PCM WAV image in memory at a size fixed in advance, then writes it in one call.
 * The data chunk's size follows from the channel and frame counts, and a LIST/INFO chunk fills the
 * rest of the requested size, with its comment entry taking all the slack. The assembled length is
 * checked before the file is touched.
 */
#include "Wav.h"

#include <cmath>
#include <iostream>

namespace gen
{
namespace
{
// MemoryOutputStream writes integers little-endian, as RIFF requires.
void putU32 (juce::MemoryOutputStream& out, uint32_t v) { out.writeInt ((int) v); }
void putId (juce::MemoryOutputStream& out, const char* id) { out.write (id, 4); }

// One INFO entry; its size counts the text, its terminating zero and zero padding up to an even
// length, so readers that ignore the RIFF pad rule still land on the next entry.
juce::MemoryBlock infoEntry (const char* id, const std::string& text, size_t dataBytes)
{
    juce::MemoryOutputStream out;
    putId (out, id);
    putU32 (out, (uint32_t) dataBytes);
    // dataBytes must be at least 1. Longer text is cut so that a zero always ends the entry.
    out.write (text.data(), std::min (text.size(), dataBytes - 1));
    for (size_t i = std::min (text.size(), dataBytes - 1); i < dataBytes; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// Text plus a terminator, rounded up to even: "abc" gives 4, "abcd" gives 6.
size_t evenSizeFor (const std::string& text) { return (text.size() + 2) & ~(size_t) 1; }
} // namespace

bool writeWav24 (const juce::File& file, const std::vector<dsp::Signal>& channels, int64_t fileBytes,
                 const juce::String& title, const juce::String& comment)
{
    const auto numChannels = (uint32_t) channels.size();
    // channels must not be empty. Every channel is read at the first one's indices, so each needs
    // at least this many samples.
    const auto frames = (uint32_t) channels.front().size();
    const uint32_t blockAlign = 3 * numChannels;
    const uint32_t dataBytes = frames * blockAlign;
    // Odd only for an odd channel count with an odd frame count, e.g. mono with 5 frames.
    const uint32_t dataPad = dataBytes & 1;

    // Bytes left for the LIST chunk once the bare 44-byte header and the data are counted.
    const int64_t listBytes = fileBytes - 44 - (int64_t) dataBytes - dataPad;
    const std::string name = title.toStdString();
    const std::string software = "Tolvane resource generator";
    const auto nameEntry = infoEntry ("INAM", name, evenSizeFor (name));
    const auto softwareEntry = infoEntry ("ISFT", software, evenSizeFor (software));
    // The 12 is the LIST header plus "INFO", and the 8 is the ICMT header. Example: stereo, 10
    // frames, fileBytes 300, title "Hall" give listBytes 196, entries of 14 and 36 bytes, and
    // commentBytes 126.
    const int64_t commentBytes = listBytes - 12 - (int64_t) nameEntry.getSize() - (int64_t) softwareEntry.getSize() - 8;
    // Every entry has an even size, so an odd listBytes cannot be filled. 2 is the smallest even
    // comment that still holds its terminator.
    if (listBytes % 2 != 0 || commentBytes < 2)
    {
        std::cerr << "  cannot pad " << file.getFileName() << " to " << fileBytes << " bytes\n";
        return false;
    }

    juce::MemoryOutputStream out;
    putId (out, "RIFF");
    putU32 (out, (uint32_t) (fileBytes - 8));
    putId (out, "WAVE");

    putId (out, "fmt ");
    putU32 (out, 16);
    out.writeShort (1); // integer PCM
    out.writeShort ((short) numChannels);
    putU32 (out, (uint32_t) dsp::kSampleRate);
    putU32 (out, (uint32_t) dsp::kSampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort (24);

    putId (out, "LIST");
    putU32 (out, (uint32_t) (listBytes - 8));
    putId (out, "INFO");
    out << nameEntry << softwareEntry << infoEntry ("ICMT", comment.toStdString(), (size_t) commentBytes);

    putId (out, "data");
    putU32 (out, dataBytes);
    int clipped = 0;
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& ch : channels)
        {
            // Full scale maps to 2^23, so +1.0 lands one step past the largest code and counts as
            // clipped.
            auto v = (int32_t) std::lround (ch[i] * 8388608.0);
            if (v > 8388607 || v < -8388608)
            {
                ++clipped;
                v = std::clamp (v, -8388608, 8388607);
            }
            out.writeByte ((char) (v & 0xff));
            out.writeByte ((char) ((v >> 8) & 0xff));
            out.writeByte ((char) ((v >> 16) & 0xff));
        }
    if (dataPad != 0)
        out.writeByte (0);

    // Checks the size arithmetic above; nothing is written unless the image is exactly fileBytes
    // long.
    if ((int64_t) out.getDataSize() != fileBytes)
    {
        std::cerr << "  internal size mismatch for " << file.getFileName() << "\n";
        return false;
    }
    if (clipped > 0)
        std::cerr << "  warning: " << clipped << " samples clipped in " << file.getFileName() << "\n";

    if (! file.replaceWithData (out.getData(), out.getDataSize()))
    {
        std::cerr << "  cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}
} // namespace gen
