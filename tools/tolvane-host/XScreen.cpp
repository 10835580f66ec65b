/*
 * Drives the X server as a person would, through one Xlib connection opened in the constructor and
 * shared by every call. Pointer and key events are faked through XTest and flushed with XSync, so
 * the server has them before each call returns. Pixels and the rectangles of the top-level windows
 * are read back from the root window. The constructor records a problem when no display opens or
 * XTest is missing, and every method but the destructor assumes an open display, so callers check
 * isUsable first.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace host
{
namespace
{
// The header keeps the display as void* so it need not include Xlib; this casts it back.
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

/** The shift of a channel mask's lowest bit and the channel's width, to read any true-colour visual. */
struct Channel
{
    unsigned long mask;
    int shift = 0, bits = 0;

    explicit Channel (unsigned long m) : mask (m)
    {
        // shift counts the zero bits below the mask's lowest set bit, and bits counts the run of
        // ones above it: mask 0x00ff00 gives shift 8, bits 8. A zero mask leaves both at 0.
        while (mask != 0 && ((mask >> shift) & 1u) == 0)
            ++shift;
        while (((mask >> (shift + bits)) & 1u) != 0)
            ++bits;
    }

    juce::uint8 of (unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const auto v = (pixel & mask) >> shift;
        // Wider channels drop their low bits and narrower ones are stretched to the full byte: a
        // 5-bit 31 gives 31 * 255 / 31 = 255, and 16 gives 131.
        return (juce::uint8) (bits >= 8 ? v >> (bits - 8) : v * 255u / ((1u << bits) - 1u));
    }
};
} // namespace

XScreen::XScreen()
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        problem = "no X display (DISPLAY is not set or the server does not answer; run under xvfb-run)";
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor))
        problem = "the X server has no XTest extension";
}

XScreen::~XScreen()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

juce::Rectangle<int> XScreen::getBounds() const
{
    auto* d = asDisplay (display);
    return { 0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) };
}

void XScreen::moveTo (juce::Point<int> p)
{
    auto* d = asDisplay (display);
    // XTest takes screen -1 as the screen the pointer is on.
    XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
    XSync (d, False);
}

void XScreen::pressButton (bool down)
{
    auto* d = asDisplay (display);
    // Button 1 is the primary button, so a click is this call with true, then with false.
    XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime);
    XSync (d, False);
}

void XScreen::pressKey (unsigned long keySym)
{
    auto* d = asDisplay (display);
    const auto code = XKeysymToKeycode (d, (KeySym) keySym);
    // A key symbol missing from the keyboard map gives key code 0, and nothing is sent.
    if (code == 0)
        return;
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XSync (d, False);
}

void XScreen::typeCharacter (char c)
{
    auto* d = asDisplay (display);
    // Latin-1 key symbols are the characters' own codes.
    const bool shifted = juce::CharacterFunctions::isUpperCase ((juce::juce_wchar) c);
    // An upper-case letter shares its key code with the lower-case one, so the lower-case symbol
    // is sent with Shift held around it.
    const auto code = XKeysymToKeycode (d, (KeySym) (shifted ? juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c) : c));
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    if (code == 0)
        return;
    if (shifted)
        XTestFakeKeyEvent (d, shift, True, CurrentTime);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent (d, shift, False, CurrentTime);
    XSync (d, False);
}

juce::Image XScreen::grab (juce::Rectangle<int> area) const
{
    auto* d = asDisplay (display);
    // Clipping to the screen keeps the request inside the root window, and an area wholly off
    // screen gives an empty image.
    area = area.getIntersection (getBounds());
    if (area.isEmpty())
        return {};

    auto* xImage = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                              (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    const Channel red (xImage->red_mask), green (xImage->green_mask), blue (xImage->blue_mask);
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        // The inner scope ends the bitmap access before the image is returned.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            // Pixels of 32 bits in the machine's own byte order are read in place; anything else through Xlib.
        const bool direct = xImage->bits_per_pixel == 32 && xImage->byte_order == LSBFirst;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = direct ? (unsigned long) reinterpret_cast<const juce::uint32*> (xImage->data + y * xImage->bytes_per_line)[x]
                                          : XGetPixel (xImage, x, y);
                reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->setARGB (255, red.of (pixel), green.of (pixel), blue.of (pixel));
            }
    }
    // The pixels have all been copied into the image by now, so the X image and its data can be
    // freed.
    XDestroyImage (xImage);
    return image;
}

std::vector<juce::Rectangle<int>> XScreen::topLevelWindows() const
{
    auto* d = asDisplay (display);
    std::vector<juce::Rectangle<int>> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A zero return means the query failed, and the list comes back empty.
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return shown;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // Children of the root report x and y in root, that is screen, coordinates. Unmapped or
        // hidden windows are skipped.
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.emplace_back (attributes.x, attributes.y, attributes.width, attributes.height);
    }
    if (children != nullptr)
        XFree (children);
    return shown;
}

} // namespace host
