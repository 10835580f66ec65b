// The plug-in state and the four snapshot slots.
//
// The state blob is the framework's binary XML wrapper (AudioProcessor::copyXmlToBinary) around the
// parameter-state tree: the PARAM children the framework keeps, the `snapshots` child with S0..S3,
// and the root properties "activeSnapshot" and "pluginVersion".
//
// Loading trusts nothing in the blob. Every check runs before anything changes, so a blob is either
// taken whole or ignored whole:
//   - the wrapper is read within the bytes the host handed over (the framework's own reader can
//     run a few bytes past a blob that ends inside a multi-byte character);
//   - the text must be well-formed UTF-8 and a plain, shallow XML document before the framework's
//     parser sees it: its parser recurses once per nesting level, expands DTD entities, reads past
//     the end of a text that ends in "&#x", decodes "base64:" attributes into buffers of any size
//     the text asks for, and files every distinct name in a global pool at quadratic cost;
//   - numbers are read without the framework's string conversions, whose integer and exponent
//     accumulators overflow on long digit runs;
//   - every parameter value ends up valid: not a number gives the parameter's default, anything
//     else (infinities included) is clamped into the parameter's range and snapped to a value the
//     parameter can hold; snapshot values are clamped into 0..1 likewise; a parameter the blob does
//     not mention gets its default. What a load leaves behind depends on the blob alone, never on
//     the session that was open before.
//
// Threads: the host saves and loads on a thread of its own while the editor reads and writes the
// slots on the message thread. `stateLock` serialises the tree work of both sides: the copy that
// getStateInformation takes, the replacement in setStateInformation (together with the active
// index and the `snapshots` handle), and every slot accessor. Parsing and checking a blob run
// outside the lock. No host or parameter notification is sent from inside the lock except the ones
// the framework sends while it re-binds its parameters during the replacement; recallSnapshot
// reads the slot under the lock and sets the parameters after releasing it. The lock is never
// taken on the audio thread, and the framework's own state lock is only ever taken inside it,
// never around it.
// The slot writers (saveSnapshot, setSnapshotName, recallSnapshot) belong to the message thread:
// the framework's parameter-state timer writes parameter values into the same tree there, under a
// lock of its own that we cannot take, and every write anywhere in the tree walks the root's
// listener list. Reading a slot is safe from any thread.

#include "PluginProcessor.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
constexpr juce::uint32 kXmlMagic = 0x21324356; // "VC2!" little-endian, the framework's XML wrapper
constexpr int kNumSlots = 4;

// Limits on a loaded XML text. Our own state is about 20 kB, three levels deep, with some 110
// distinct names and at most 95 attributes per element; the limits leave room for any future
// state while keeping every step of loading linear and the parser's recursion shallow. Only names
// this plug-in never writes count against the name limits, so a state we saved from a loaded one
// (which may add parameters, slots and root properties) always loads again.
constexpr std::size_t kMaxXmlBytes = 64 * 1024 * 1024;
constexpr std::size_t kMaxDepth = 32;
constexpr std::size_t kMaxForeignNames = 4096;
constexpr std::size_t kMaxForeignAttributesPerElement = 1024;

// Names of the framework's parameter children, and of our own tree.
const char* const kParamType = "PARAM";
const char* const kParamIdProperty = "id";
const char* const kParamValueProperty = "value";
const char* const kSnapshotsType = "snapshots";
const char* const kStateType = "PARAMETERS";
const char* const kActiveSnapshotProperty = "activeSnapshot";
const char* const kPluginVersionProperty = "pluginVersion";
const char* const kPopulatedProperty = "populated";
const char* const kNameProperty = "name";

juce::String slotType (int slot) { return "S" + juce::String (slot); }

//==============================================================================
// Numbers

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

std::string_view trimmed (std::string_view s)
{
    while (! s.empty() && isSpace (s.front()))
        s.remove_prefix (1);
    while (! s.empty() && isSpace (s.back()))
        s.remove_suffix (1);
    return s;
}

char asciiLower (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower (a[i]) != asciiLower (b[i]))
            return false;
    return true;
}

/** A decimal number written as text: an optional sign, digits with an optional fraction and
    exponent, or "nan", "inf" or "infinity"; white space around it is allowed. Anything else is not
    a number (nothing). Values beyond the double range become infinities or zero. */
std::optional<double> parseNumber (std::string_view text)
{
    text = trimmed (text);
    bool negative = false;
    if (! text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix (1);
    }

    const auto withSign = [negative] (double v) { return negative ? -v : v; };

    if (equalsIgnoringCase (text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoringCase (text, "inf") || equalsIgnoringCase (text, "infinity"))
        return withSign (std::numeric_limits<double>::infinity());

    // Syntax, and the decimal magnitude in case the value is out of the double range.
    std::size_t i = 0;
    long long magnitude = 0;
    bool anyDigit = false, nonZeroSeen = false;
    for (; i < text.size() && isDigit (text[i]); ++i)
    {
        anyDigit = true;
        nonZeroSeen = nonZeroSeen || text[i] != '0';
        if (nonZeroSeen)
            magnitude = std::min (magnitude + 1, 1LL << 40);
    }
    if (i < text.size() && text[i] == '.')
    {
        for (++i; i < text.size() && isDigit (text[i]); ++i)
        {
            anyDigit = true;
            if (! nonZeroSeen && text[i] == '0')
                magnitude = std::max (magnitude - 1, -(1LL << 40));
            nonZeroSeen = nonZeroSeen || text[i] != '0';
        }
    }
    if (! anyDigit)
        return std::nullopt;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size() || ! isDigit (text[i]))
            return std::nullopt;
        long long exponent = 0;
        for (; i < text.size() && isDigit (text[i]); ++i)
            exponent = std::min (exponent * 10 + (text[i] - '0'), 1LL << 40);
        magnitude += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;

    if (! nonZeroSeen)
        return withSign (0.0);

    double value = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return withSign (magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return withSign (value);
}

/** The leading integer of a text, as the framework reads it (white space, a sign and digits;
    0 when there are none), but saturating instead of overflowing. */
long long parseLeadingInteger (std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace (text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit (text[i]); ++i)
        value = std::min (value * 10 + (text[i] - '0'), 1LL << 40);
    return negative ? -value : value;
}

std::string utf8Of (const juce::var& v) { return v.toString().toStdString(); }

/** A property value as a number; nothing when it is not one (a missing property included). */
std::optional<double> numberOf (const juce::var& v)
{
    if (v.isString())
        return parseNumber (utf8Of (v));
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return (double) v;
    return std::nullopt;
}

/** A property value read as an integer the way the framework reads one, without overflowing. */
long long integerOf (const juce::var& v)
{
    if (v.isString())
        return parseLeadingInteger (utf8Of (v));
    if (v.isInt() || v.isInt64() || v.isBool())
        return (juce::int64) v;
    if (v.isDouble())
    {
        const auto d = (double) v;
        return std::isfinite (d) ? (long long) juce::jlimit (-1.0e12, 1.0e12, d) : 0;
    }
    return 0;
}

/** A property value read as a bool the way the framework reads one, without overflowing. */
bool boolOf (const juce::var& v)
{
    if (v.isString())
    {
        const auto text = utf8Of (v);
        const auto word = trimmed (text);
        return parseLeadingInteger (text) != 0 || equalsIgnoringCase (word, "true") || equalsIgnoringCase (word, "yes");
    }
    if (const auto n = numberOf (v))
        return *n != 0.0 && ! std::isnan (*n);
    return false;
}

/** A parameter's unnormalised value from a loaded state: its default when the value is not a
    number, else clamped into its range; in both cases the legal value the parameter itself would
    hold (snapped to its interval, a float). The framework keeps a loaded value in the tree as it
    came whenever it equals what the parameter holds, and writes the parameter's own value otherwise,
    so only a value the parameter can hold exactly makes the loaded state independent of what the
    processor held before. */
double validRawValue (const juce::RangedAudioParameter& p, const juce::var& v)
{
    const auto& range = p.getNormalisableRange();
    const auto n = numberOf (v);
    const float normalised = (! n || std::isnan (*n))
                                 ? p.getDefaultValue()
                                 : p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, *n));
    return (double) p.convertFrom0to1 (normalised);
}

/** A parameter's normalised value from a snapshot slot: its default when the value is not a
    number, else clamped into 0..1. */
double validNormalisedValue (const juce::RangedAudioParameter& p, const juce::var& v)
{
    const auto n = numberOf (v);
    if (! n || std::isnan (*n))
        return p.getDefaultValue();
    return juce::jlimit (0.0, 1.0, *n);
}

//==============================================================================
// The blob and its XML text

/** The XML text of a state blob: min(size − 8, length) bytes from offset 8, up to the first 0 byte.
    Nothing when the blob is too short, carries another magic, has a length of 0 or less, or the
    text is too long. */
std::optional<std::string> readBlobText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlMagic)
        return std::nullopt;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return std::nullopt;

    std::string_view text (bytes + 8, std::min ((std::size_t) sizeInBytes - 8, (std::size_t) length));
    text = text.substr (0, text.find ('\0'));
    if (text.size() > kMaxXmlBytes)
        return std::nullopt;
    return std::string (text);
}

/** Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence. */
bool isValidUtf8 (std::string_view s)
{
    for (std::size_t i = 0; i < s.size();)
    {
        const auto c = (unsigned char) s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 cp = 0, min = 0;
        if ((c & 0xe0) == 0xc0) { extra = 1; cp = c & 0x1fu; min = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; cp = c & 0x0fu; min = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; cp = c & 0x07u; min = 0x10000; }
        else return false;

        if (s.size() - i <= (std::size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto cc = (unsigned char) s[i + (std::size_t) k];
            if ((cc & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3fu);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

/** Accepts the plain XML that states are made of, and nothing the framework's parser handles
    unsafely or slowly: an optional prolog of declarations, processing instructions, comments and
    white space; then one root element of nested elements with quoted attributes (unique per
    element, none named "base64:..."), comments and white space between elements; character
    references and the five named entities only; no DTD, no character data, no CDATA; close tags
    must match; at most kMaxDepth levels. Whatever follows the root element is never read by the
    parser and is not checked. Works without recursion. */
class PlainXmlCheck
{
public:
    PlainXmlCheck (std::string_view textToCheck, const std::unordered_set<std::string_view>& ourNames)
        : text (textToCheck), knownNames (ourNames)
    {
    }

    bool accepts()
    {
        if (! skipMisc())
            return false;

        std::vector<std::string_view> open;
        while (pos < text.size() && text[pos] == '<')
        {
            if (open.size() >= kMaxDepth)
                return false;

            bool selfClosed = false;
            const auto tag = readStartTag (selfClosed);
            if (tag.empty())
                return false;

            if (! selfClosed)
                open.push_back (tag);
            if (open.empty())
                return true; // a self-closed root

            // Element content: white space, comments, processing instructions, close tags.
            for (;;)
            {
                skipSpace();
                if (startsWith ("<!--") || startsWith ("<?"))
                {
                    if (! skipCommentOrInstruction())
                        return false;
                    continue;
                }
                if (startsWith ("</"))
                {
                    pos += 2;
                    if (readName() != open.back())
                        return false;
                    skipSpace();
                    if (! consume ('>'))
                        return false;
                    open.pop_back();
                    if (open.empty())
                        return true;
                    continue;
                }
                if (startsWith ("<!"))
                    return false; // CDATA or a declaration inside an element
                break;            // a start tag, anything else ends the loop below
            }
        }
        return false;
    }

private:
    bool startsWith (std::string_view s) const { return text.substr (pos, s.size()) == s; }

    bool consume (char c)
    {
        if (pos < text.size() && text[pos] == c)
        {
            ++pos;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c) || c == '_' || c == '-' || c == ':'
               || c == '.';
    }

    std::string_view readName()
    {
        const auto start = pos;
        while (pos < text.size() && isNameChar (text[pos]))
            ++pos;
        return text.substr (start, pos - start);
    }

    bool skipCommentOrInstruction()
    {
        const bool comment = startsWith ("<!--");
        const std::string_view close = comment ? "-->" : "?>";
        const auto end = text.find (close, pos + (comment ? 4 : 2));
        if (end == std::string_view::npos)
            return false;
        pos = end + close.size();
        return true;
    }

    /** White space, comments and processing instructions (the XML declaration among them). */
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (! (startsWith ("<!--") || startsWith ("<?")))
                return true;
            if (! skipCommentOrInstruction())
                return false;
        }
    }

    bool noteName (std::string_view name)
    {
        if (knownNames.count (name) > 0)
            return true;
        foreignNames.insert (name);
        return foreignNames.size() <= kMaxForeignNames;
    }

    /** Reads "<name attributes>" or "<name attributes/>"; the tag, or an empty view when refused. */
    std::string_view readStartTag (bool& selfClosed)
    {
        ++pos; // '<'
        const auto tag = readName();
        if (tag.empty() || ! noteName (tag))
            return {};

        attributeNames.clear();
        std::size_t foreignAttributes = 0;

        for (;;)
        {
            const auto before = pos;
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosed = true;
                return tag;
            }
            if (consume ('>'))
            {
                selfClosed = false;
                return tag;
            }
            if (pos == before)
                return {}; // attributes must be separated from the tag and each other

            const auto name = readName();
            if (name.empty() || name.substr (0, 7) == "base64:" || ! attributeNames.insert (name).second
                || ! noteName (name))
                return {};
            if (knownNames.count (name) == 0 && ++foreignAttributes > kMaxForeignAttributesPerElement)
                return {};

            skipSpace();
            if (! consume ('='))
                return {};
            skipSpace();
            if (! readQuotedValue())
                return {};
        }
    }

    bool readQuotedValue()
    {
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            return false;
        const char quote = text[pos++];

        while (pos < text.size() && text[pos] != quote)
        {
            if (text[pos] == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
        return consume (quote);
    }

    /** "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" (any case, as the parser compares them), or a
        decimal or hexadecimal character reference to a valid character. */
    bool readReference()
    {
        ++pos; // '&'
        for (const std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (equalsIgnoringCase (text.substr (pos, named.size()), named))
            {
                pos += named.size();
                return true;
            }
        }

        if (! consume ('#'))
            return false;

        const bool hex = consume ('x') || consume ('X');
        const std::size_t maxDigits = hex ? 8 : 12; // what the parser reads before giving up
        juce::uint64 code = 0;
        std::size_t digits = 0;
        for (; pos < text.size() && text[pos] != ';'; ++pos, ++digits)
        {
            const auto d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[pos]);
            if (d < 0 || (! hex && d > 9) || digits >= maxDigits)
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint64) d;
        }
        if (digits == 0 || ! consume (';'))
            return false;
        return code >= 1 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    std::string_view text;
    const std::unordered_set<std::string_view>& knownNames;
    std::size_t pos = 0;
    std::unordered_set<std::string_view> foreignNames;
    std::unordered_set<std::string_view> attributeNames;
};

} // namespace

//==============================================================================
void TolvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (stateLock);
        copy = apvts.copyState();
        copy.appendChild (snapshots.createCopy(), nullptr);
        copy.setProperty (kActiveSnapshotProperty, activeSnapshot.load(), nullptr);
    }
    copy.setProperty (kPluginVersionProperty, JucePlugin_VersionString, nullptr);

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void TolvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = readBlobText (data, sizeInBytes);
    if (! text || ! isValidUtf8 (*text))
        return;

    // Every name our own state uses; the limits of the check apply to the others only.
    std::vector<std::string> parameterIds;
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameterIds.push_back (ranged->getParameterID().toStdString());

    std::unordered_set<std::string_view> ourNames { kStateType,         kParamType,           kParamIdProperty,
                                                    kParamValueProperty, kSnapshotsType,       kActiveSnapshotProperty,
                                                    kPluginVersionProperty, kPopulatedProperty, kNameProperty,
                                                    "S0",               "S1",                 "S2",
                                                    "S3" };
    ourNames.insert (parameterIds.begin(), parameterIds.end());

    if (! PlainXmlCheck (*text, ourNames).accepts())
        return;

    const auto xml = juce::XmlDocument (juce::String::fromUTF8 (text->data(), (int) text->size())).getDocumentElement();
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateType))
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    // Read and not used: a state from before versions were recorded says "<pre-0.9.8>".
    juce::ignoreUnused (newState.getProperty (kPluginVersionProperty, "<pre-0.9.8>").toString());

    const auto active = (int) juce::jlimit (0LL, (long long) kNumSlots - 1, integerOf (newState.getProperty (kActiveSnapshotProperty)));

    // Parameter values: the framework binds each parameter to the direct child whose "id" names it
    // (the last one when several do) and takes its "value".
    std::vector<bool> mentioned ((std::size_t) getParameters().size(), false);
    for (auto child : newState)
    {
        if (auto* p = apvts.getParameter (child.getProperty (kParamIdProperty).toString()))
        {
            child.setProperty (kParamValueProperty, validRawValue (*p, child.getProperty (kParamValueProperty)), nullptr);
            mentioned[(std::size_t) p->getParameterIndex()] = true;
        }
    }
    for (auto* p : getParameters())
    {
        if (mentioned[(std::size_t) p->getParameterIndex()])
            continue;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            juce::ValueTree param (kParamType);
            param.setProperty (kParamIdProperty, ranged->getParameterID(), nullptr);
            param.setProperty (kParamValueProperty, validRawValue (*ranged, {}), nullptr);
            newState.appendChild (param, nullptr);
        }
    }

    // The slots: a state without them gets four empty ones; present slots are taken as they are,
    // with their stored values made valid and "populated" stored as a bool.
    auto newSnapshots = newState.getChildWithName (kSnapshotsType);
    if (! newSnapshots.isValid())
    {
        newSnapshots = juce::ValueTree (kSnapshotsType);
        for (int i = 0; i < kNumSlots; ++i)
            newSnapshots.appendChild (juce::ValueTree (slotType (i)), nullptr);
        newState.appendChild (newSnapshots, nullptr);
    }
    for (auto slot : newSnapshots)
    {
        for (int i = 0; i < slot.getNumProperties(); ++i)
        {
            const auto name = slot.getPropertyName (i);
            if (auto* p = apvts.getParameter (name.toString()))
                slot.setProperty (name, validNormalisedValue (*p, slot.getProperty (name)), nullptr);
            else if (name == juce::Identifier (kPopulatedProperty))
                slot.setProperty (name, boolOf (slot.getProperty (name)), nullptr);
        }
    }

    // The slots are kept apart from the parameter tree (see the constructor); a blob with several
    // slot lists keeps the first, as it always did.
    for (int i = newState.getNumChildren(); --i >= 0;)
        if (newState.getChild (i).hasType (kSnapshotsType))
            newState.removeChild (i, nullptr);

    const juce::ScopedLock lock (stateLock);
    activeSnapshot.store (active);
    apvts.replaceState (newState);
    snapshots = newSnapshots;
}

//==============================================================================
void TolvaneProcessor::saveSnapshot (int slot)
{
    const juce::ScopedLock lock (stateLock);

    auto child = juce::isPositiveAndBelow (slot, kNumSlots) ? snapshots.getChild (slot) : juce::ValueTree();
    if (! child.isValid())
        return;

    // The slot keeps its name through every save.
    for (int i = child.getNumProperties(); --i >= 0;)
        if (const auto name = child.getPropertyName (i); name != juce::Identifier (kNameProperty))
            child.removeProperty (name, nullptr);

    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            child.setProperty (ranged->getParameterID(), (double) ranged->getValue(), nullptr);

    child.setProperty (kPopulatedProperty, true, nullptr);
    activeSnapshot.store (slot);
}

juce::String TolvaneProcessor::getSnapshotName (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    if (! juce::isPositiveAndBelow (slot, kNumSlots))
        return {};
    return snapshots.getChild (slot).getProperty (kNameProperty).toString();
}

void TolvaneProcessor::setSnapshotName (int slot, const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    if (auto child = juce::isPositiveAndBelow (slot, kNumSlots) ? snapshots.getChild (slot) : juce::ValueTree(); child.isValid())
        child.setProperty (kNameProperty, name, nullptr);
}

bool TolvaneProcessor::isSnapshotPopulated (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    return juce::isPositiveAndBelow (slot, kNumSlots) && boolOf (snapshots.getChild (slot).getProperty (kPopulatedProperty));
}

void TolvaneProcessor::recallSnapshot (int slot)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> stored;
    {
        const juce::ScopedLock lock (stateLock);
        const auto child = juce::isPositiveAndBelow (slot, kNumSlots) ? snapshots.getChild (slot) : juce::ValueTree();
        if (! child.isValid())
            return;

        if (! boolOf (child.getProperty (kPopulatedProperty)))
        {
            saveSnapshot (slot); // an empty slot is saved into; the lock is re-entrant
            return;
        }

        for (auto* p : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (child.hasProperty (ranged->getParameterID()))
                    stored.emplace_back (ranged, (float) validNormalisedValue (*ranged, child.getProperty (ranged->getParameterID())));
    }

    // Outside the lock: each change notifies the host and the parameter listeners.
    for (const auto& [parameter, value] : stored)
        parameter->setValueNotifyingHost (value);
    activeSnapshot.store (slot);
}
