#pragma once

// The classic XML object's parser: a forgiving reader that builds element and text nodes, keeps
// the XML and DOCTYPE declarations as text, skips comments and other processing instructions,
// turns CDATA into text, and reports the first problem as the classic player's status code.
// What was read before a problem stays in the tree, as it does there.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swf::loading {

// XML.status values.
enum XmlStatus : int {
    kXmlOk = 0,
    kXmlCdataUnterminated = -2,
    kXmlDeclarationUnterminated = -3,
    kXmlDoctypeUnterminated = -4,
    kXmlCommentUnterminated = -5,
    kXmlElementMalformed = -6,
    kXmlOutOfMemory = -7,  // also: the limits below were reached
    kXmlAttributeUnterminated = -8,
    kXmlStartTagUnmatched = -9,
    kXmlEndTagUnmatched = -10,
};

struct XmlNode {
    enum Type : int { Element = 1, Text = 3 };
    Type type = Element;
    std::string name;                                             // Element
    std::string value;                                            // Text, entities decoded
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<XmlNode> children;

    // The value of the first attribute of that name, or nullptr.
    const std::string* attribute(std::string_view attributeName) const;
    bool operator==(const XmlNode&) const = default;
};

struct XmlDocument {
    std::vector<XmlNode> children;  // the top-level nodes
    std::string xmlDecl;            // "<?xml ...?>" as written, or ""
    std::string docTypeDecl;        // "<!DOCTYPE ...>" as written, or ""
    int status = kXmlOk;
};

struct XmlLimits {
    std::size_t maxDepth = 256;
    std::size_t maxNodes = 1u << 20;
};

XmlDocument parseXml(std::string_view text, bool ignoreWhite, XmlLimits limits = {});

// Text with < > & " ' written as entities (XMLNode.toString of a text node; attribute values).
std::string escapeXml(std::string_view text);
// As XML.toString writes a node: <a b="1">text</a>, "<a />" for an element with no children.
std::string serializeXml(const XmlNode& node);

}  // namespace swf::loading
