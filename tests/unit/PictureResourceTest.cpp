// The two embedded pictures: the header logo (SVG) and the HOME page's room photograph (JPEG).

#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<juce::Drawable> embeddedLogo()
{
    return juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);
}

juce::Image embeddedPhoto()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::room_photo_jpg, (size_t) BinaryData::room_photo_jpgSize);
}

/** The logo drawn the way the header draws it: scaled to fit a square, centred. */
juce::Image drawLogo (const juce::Drawable& logo, int side)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    logo.drawWithin (g, { 0.0f, 0.0f, (float) side, (float) side }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

bool isTeal (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getBlue() > c.getRed() + 40 && c.getAlpha() > 200; }
bool isOrange (juce::Colour c) { return c.getRed() > 200 && c.getRed() > c.getGreen() + 40 && c.getGreen() > c.getBlue(); }
} // namespace

TEST (PictureResources, LogoIsA64By64SvgOfItsDocumentedSize)
{
    EXPECT_EQ (BinaryData::logo_svgSize, 2480);

    const juce::String text (juce::CharPointer_UTF8 (BinaryData::logo_svg), (size_t) BinaryData::logo_svgSize);
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 64 64");
}

TEST (PictureResources, LogoParsesAndDrawsItsArcsAndDot)
{
    const auto logo = embeddedLogo();
    ASSERT_NE (logo, nullptr);

    const auto bounds = logo->getDrawableBounds();
    EXPECT_FALSE (bounds.isEmpty());
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 64.0f, 64.0f).contains (bounds)) << bounds.toString();
    EXPECT_GT (bounds.getWidth(), 48.0f);

    // At its own size: the rounded square leaves the corners clear, the orange dot sits at the
    // centre of the arcs and the innermost arc crosses the vertical centre line above it.
    const auto image = drawLogo (*logo, 64);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 20);
    EXPECT_LT (image.getPixelAt (63, 63).getAlpha(), 20);
    EXPECT_GT (image.getPixelAt (32, 32).getAlpha(), 200);
    EXPECT_TRUE (isOrange (image.getPixelAt (32, 37))) << image.getPixelAt (32, 37).toDisplayString (true);
    EXPECT_TRUE (isTeal (image.getPixelAt (32, 29))) << image.getPixelAt (32, 29).toDisplayString (true);

    // The header's 32 x 32 square still shows the teal arcs.
    const auto small = drawLogo (*logo, 32);
    int tealPixels = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            tealPixels += isTeal (small.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (tealPixels, 30);
}

TEST (PictureResources, PhotoIsABaselineJpegOf1800By973)
{
    const auto* bytes = static_cast<const unsigned char*> (static_cast<const void*> (BinaryData::room_photo_jpg));
    const auto size = (size_t) BinaryData::room_photo_jpgSize;
    ASSERT_GT (size, 4u);
    EXPECT_EQ (bytes[0], 0xff);
    EXPECT_EQ (bytes[1], 0xd8);

    // Walk the marker segments up to the frame header: it must be a baseline one (SOF0).
    int frameMarker = -1;
    for (size_t pos = 2; pos + 4 <= size && frameMarker < 0;)
    {
        ASSERT_EQ (bytes[pos], 0xff) << "at " << pos;
        const int marker = bytes[pos + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            frameMarker = marker;
        pos += 2 + (size_t) ((bytes[pos + 2] << 8) | bytes[pos + 3]);
    }
    EXPECT_EQ (frameMarker, 0xc0);

    const auto photo = embeddedPhoto();
    ASSERT_TRUE (photo.isValid());
    EXPECT_EQ (photo.getWidth(), 1800);
    EXPECT_EQ (photo.getHeight(), 973);
}

TEST (PictureResources, PhotoIsAPictureNotAPlaceholder)
{
    const auto photo = embeddedPhoto();
    ASSERT_TRUE (photo.isValid());

    // Over a coarse grid: a moderate, warm exposure with real contrast, and detail everywhere
    // (no flat bands), including the part the HOME page shows.
    double sum = 0.0, sumSquares = 0.0, red = 0.0, blue = 0.0;
    int count = 0;
    for (int y = 4; y < photo.getHeight(); y += 8)
        for (int x = 4; x < photo.getWidth(); x += 8)
        {
            const auto c = photo.getPixelAt (x, y);
            const double l = c.getPerceivedBrightness() * 255.0;
            sum += l;
            sumSquares += l * l;
            red += c.getRed();
            blue += c.getBlue();
            ++count;
        }
    const double mean = sum / count;
    const double deviation = std::sqrt (std::max (0.0, sumSquares / count - mean * mean));
    EXPECT_GT (mean, 50.0);
    EXPECT_LT (mean, 190.0);
    EXPECT_GT (deviation, 25.0);
    EXPECT_GT (red, blue) << "the room's light is warm";

    for (int row = 0; row < 8; ++row)
    {
        const int y0 = row * photo.getHeight() / 8;
        juce::uint8 lo = 255, hi = 0;
        for (int y = y0; y < y0 + photo.getHeight() / 8; y += 3)
            for (int x = 180; x < photo.getWidth() - 180; x += 3)
            {
                const auto g = photo.getPixelAt (x, y).getGreen();
                lo = std::min (lo, g);
                hi = std::max (hi, g);
            }
        EXPECT_GT (hi - lo, 40) << "band " << row << " is flat";
    }
}
