/*
 * Scans XML text once from front to back and counts the equals signs outside quotes in each tag,
 * without building a tree. Comments, CDATA sections and processing instructions are skipped whole,
 * while their line breaks still count.
 */
#include "Base/XmlScreen.h"

#include <algorithm>
#include <cstring>

namespace Base {
namespace XmlScreen {

int OverfullElementLine(const std::string& xml, int maxAttributes)
{
    int line = 1;
    const std::size_t size = xml.size();
    // A construct that is never closed runs to the end of the text, which ends the scan with 0.
    auto skipTo = [&](std::size_t from, const char* end) {
        const std::size_t found = xml.find(end, from);
        const std::size_t stop = found == std::string::npos ? size : found + std::strlen(end);
        line += static_cast<int>(std::count(xml.begin() + from, xml.begin() + stop, '\n'));
        return stop;
    };
    for (std::size_t i = 0; i < size;) {
        const char c = xml[i];
        if (c == '\n')
            ++line;
        if (c != '<') {
            ++i;
            continue;
        }
        if (xml.compare(i, 4, "<!--") == 0) {
            i = skipTo(i, "-->");
            continue;
        }
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            i = skipTo(i, "]]>");
            continue;
        }
        if (xml.compare(i, 2, "<?") == 0) {
            i = skipTo(i, "?>");
            continue;
        }
        const int tagLine = line;
        int attributes = 0;
        char quote = 0;
        for (++i; i < size; ++i) {
            const char t = xml[i];
            if (t == '\n')
                ++line;
            if (quote) {
                if (t == quote)
                    quote = 0;
            } else if (t == '"' || t == '\'') {
                quote = t;
            } else if (t == '=') {
                // Returns the line where the tag began, not the attribute's: with a limit of 2,
                // the third equals sign returns tagLine.
                if (++attributes > maxAttributes)
                    return tagLine;
            } else if (t == '>') {
                ++i;
                break;
            }
        }
    }
    return 0;
}

} // namespace XmlScreen
} // namespace Base
