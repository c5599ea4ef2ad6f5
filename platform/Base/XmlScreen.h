#pragma once

#include <string>

namespace Base {
namespace XmlScreen {

// libxml2 and QXmlStreamReader check the attributes of one element against
// each other in quadratic time, so an element with a huge attribute list
// stalls the parse. Our files and the device answers use a handful at most.
constexpr int kMaxAttributesPerElement = 64;

// Line of the first markup of xml that holds more than maxAttributes
// attributes, or 0. A text scan: run it before handing the text to a parser.
int OverfullElementLine(const std::string& xml, int maxAttributes = kMaxAttributesPerElement);

} // namespace XmlScreen
} // namespace Base
