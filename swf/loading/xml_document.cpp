/*
 * Parses XML text into a tree of elements and text nodes, and writes such nodes back as text. The
 * parser takes one construct at a time from its position, and each step either moves that position
 * forward or sets an error status, which ends the run. A stack of open elements decides where new
 * nodes go. Parse errors are not thrown: the document comes back with its status and the nodes
 * built up to that point.
 */
#include "swf/loading/xml_document.h"

#include <cstdint>

#include "swf/loading/utf8.h"

namespace swf::loading {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool allSpace(std::string_view s) {
    for (char c : s)
        if (!isSpace(c)) return false;
    return true;
}

// One character reference's code point, or 0 when the text is not one.
std::uint32_t characterReference(std::string_view body) {
    // The body is what stands between '&' and ';', such as "#65" or "#x41", which both give 65.
    // "#0" gives 0 as well and so counts as no reference.
    if (body.size() < 2 || body[0] != '#') return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::size_t i = hex ? 2 : 1;
    if (i >= body.size()) return 0;
    std::uint32_t cp = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        const int digit = hexDigit(c);
        // hexDigit also takes letters, so a decimal reference has to turn down values above 9
        // itself.
        if (digit < 0 || (!hex && digit > 9)) return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        // Checking after each digit keeps cp small enough that the next multiplication cannot
        // overflow 32 bits.
        if (cp > 0x10FFFF) return 0;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return cp;
}

// Entities and character references decoded; anything unknown is kept as written.
std::string decodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i + 1);
        // A reference body has at most 11 characters here. A lone '&' with a distant ';' is thus
        // plain text.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view body = s.substr(i + 1, semi - i - 1);
        const char* named = body == "lt"     ? "<"
                            : body == "gt"   ? ">"
                            : body == "amp"  ? "&"
                            : body == "quot" ? "\""
                            : body == "apos" ? "'"
                                             : nullptr;
        if (named) {
            out += named;
        } else if (std::uint32_t cp = characterReference(body)) {
            appendUtf8(out, cp);
        } else {
            // Only the '&' is written; the loop then copies the rest as ordinary text, so "&nbsp;"
            // comes out unchanged.
            out += '&';
            continue;
        }
        // Continues after the ';' and never rescans the output, so "&amp;lt;" becomes "&lt;" and
        // not "<".
        i = semi;
    }
    return out;
}

// The caller must keep at within s, or the unsigned subtraction wraps.
bool startsWith(std::string_view s, std::size_t at, std::string_view what) {
    return s.size() - at >= what.size() && s.compare(at, what.size(), what) == 0;
}

// Only the text is raised to upper case, so what must already be given in upper case.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view what) {
    if (s.size() - at < what.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        char a = s[at + i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != what[i]) return false;
    }
    return true;
}

// Holds the state of a single parse. The views point into the caller's text, which must outlive
// the run.
class Parser {
  public:
    Parser(std::string_view text, bool ignoreWhite, XmlLimits limits)
        : s_(text), ignoreWhite_(ignoreWhite), limits_(limits) {}

    XmlDocument run() {
        while (i_ < s_.size() && doc_.status == kXmlOk) step();
        // Elements still open at the end are an error, but they remain in the tree with their
        // children.
        if (doc_.status == kXmlOk && !open_.empty()) doc_.status = kXmlStartTagUnmatched;
        // The document is moved out, so a Parser serves for one run.
        return std::move(doc_);
    }

  private:
    // New nodes go into the innermost open element, or to the top level of the document when none
    // is open.
    std::vector<XmlNode>& container() {
        return open_.empty() ? doc_.children : open_.back()->children;
    }

    bool countNode() {
        // Elements and text nodes share this count. With maxNodes at 3, the fourth node sets the
        // status and is not added.
        if (++nodes_ > limits_.maxNodes) {
            doc_.status = kXmlOutOfMemory;
            return false;
        }
        return true;
    }

    void addText(std::string value) {
        // The test sees decoded text, so a run written as "&#32;" is dropped too. Without
        // ignoreWhite, such runs become nodes.
        if (ignoreWhite_ && allSpace(value)) return;
        if (!countNode()) return;
        XmlNode n;
        n.type = XmlNode::Text;
        n.value = std::move(value);
        container().push_back(std::move(n));
    }

    // The text from i_ to the end of `close`, or npos (and the status) when it never closes.
    std::size_t endOf(std::string_view close, int status) {
        const std::size_t at = s_.find(close, i_);
        if (at == std::string_view::npos) {
            doc_.status = status;
            return at;
        }
        return at + close.size();
    }

    // The order of the tests matters: comments, CDATA and DOCTYPE also begin with "<!", so they
    // must be tried before the general case, which ends at the first '>'.
    void step() {
        if (s_[i_] != '<') {
            const std::size_t lt = s_.find('<', i_);
            const std::size_t end = lt == std::string_view::npos ? s_.size() : lt;
            addText(decodeEntities(s_.substr(i_, end - i_)));
            i_ = end;
        } else if (startsWith(s_, i_, "<!--")) {
            // A comment leaves no node, but it does split the text around it into two text nodes.
            if (std::size_t end = endOf("-->", kXmlCommentUnterminated);
                end != std::string_view::npos)
                i_ = end;
        } else if (startsWith(s_, i_, "<![CDATA[")) {
            if (std::size_t end = endOf("]]>", kXmlCdataUnterminated);
                end != std::string_view::npos) {
                // The opener is 9 characters long and end lies 3 past the content: in
                // "<![CDATA[x]]>" end is 13, so one character is taken from 9. The content is not
                // entity-decoded and becomes a text node of its own.
                addText(std::string(s_.substr(i_ + 9, end - 3 - (i_ + 9))));
                i_ = end;
            }
        } else if (startsWithNoCase(s_, i_, "<!DOCTYPE")) {
            doctype();
        } else if (startsWith(s_, i_, "<!")) {
            if (std::size_t end = endOf(">", kXmlElementMalformed); end != std::string_view::npos)
                i_ = end;
        } else if (startsWith(s_, i_, "<?")) {
            if (std::size_t end = endOf("?>", kXmlDeclarationUnterminated);
                end != std::string_view::npos) {
                if (startsWith(s_, i_, "<?xml"))
                    doc_.xmlDecl = std::string(s_.substr(i_, end - i_));
                i_ = end;
            }
        } else if (startsWith(s_, i_, "</")) {
            endTag();
        } else {
            startTag();
        }
    }

    // <!DOCTYPE name [ internal subset ]>: the brackets may hold '>'.
    void doctype() {
        int brackets = 0;
        for (std::size_t j = i_ + 9; j < s_.size(); ++j) {
            const char c = s_[j];
            if (c == '[') ++brackets;
            // A stray ']' must not take the count below zero, or no later '>' would match.
            if (c == ']' && brackets > 0) --brackets;
            if (c == '>' && brackets == 0) {
                doc_.docTypeDecl = std::string(s_.substr(i_, j + 1 - i_));
                i_ = j + 1;
                return;
            }
        }
        doc_.status = kXmlDoctypeUnterminated;
    }

    void endTag() {
        const std::size_t gt = s_.find('>', i_);
        if (gt == std::string_view::npos) {
            doc_.status = kXmlElementMalformed;
            return;
        }
        // Skips the "</" and drops trailing space, so "</a >" closes "a". The comparison of names
        // is case-sensitive.
        std::string_view name = s_.substr(i_ + 2, gt - i_ - 2);
        while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
        i_ = gt + 1;
        if (open_.empty()) {
            doc_.status = kXmlEndTagUnmatched;
        } else if (open_.back()->name != name) {
            // In "<a><b></a>" the innermost open element is "b", so it is the start tag that lacks
            // its match.
            doc_.status = kXmlStartTagUnmatched;
        } else {
            open_.pop_back();
        }
    }

    // Characters that end a tag or attribute name. Both scans also stop at '<', so a tag left open
    // cannot swallow the next one.
    static bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '='; }

    void skipSpace() {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
    }

    void startTag() {
        std::size_t j = i_ + 1;
        while (j < s_.size() && !endsName(s_[j]) && s_[j] != '<') ++j;
        // An empty name means the '<' was followed by a space, '=', '>' or the like, or by
        // nothing.
        if (j == i_ + 1) {
            doc_.status = kXmlElementMalformed;
            return;
        }
        XmlNode element;
        element.name = std::string(s_.substr(i_ + 1, j - i_ - 1));
        i_ = j;
        // Each round handles the end of the tag or one attribute. A '/' without '>' falls through
        // to attribute(), which finds an empty name and reports the tag as malformed.
        for (;;) {
            skipSpace();
            if (i_ >= s_.size()) {
                doc_.status = kXmlElementMalformed;
                return;
            }
            if (s_[i_] == '>') {
                ++i_;
                open(std::move(element), true);
                return;
            }
            if (startsWith(s_, i_, "/>")) {
                i_ += 2;
                open(std::move(element), false);
                return;
            }
            if (!attribute(element)) return;
        }
    }

    // Reads one name="value" from i_ into the element. On false the status is already set and the
    // element is discarded by startTag. No space is needed after the closing quote, so a="1"b="2"
    // is two attributes.
    bool attribute(XmlNode& element) {
        const std::size_t nameAt = i_;
        while (i_ < s_.size() && !endsName(s_[i_]) && s_[i_] != '<') ++i_;
        std::string name(s_.substr(nameAt, i_ - nameAt));
        skipSpace();
        // A name without '=' is an error too; attributes need a value.
        if (name.empty() || i_ >= s_.size() || s_[i_] != '=') {
            doc_.status = kXmlElementMalformed;
            return false;
        }
        ++i_;
        skipSpace();
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) {
            doc_.status = kXmlElementMalformed;
            return false;
        }
        const char quote = s_[i_];
        // Only the same kind of quote ends the value, so it may hold the other kind as well as '<'
        // and '>'.
        const std::size_t close = s_.find(quote, i_ + 1);
        if (close == std::string_view::npos) {
            doc_.status = kXmlAttributeUnterminated;
            return false;
        }
        std::string value = decodeEntities(s_.substr(i_ + 1, close - i_ - 1));
        i_ = close + 1;
        // A repeated attribute takes the later value, as setting it twice would.
        for (auto& [n, v] : element.attributes)
            if (n == name) {
                v = std::move(value);
                return true;
            }
        element.attributes.emplace_back(std::move(name), std::move(value));
        return true;
    }

    void open(XmlNode element, bool hasContent) {
        if (!countNode()) return;
        // Only elements that stay open add depth; "<a/>" is accepted at any level. With maxDepth
        // at 2, a third nested start tag stops the parse.
        if (hasContent && open_.size() >= limits_.maxDepth) {
            doc_.status = kXmlOutOfMemory;
            return;
        }
        auto& siblings = container();
        siblings.push_back(std::move(element));
        // The address is taken after push_back, which may move the siblings to new memory.
        if (hasContent) open_.push_back(&siblings.back());
    }

    std::string_view s_;
    bool ignoreWhite_;
    XmlLimits limits_;
    std::size_t i_ = 0;
    std::size_t nodes_ = 0;
    XmlDocument doc_;
    // The elements still open, outermost first. Only the innermost one's children grow, so
    // these pointers stay valid.
    std::vector<XmlNode*> open_;
};

}  // namespace

// The pointer leads into this node, so it holds only while the attributes are unchanged.
const std::string* XmlNode::attribute(std::string_view attributeName) const {
    for (const auto& [n, v] : attributes)
        if (n == attributeName) return &v;
    return nullptr;
}

XmlDocument parseXml(std::string_view text, bool ignoreWhite, XmlLimits limits) {
    return Parser(text, ignoreWhite, limits).run();
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// Writes a node and its children depth first, one level of recursion per level of the tree. Text
// and attribute values are escaped, while names are written as stored.
void serializeInto(const XmlNode& node, std::string& out) {
    if (node.type == XmlNode::Text) {
        out += escapeXml(node.value);
        return;
    }
    out += '<';
    out += node.name;
    for (const auto& [n, v] : node.attributes) {
        out += ' ';
        out += n;
        out += "=\"";
        // Escaping covers both quote characters, so a value cannot end its own double quotes
        // early.
        out += escapeXml(v);
        out += '"';
    }
    // The empty form is used however the element was written, so "<a></a>" comes back as "<a />".
    if (node.children.empty()) {
        out += " />";
        return;
    }
    out += '>';
    for (const XmlNode& child : node.children) serializeInto(child, out);
    out += "</";
    out += node.name;
    out += '>';
}

}  // namespace

std::string serializeXml(const XmlNode& node) {
    std::string out;
    serializeInto(node, out);
    return out;
}

}  // namespace swf::loading
