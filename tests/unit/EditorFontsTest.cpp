#include "editor/Fonts.h"

#include <gtest/gtest.h>

namespace
{
// Every face the editor names, with the embedded face it must land on.
struct FaceCase
{
    const char* name;
    const char* style;
    const char* expectedFamily;
    const char* expectedStyleWord; // a word the face's own style name must contain ("" = regular)
};

const FaceCase faceCases[] {
    { "", "Regular", "Inter", "Regular" },
    { "", "Semibold", "Inter", "Semi" },
    { "", "Bold", "Inter", "Bold" },
    { "", "Bold Italic", "Inter", "Italic" },
    { "<Sans-Serif>", "Semibold", "Inter", "Semi" },
    { "Menlo", "Bold", "JetBrains Mono", "Bold" },
};
} // namespace

TEST (EditorFonts, EachStyleSelectsItsEmbeddedFace)
{
    for (const auto& c : faceCases)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.style);
        auto face = Fonts::typefaceFor (c.name, c.style);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), juce::String (c.expectedFamily));
        EXPECT_TRUE (face->getStyle().contains (c.expectedStyleWord)) << face->getStyle();
    }
}
