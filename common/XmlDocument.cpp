/*
 * Parses UTF-16 XML into a flat vector of elements. Index 0 is a document node whose children are
 * the top-level elements, and links use indexes, with 0 meaning none. Only tags are recorded, as
 * offsets into m_text; text content is skipped, and attributes are read again from the tag on each
 * request. The first problem found is kept as the result. Navigation keeps a cursor of m_parent
 * and m_current: findElem moves across the children of m_parent, intoElem descends, and outOfElem
 * climbs back. parse succeeds only with exactly one root and every element ended.
 */
#include "XmlDocument.h"

namespace {

bool isBlank(Char16 c)
{
    return c == W16(' ') || c == W16('\t') || c == W16('\r') || c == W16('\n');
}

bool isNameStart(Char16 c)
{
    // Every unit from 0x7B up counts, non-ASCII included. Digits, '-' and '.' cannot start a name,
    // so "<1a>" is no tag.
    return (c >= W16('A') && c <= W16('Z')) || (c >= W16('a') && c <= W16('z')) || c == W16(':') || c == W16('_') ||
           c >= 0x7B;
}

bool endsName(Char16 c)
{
    return isBlank(c) || c == W16('/') || c == W16('>') || c == W16('=') || c == W16('<');
}

void appendCodePoint(String16* out, unsigned long cp)
{
    // Above the BMP a surrogate pair is built. U+1F600 becomes 0xF600 after the subtraction,
    // giving D83D and DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        *out += static_cast<Char16>(0xD800 + (cp >> 10));
        *out += static_cast<Char16>(0xDC00 + (cp & 0x3FF));
    } else {
        *out += static_cast<Char16>(cp);
    }
}

// The value of at most seven decimal or hexadecimal digits, already checked.
unsigned long digitValue(const String16& digits, unsigned base)
{
    unsigned long value = 0;
    for (Char16 c : digits) {
        // OR-ing 0x20 lowercases 'A' to 'F'. Seven hex digits are at most 0xFFFFFFF, which fits
        // unsigned long.
        const unsigned digit = c <= W16('9') ? c - W16('0') : (c | 0x20) - W16('a') + 10;
        value = value * base + digit;
    }
    return value;
}

// A problem's text: format with its "%ls" replaced by what (up to its terminator) and its "%d" by
// number, cut to limit characters.
String16 formatProblem(const Char16* format, const Char16* what, int number, size_t limit)
{
    String16 text;
    for (const Char16* f = format; *f; ++f) {
        // Only "%ls" and "%d" are replaced; every other character is copied.
        if (f[0] == W16('%') && f[1] == W16('l') && f[2] == W16('s')) {
            text += what;
            f += 2;
        } else if (f[0] == W16('%') && f[1] == W16('d')) {
            text += decimal16(number);
            ++f;
        } else {
            text += *f;
        }
    }
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// Entity and character references of an attribute value; an unknown "&" stays as it is.
String16 decodeValue(const String16& raw)
{
    static const struct {
        const Char16* entity;
        Char16 ch;
    } named[] = {{W16("&lt;"), W16('<')},      {W16("&amp;"), W16('&')},  {W16("&gt;"), W16('>')},
                 {W16("&apos;"), W16('\'')}, {W16("&quot;"), W16('"')}};
    String16 out;
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != W16('&')) {
            out += raw[i++];
            continue;
        }
        bool done = false;
        for (const auto& n : named) {
            // Each named entity is compared at position i; "&amp;" becomes '&' and i moves past
            // all five characters.
            if (raw.compare(i, std::char_traits<Char16>::length(n.entity), n.entity) == 0) {
                out += n.ch;
                i += std::char_traits<Char16>::length(n.entity);
                done = true;
                break;
            }
        }
        if (!done && i + 1 < raw.size() && raw[i + 1] == W16('#')) {
            const size_t semicolon = raw.find(W16(';'), i);
            // From '&' to ';' spans at most nine characters, enough for "&#x10FFFF;".
            if (semicolon != String16::npos && semicolon - i <= 9) {
                // Only a lowercase 'x' marks hexadecimal, so "&#X41;" stays literal. "&#x41;"
                // gives 'A'.
                const bool hex = i + 2 < raw.size() && raw[i + 2] == W16('x');
                const String16 digits = raw.substr(i + (hex ? 3 : 2), semicolon - i - (hex ? 3 : 2));
                if (!digits.empty() && digits.size() <= 7 &&
                    digits.find_first_not_of(hex ? W16("0123456789abcdefABCDEF") : W16("0123456789")) ==
                        String16::npos) {
                    const unsigned long cp = digitValue(digits, hex ? 16 : 10);
                    // Zero and values above 0x10FFFF are not decoded and fall through as literal
                    // text.
                    if (cp > 0 && cp <= 0x10FFFF) {
                        appendCodePoint(&out, cp);
                        i = semicolon + 1;
                        done = true;
                    }
                }
            }
        }
        // The '&' is copied alone, and scanning resumes after it.
        if (!done)
            out += raw[i++];
    }
    return out;
}

} // namespace

XmlDocument::XmlDocument()
{
    reset();
}

void XmlDocument::reset()
{
    m_text.clear();
    m_result.clear();
    // Element 0 is the document node that holds the top-level elements.
    m_elements.assign(1, Element());
    m_unended = false;
    m_rootSibling = false;
    m_parent = 0;
    m_current = 0;
}

String16 XmlDocument::decodeUtf8(const std::string& bytes)
{
    String16 out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char lead = p[i];
        int extra = 0;
        unsigned long cp = 0;
        unsigned long minimum = 0;
        // The lead byte fixes the count of continuation bytes and the smallest code point that
        // length may encode.
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out += W16('?');
            ++i;
            continue;
        }
        int taken = 0;
        // Continuation bytes are taken only while they are present and well-formed.
        while (taken < extra && i + 1 + taken < n && (p[i + 1 + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[i + 1 + taken] & 0x3F);
            ++taken;
        }
        // A truncated, overlong, out-of-range or surrogate sequence becomes one '?', and scanning
        // resumes after the bytes consumed. E2 82 followed by 'A' gives '?' then 'A'.
        if (taken < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += W16('?');
            i += 1 + taken;
            continue;
        }
        // A NUL ends decoding; later bytes are dropped.
        if (cp == 0)
            break;
        appendCodePoint(&out, cp);
        i += 1 + extra;
    }
    return out;
}

bool XmlDocument::parse(const String16& text)
{
    reset();
    m_text = text;
    parseText();
    // A stray end tag only notes a problem, so it does not make parse fail.
    return m_elements[0].firstChild != 0 && !m_rootSibling && !m_unended;
}

void XmlDocument::note(const String16& problem)
{
    // Later problems are ignored; the first one explains the failure.
    if (m_result.empty())
        m_result = problem;
}

void XmlDocument::noteAt(const Char16* format, const Char16* what, size_t offset)
{
    note(formatProblem(format, what, static_cast<int>(offset), 255));
}

int XmlDocument::addElement(int parent, size_t tagStart, size_t nameLength)
{
    Element element;
    element.tagStart = tagStart;
    element.nameLength = nameLength;
    element.parent = parent;
    const int index = static_cast<int>(m_elements.size());
    m_elements.push_back(element);
    // The parent is taken by reference only after push_back, which may move the elements.
    Element& p = m_elements[parent];
    // lastChild lets a new child be linked without walking the sibling chain.
    if (p.lastChild)
        m_elements[p.lastChild].nextSibling = index;
    else
        p.firstChild = index;
    p.lastChild = index;
    return index;
}

String16 XmlDocument::elementName(int index) const
{
    const Element& e = m_elements[index];
    // The name starts just after '<'.
    return m_text.substr(e.tagStart + 1, e.nameLength);
}

void XmlDocument::closeUnended(std::vector<int>* open, size_t keep)
{
    // Every element open above keep is reported and popped, innermost first.
    while (open->size() > keep) {
        const int index = open->back();
        open->pop_back();
        note(formatProblem(W16("Element '%ls' at offset %d not ended"), elementName(index).c_str(),
                           static_cast<int>(m_elements[index].tagStart), 299));
        m_unended = true;
    }
}

void XmlDocument::parseText()
{
    const String16& t = m_text;
    const size_t n = t.size();
    if (n == 0) {
        note(W16("Empty document"));
        return;
    }
    std::vector<int> open;
    size_t pos = 0;
    while (pos < n) {
        // Text between tags is skipped up to the next '<'.
        if (t[pos] != W16('<')) {
            const size_t next = t.find(W16('<'), pos);
            pos = next == String16::npos ? n : next;
            continue;
        }
        const size_t start = pos;
        auto skipTo = [&](const Char16* terminator, const Char16* what) {
            const size_t end = t.find(terminator, start);
            if (end == String16::npos) {
                noteAt(W16("%ls at offset %d unterminated"), what, start);
                pos = n;
            } else {
                pos = end + std::char_traits<Char16>::length(terminator);
            }
        };
        if (t.compare(pos, 4, W16("<!--")) == 0) {
            skipTo(W16("-->"), W16("Comment"));
        } else if (t.compare(pos, 9, W16("<![CDATA[")) == 0) {
            skipTo(W16("]]>"), W16("CDATA Section"));
        } else if (t.compare(pos, 9, W16("<!DOCTYPE")) == 0) {
            // Brackets of an internal subset are counted, so a '>' inside them does not end the
            // DOCTYPE.
            int depth = 0;
            size_t i = pos + 9;
            for (; i < n; ++i) {
                if (t[i] == W16('['))
                    ++depth;
                else if (t[i] == W16(']'))
                    --depth;
                else if (t[i] == W16('>') && depth <= 0)
                    break;
            }
            if (i >= n) {
                noteAt(W16("%ls at offset %d unterminated"), W16("Doctype"), start);
                pos = n;
            } else {
                pos = i + 1;
            }
        } else if (t.compare(pos, 2, W16("<!")) == 0) {
            // Other "<!" constructs are noted and skipped up to the next '>'.
            noteAt(W16("Incorrect %ls at offset %d"), W16("! tag"), start);
            skipTo(W16(">"), W16("tag"));
        } else if (t.compare(pos, 2, W16("<?")) == 0) {
            skipTo(W16("?>"), W16("Processing instruction"));
        } else if (t.compare(pos, 2, W16("</")) == 0) {
            const size_t close = t.find(W16('>'), pos);
            if (close == String16::npos) {
                noteAt(W16("%ls at offset %d unterminated"), W16("Element end tag"), start);
                pos = n;
                break;
            }
            size_t nameEnd = pos + 2;
            while (nameEnd < close && !endsName(t[nameEnd]))
                ++nameEnd;
            const String16 name = t.substr(pos + 2, nameEnd - pos - 2);
            // Searches the open elements from the innermost outward. For "<a><b></a>", b is
            // reported as not ended and a is closed.
            size_t match = open.size();
            while (match > 0 && elementName(open[match - 1]) != name)
                --match;
            if (match == 0) {
                // An unmatched end tag is noted and skipped, and no element is closed.
                noteAt(W16("No start tag for end tag '%ls' at offset %d"), name.c_str(), start);
            } else {
                closeUnended(&open, match);
                open.pop_back();
            }
            pos = close + 1;
        } else if (pos + 1 < n && isNameStart(t[pos + 1])) {
            size_t nameEnd = pos + 1;
            while (nameEnd < n && !endsName(t[nameEnd]))
                ++nameEnd;
            // The start tag runs to the first ">" outside a quoted value.
            size_t i = nameEnd;
            Char16 quote = 0;
            for (; i < n; ++i) {
                if (quote) {
                    if (t[i] == quote)
                        quote = 0;
                } else if (t[i] == W16('"') || t[i] == W16('\'')) {
                    quote = t[i];
                } else if (t[i] == W16('>') || t[i] == W16('<')) {
                    break;
                }
            }
            if (i >= n || t[i] != W16('>')) {
                noteAt(W16("%ls at offset %d unterminated"), W16("Element tag"), start);
                // pos stops on that '<', which is examined again as a new tag.
                pos = i;
                continue;
            }
            const int parent = open.empty() ? 0 : open.back();
            // A second top-level element is still added but makes parse fail.
            if (parent == 0 && m_elements[0].firstChild != 0) {
                note(W16("Root element has sibling"));
                m_rootSibling = true;
            }
            const int index = addElement(parent, start, nameEnd - start - 1);
            m_elements[index].tagEnd = i;
            // "/>" closes the element at once, so it is never pushed.
            if (t[i - 1] != W16('/'))
                open.push_back(index);
            pos = i + 1;
        } else {
            // A '<' not followed by a name character is noted, and scanning moves one unit on.
            noteAt(W16("Incorrect %ls at offset %d"), W16("tag name character"), start + 1);
            pos = start + 1;
        }
    }
    // Elements still open at the end are each reported as not ended.
    closeUnended(&open, 0);
    if (m_elements[0].firstChild == 0)
        note(W16("No root element"));
}

bool XmlDocument::findElem(const Char16* name)
{
    // The search continues after the current element, so repeated calls walk successive matching
    // siblings. A null name matches any element.
    int index = m_current ? m_elements[m_current].nextSibling : m_elements[m_parent].firstChild;
    for (; index; index = m_elements[index].nextSibling) {
        if (!name || elementName(index) == name) {
            m_current = index;
            return true;
        }
    }
    return false;
}

bool XmlDocument::intoElem()
{
    if (!m_current)
        return false;
    // The current element becomes the parent, and the next findElem starts at its first child.
    m_parent = m_current;
    m_current = 0;
    return true;
}

bool XmlDocument::outOfElem()
{
    if (!m_parent)
        return false;
    // The former parent becomes current, so findElem continues with its next sibling.
    m_current = m_parent;
    m_parent = m_elements[m_parent].parent;
    return true;
}

String16 XmlDocument::currentName() const
{
    return m_current ? elementName(m_current) : String16();
}

template <typename Visit>
void XmlDocument::scanAttributes(Visit visit) const
{
    if (!m_current)
        return;
    const Element& e = m_elements[m_current];
    const String16& t = m_text;
    // Scanning runs from just after the name to tagEnd, the tag's closing '>'.
    size_t i = e.tagStart + 1 + e.nameLength;
    const size_t end = e.tagEnd;
    while (i < end) {
        while (i < end && (isBlank(t[i]) || t[i] == W16('/')))
            ++i;
        const size_t nameStart = i;
        while (i < end && t[i] != W16('=') && !isBlank(t[i]) && t[i] != W16('>') && t[i] != W16('/'))
            ++i;
        const String16 attribute = t.substr(nameStart, i - nameStart);
        while (i < end && isBlank(t[i]))
            ++i;
        String16 raw;
        if (i < end && t[i] == W16('=')) {
            ++i;
            while (i < end && isBlank(t[i]))
                ++i;
            if (i < end && (t[i] == W16('"') || t[i] == W16('\''))) {
                const Char16 quote = t[i++];
                const size_t close = t.find(quote, i);
                // A quote not closed before the tag end makes the value run to the end.
                const size_t valueEnd = close == String16::npos || close > end ? end : close;
                raw = t.substr(i, valueEnd - i);
                // Skips the closing quote.
                i = valueEnd + 1;
            } else {
                const size_t valueStart = i;
                // An unquoted value runs to the next blank.
                while (i < end && !isBlank(t[i]) && t[i] != W16('>'))
                    ++i;
                raw = t.substr(valueStart, i - valueStart);
            }
        }
        if (attribute.empty()) {
            // A unit that starts no name, such as a stray '=' or quote, is skipped so the loop
            // always advances.
            ++i;
            continue;
        }
        // A visitor returning true ends the scan.
        if (visit(attribute, raw))
            return;
    }
}

String16 XmlDocument::getAttrib(const Char16* name) const
{
    String16 value;
    if (!name)
        return value;
    // The first attribute with the name wins; later duplicates are not read.
    scanAttributes([&](const String16& attribute, const String16& raw) {
        if (attribute != name)
            return false;
        value = decodeValue(raw);
        return true;
    });
    return value;
}

std::vector<std::pair<String16, String16>> XmlDocument::attributes() const
{
    std::vector<std::pair<String16, String16>> all;
    scanAttributes([&](const String16& attribute, const String16& raw) {
        all.emplace_back(attribute, decodeValue(raw));
        // Returning false keeps the scan going, so every attribute is collected in order,
        // duplicates included.
        return false;
    });
    return all;
}
