// The two pictures of the plug-in: the header logo (SVG text) and the HOME page's photograph
// of the live room (a rendered JPEG). Both are written byte-for-byte the same on every run.

#include "Generator.h"
#include "PicturesRoom.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace gen
{
namespace
{
// The header draws the logo into a 32 x 32 square, so every stroke is at least ~2 units wide
// at 64 x 64. JUCE's SVG reader handles paths with arcs, circles, rects, userSpaceOnUse
// gradients and the opacity attributes used here; nothing else is relied on.
const char* const kLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <title>Tolvane</title>
  <defs>
    <linearGradient id="plate" x1="0" y1="2" x2="0" y2="62" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#1d262e"/>
      <stop offset="1" stop-color="#0a0e12"/>
    </linearGradient>
    <radialGradient id="glow" cx="32" cy="34" r="30" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#5fd4dd" stop-opacity="0.5"/>
      <stop offset="0.5" stop-color="#5fd4dd" stop-opacity="0.16"/>
      <stop offset="1" stop-color="#5fd4dd" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="horizon" x1="7" y1="0" x2="57" y2="0" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#5fd4dd" stop-opacity="0"/>
      <stop offset="0.5" stop-color="#5fd4dd" stop-opacity="0.9"/>
      <stop offset="1" stop-color="#5fd4dd" stop-opacity="0"/>
    </linearGradient>
    <linearGradient id="reflection" x1="0" y1="37" x2="0" y2="52" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#5fd4dd" stop-opacity="0.5"/>
      <stop offset="1" stop-color="#5fd4dd" stop-opacity="0"/>
    </linearGradient>
    <radialGradient id="ember" cx="32" cy="37" r="6" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#ff9a4a" stop-opacity="0.6"/>
      <stop offset="1" stop-color="#ff9a4a" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect x="2" y="2" width="60" height="60" rx="14" fill="url(#plate)"/>
  <rect x="2" y="2" width="60" height="60" rx="14" fill="url(#glow)"/>
  <rect x="2.5" y="2.5" width="59" height="59" rx="13.5" fill="none" stroke="#ffffff" stroke-opacity="0.09"/>
  <g fill="none" stroke="#5fd4dd" stroke-linecap="round">
    <path d="M24 37A8 8 0 0 1 40 37" stroke-width="2.8"/>
    <path d="M18 37A14 14 0 0 1 46 37" stroke-width="2.6" stroke-opacity="0.85"/>
    <path d="M12 37A20 20 0 0 1 52 37" stroke-width="2.4" stroke-opacity="0.7"/>
  </g>
  <g fill="none" stroke="url(#reflection)" stroke-linecap="round">
    <path d="M24 39A8 4.5 0 0 0 40 39" stroke-width="2.2"/>
    <path d="M18 39A14 7.5 0 0 0 46 39" stroke-width="2" stroke-opacity="0.8"/>
    <path d="M12 39A20 10.5 0 0 0 52 39" stroke-width="1.8" stroke-opacity="0.6"/>
  </g>
  <path d="M7 38H57" fill="none" stroke="url(#horizon)" stroke-width="1.2"/>
  <circle cx="32" cy="37" r="6" fill="url(#ember)"/>
  <circle cx="32" cy="37" r="2.6" fill="#ff8a3d"/>
</svg>
)svg";

// The logo resource has a fixed size of 2480 bytes; the text is padded to it with a trailing
// comment so the file size does not depend on how the drawing above happens to be worded.
constexpr int kLogoBytes = 2480;

juce::String makeLogoText()
{
    juce::String text (kLogoSvg);
    const juce::String open ("<!-- "), close (" -->\n");
    const int padding = kLogoBytes - text.getNumBytesAsUTF8() - open.length() - close.length();

    if (padding >= 0)
        text << open << juce::String::repeatedString (" ", padding) << close;

    return text;
}

// The room photograph. Its size is fixed by the HOME page, which scales it to cover its card.
constexpr int kPhotoWidth = 1800;
constexpr int kPhotoHeight = 973;
constexpr float kPhotoQuality = 0.92f;

/** Writes the file unless it already holds exactly these bytes (keeps its time stamp, so the
    plug-in's binary data is not rebuilt for nothing); prints one progress line. */
bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;
    const bool unchanged = file.existsAsFile() && file.loadFileAsData (existing) && existing == data;

    if (! unchanged && ! file.replaceWithData (data.getData(), data.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << "  " << file.getFileName() << " (" << data.getSize() << " bytes" << (unchanged ? ", unchanged" : "") << ")\n";
    return true;
}
} // namespace

bool writePictures (const juce::File& dir)
{
    const auto logo = makeLogoText().toStdString();
    bool ok = writeFile (dir.getChildFile ("logo.svg"), juce::MemoryBlock (logo.data(), logo.size()));

    const auto photo = pictures::renderRoomPhoto (kPhotoWidth, kPhotoHeight, pictures::kFinalQuality);

    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;
    format.setQuality (kPhotoQuality);
    if (! format.writeImageToStream (photo, jpeg))
    {
        std::cerr << "cannot encode the room photograph\n";
        return false;
    }

    return writeFile (dir.getChildFile ("room_photo.jpg"), jpeg.getMemoryBlock()) && ok;
}
} // namespace gen
