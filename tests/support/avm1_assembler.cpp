/*
 * Turns a line-based assembly text into the bytes of an SWF action block. One pass over the text
 * strips comments, reads each statement and appends items to a flat list, while a stack keeps the
 * blocks still open. Jump distances and block sizes depend on code further down, so the list holds
 * labels and markers in their place. Once the text has ended with no block open, a first walk over
 * the list gives each item a byte position and a second writes the bytes with the distances filled
 * in. Errors found by the assembler's own checks are thrown as std::invalid_argument with the
 * current line number, which during the layout is that of the last line.
 */
#include "avm1_assembler.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace swf::testing {

namespace {

// Actions that are a single byte. In SWF only codes from 0x80 up carry a length field, so every
// code here stays below that, and call (0x9e) is written by statement() with its zero length
// instead. Keys must be lower case because statement() lowers the word before the lookup.
const std::map<std::string, std::uint8_t>& simpleActions() {
    static const std::map<std::string, std::uint8_t> m = {
        {"end", 0x00},
        {"nextframe", 0x04},
        {"prevframe", 0x05},
        {"play", 0x06},
        {"stop", 0x07},
        {"togglequality", 0x08},
        {"stopsounds", 0x09},
        {"add", 0x0a},
        {"subtract", 0x0b},
        {"multiply", 0x0c},
        {"divide", 0x0d},
        {"equals", 0x0e},
        {"less", 0x0f},
        {"and", 0x10},
        {"or", 0x11},
        {"not", 0x12},
        {"stringequals", 0x13},
        {"stringlength", 0x14},
        {"stringextract", 0x15},
        {"pop", 0x17},
        {"tointeger", 0x18},
        {"getvariable", 0x1c},
        {"setvariable", 0x1d},
        {"settarget2", 0x20},
        {"stringadd", 0x21},
        {"getproperty", 0x22},
        {"setproperty", 0x23},
        {"clonesprite", 0x24},
        {"removesprite", 0x25},
        {"trace", 0x26},
        {"startdrag", 0x27},
        {"enddrag", 0x28},
        {"stringless", 0x29},
        {"throw", 0x2a},
        {"castop", 0x2b},
        {"implementsop", 0x2c},
        {"randomnumber", 0x30},
        {"mbstringlength", 0x31},
        {"chartoascii", 0x32},
        {"asciitochar", 0x33},
        {"gettime", 0x34},
        {"mbstringextract", 0x35},
        {"mbchartoascii", 0x36},
        {"mbasciitochar", 0x37},
        {"delete", 0x3a},
        {"delete2", 0x3b},
        {"definelocal", 0x3c},
        {"callfunction", 0x3d},
        {"return", 0x3e},
        {"modulo", 0x3f},
        {"newobject", 0x40},
        {"definelocal2", 0x41},
        {"initarray", 0x42},
        {"initobject", 0x43},
        {"typeof", 0x44},
        {"targetpath", 0x45},
        {"enumerate", 0x46},
        {"add2", 0x47},
        {"less2", 0x48},
        {"equals2", 0x49},
        {"tonumber", 0x4a},
        {"tostring", 0x4b},
        {"pushduplicate", 0x4c},
        {"stackswap", 0x4d},
        {"getmember", 0x4e},
        {"setmember", 0x4f},
        {"increment", 0x50},
        {"decrement", 0x51},
        {"callmethod", 0x52},
        {"newmethod", 0x53},
        {"instanceof", 0x54},
        {"enumerate2", 0x55},
        {"bitand", 0x60},
        {"bitor", 0x61},
        {"bitxor", 0x62},
        {"bitlshift", 0x63},
        {"bitrshift", 0x64},
        {"biturshift", 0x65},
        {"strictequals", 0x66},
        {"greater", 0x67},
        {"stringgreater", 0x68},
        {"extends", 0x69},
    };
    return m;
}

// Changes ASCII letters only, so the locale has no influence and the bytes of UTF-8 text pass
// through unchanged.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The carriage return counts as blank so that sources with CRLF line ends work, since getline()
// removes only the line feed. A text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The program as a flat list: fixed-size pieces, branches to labels, and blocks whose sizes
// come from the positions of their end markers.
struct Item {
    enum Kind { Bytes_, Branch, Wait, Marker, Label, Header } kind;
    explicit Item(Kind k, Bytes b = {}) : kind(k), bytes(std::move(b)) {}
    Bytes bytes;            // Bytes_: as is; Header: the header before its size fields
    // A Header keeps its action code here too, and a Wait may also be 0x8d, which has no frame in
    // bytes.
    std::uint8_t op = 0;    // Branch: 0x99/0x9d; Wait: 0x8a (frame in bytes)
    std::string label;      // Branch, Wait, Label
    int marker = -1;        // Marker id
    // Filled with -1 when the block opens and with real marker ids in closeBlock(). layout() looks
    // the ids up without a check, which holds because run() refuses a text with an open block.
    std::vector<int> ends;  // Header: markers whose distances form the size fields
    Bytes tail;             // Header: bytes after the size fields (try's catch name)
    // Offset from the start of the output, set by the first walk of layout() and meaningless
    // before it.
    std::size_t pos = 0;
    std::size_t size() const {
        switch (kind) {
            case Bytes_:
                return bytes.size();
            case Branch:
                return 5;
            case Wait:
                return 6;
            case Marker:
            case Label:
                return 0;
            case Header:
                // Action code and 16-bit length make the 3, and each size field takes 2. The sum
                // must equal what layout() writes for the header, or everything behind it shifts.
                // For function f(a) the bytes are the name (2), the parameter count (2) and the
                // parameter (2), so the header takes 3 + 6 + 2 = 11. The body is not part of it,
                // as its items follow in the list.
                return 3 + bytes.size() + 2 * ends.size() + tail.size();
        }
        return 0;
    }
};

class Assembler {
  public:
    // Works once per object, since the items, marker ids and line count are not reset.
    Bytes run(const std::string& source) {
        std::istringstream in(source);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            const auto semi = findComment(line);
            line = trim(line.substr(0, semi));
            if (!line.empty()) statement(line);
        }
        // Has to come before layout(), which needs an end marker for every header.
        if (!blocks_.empty()) fail("a block is not closed");
        return layout();
    }

  private:
    struct Block {
        enum Kind { Function, With, Try } kind;
        // An index and not a pointer, because items_ reallocates as the body of the block is
        // added.
        int header;              // index of the header item
        std::vector<int> marks;  // markers placed so far (try: after try, catch, finally)
        bool hasCatch = false, hasFinally = false;
        // Only moves forward, which is how a second catch, a catch after finally and a second
        // finally are rejected.
        int stage = 0;  // try: 0 body, 1 catch, 2 finally
    };

    [[noreturn]] void fail(const std::string& what) const {
        throw std::invalid_argument("line " + std::to_string(lineNo_) + ": " + what);
    }

    // Gives the position of the first semicolon outside quotes, or the line's length if there is
    // none, so that the caller's substr() then keeps the whole line. Inside quotes a backslash
    // skips the next character, so an escaped quote does not end the string.
    static std::size_t findComment(const std::string& line) {
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && quoted) {
                ++i;
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (line[i] == ';' && !quoted) {
                return i;
            }
        }
        return line.size();
    }

    void add(Item it) { items_.push_back(std::move(it)); }
    void addBytes(Bytes b) { add(Item(Item::Bytes_, std::move(b))); }
    // Marks the current end of the item list. A marker has no size, so its position is that of
    // whatever is added next, and two markers in a row enclose an empty part.
    int newMarker() {
        const int id = markers_++;
        Item m(Item::Marker);
        m.marker = id;
        add(m);
        return id;
    }
    // Writes an action with a length field: code, length with the low byte first, data. The data
    // must stay below 65536 bytes to fit the length. For example, push "a" has the data 00 61 00
    // and becomes 96 03 00 00 61 00.
    void action(std::uint8_t code, const Bytes& data) {
        Bytes b{code, static_cast<std::uint8_t>(data.size() & 0xff),
                static_cast<std::uint8_t>(data.size() >> 8)};
        b.insert(b.end(), data.begin(), data.end());
        addBytes(b);
    }

    // ---- Operands ------------------------------------------------------------------------

    std::vector<std::string> operands(const std::string& text) {
        std::vector<std::string> out;
        std::string cur;
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The escaped pair is copied whole, so that \" does not toggle the quoted state.
            if (quoted && c == '\\' && i + 1 < text.size()) {
                cur += c;
                cur += text[++i];
                continue;
            }
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) {
                out.push_back(trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (quoted) fail("unterminated string");
        if (!trim(cur).empty()) out.push_back(trim(cur));
        return out;
    }

    std::string unquote(const std::string& s) {
        if (s.size() < 2 || s.front() != '"' || s.back() != '"') fail("expected a string: " + s);
        std::string out;
        // Runs between the outer quotes. An escape consumes its own characters here, and one
        // without a special meaning stands for the character itself, which covers \" and \\.
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
            if (s[i] != '\\') {
                out += s[i];
                continue;
            }
            const char e = s[++i];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case '0':
                    out += '\0';
                    break;
                case 'x':
                    // Exactly two hex digits belong to the escape, so \x41 gives A and a digit
                    // after it is ordinary text.
                    out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                    break;
                default:
                    out += e;
            }
        }
        return out;
    }

    static void appendString(Bytes& b, const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    static void appendU16(Bytes& b, unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xff));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    static void appendU32(Bytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    // Base 0 lets the prefix decide: 0x10 is 16, and a leading zero means octal, so 010 is 8. The
    // whole text must be used up, so 12px is refused.
    long number(const std::string& s) {
        try {
            std::size_t used = 0;
            const long v = std::stol(s, &used, 0);
            if (used != s.size()) fail("not a number: " + s);
            return v;
        } catch (const std::logic_error&) {
            fail("not a number: " + s);
        }
    }

    // Appends one type byte and the value in that type's form. The keywords and prefixes are
    // compared in lower case, while strings are taken from the original text so that their case
    // survives. The order of the tests matters, as the last branch takes everything left to be a
    // number.
    void pushValue(Bytes& b, const std::string& v) {
        const std::string l = lower(v);
        if (!v.empty() && v[0] == '"') {
            b.push_back(0);
            appendString(b, unquote(v));
        } else if (l == "null") {
            b.push_back(2);
        } else if (l == "undefined") {
            b.push_back(3);
        } else if (l.rfind("r:", 0) == 0) {
            b.push_back(4);
            b.push_back(static_cast<std::uint8_t>(number(v.substr(2))));
        } else if (l == "true" || l == "false") {
            b.push_back(5);
            b.push_back(l == "true" ? 1 : 0);
        } else if (l.rfind("c:", 0) == 0) {
            const long i = number(v.substr(2));
            // A constant's index takes one byte under type 8 as long as it fits and two under type
            // 9 from 256 on, so c:255 gives 08 FF and c:256 gives 09 00 01.
            if (i < 256) {
                b.push_back(8);
                b.push_back(static_cast<std::uint8_t>(i));
            } else {
                b.push_back(9);
                appendU16(b, static_cast<unsigned>(i));
            }
        } else if (l.rfind("float:", 0) == 0) {
            const float f = std::stof(v.substr(6));
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            b.push_back(1);
            appendU32(b, bits);
        } else {
            // An e or E counts as an exponent even in a hex number. 0x10 is therefore stored as a
            // 32-bit integer, while 0xFE goes to stod(), which reads hex as well, and is stored as
            // the double 254.
            const bool integral = v.find_first_of(".eE") == std::string::npos && l != "nan" &&
                                  l != "infinity" && l != "-infinity";
            if (integral) {
                const long i = number(v);
                // A whole number that fits long but not 32 bits falls through and is stored as a
                // double.
                if (i >= INT32_MIN && i <= INT32_MAX) {
                    b.push_back(7);
                    appendU32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(i)));
                    return;
                }
            }
            double d;
            if (l == "nan") {
                d = std::nan("");
            } else if (l == "infinity" || l == "-infinity") {
                d = l[0] == '-' ? -INFINITY : INFINITY;
            } else {
                try {
                    d = std::stod(v);
                } catch (const std::logic_error&) {
                    fail("not a value: " + v);
                }
            }
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            b.push_back(6);
            // The format puts the high half of a double first, with each half little-endian
            // inside. 1.0 is 3FF00000 00000000 and comes out as 00 00 F0 3F 00 00 00 00. Writing
            // the eight bytes in plain little-endian order would give another number.
            appendU32(b, static_cast<std::uint32_t>(bits >> 32));
            appendU32(b, static_cast<std::uint32_t>(bits));
        }
    }

    // ---- Statements ----------------------------------------------------------------------

    void statement(const std::string& line) {
        if (line == "}") return closeBlock();
        if (line.rfind("} catch", 0) == 0) return catchPart(trim(line.substr(7)));
        if (line.rfind("} finally", 0) == 0) return finallyPart();
        // The parenthesis ends the word too, so function(a) { is read as a function with an empty
        // name.
        const auto space = line.find_first_of(" \t(");
        std::string head = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        // Tested before the action names, so a label may be called play: or stop: as well. Labels
        // keep their case, unlike actions, and share one name space over the whole text, function
        // bodies included.
        if (head.size() > 1 && head.back() == ':' && rest.empty()) {
            Item l(Item::Label);
            l.label = head.substr(0, head.size() - 1);
            add(l);
            return;
        }
        const std::string op = lower(head);
        const auto& simple = simpleActions();
        if (auto it = simple.find(op); it != simple.end()) {
            if (!rest.empty()) fail(head + " takes no operands");
            addBytes({it->second});
            return;
        }
        const auto args = operands(rest);
        if (op == "push") {
            Bytes data;
            // All operands go into one push action in the order written, so the last one ends up
            // on top of the stack.
            for (const auto& a : args) pushValue(data, a);
            return action(0x96, data);
        }
        if (op == "constants") {
            Bytes data;
            // The count comes before the strings, and a pushed c:N refers to the string at
            // position N of this list, counted from 0.
            appendU16(data, static_cast<unsigned>(args.size()));
            for (const auto& a : args) appendString(data, unquote(a));
            return action(0x88, data);
        }
        if (op == "storeregister") return action(0x87, {static_cast<std::uint8_t>(number(rest))});
        if (op == "gotoframe") {
            Bytes data;
            appendU16(data, static_cast<unsigned>(number(rest)));
            return action(0x81, data);
        }
        if (op == "gotolabel" || op == "settarget") {
            Bytes data;
            appendString(data, unquote(rest));
            return action(op == "gotolabel" ? 0x8c : 0x8b, data);
        }
        if (op == "geturl") {
            if (args.size() != 2) fail("getUrl takes a url and a target");
            Bytes data;
            appendString(data, unquote(args[0]));
            appendString(data, unquote(args[1]));
            return action(0x83, data);
        }
        if (op == "geturl2") return action(0x9a, {static_cast<std::uint8_t>(number(rest))});
        if (op == "gotoframe2") {
            // gotoFrame2 play|stop [, bias]
            if (args.empty()) fail("gotoFrame2 play|stop");
            const bool play = lower(args[0]) == "play";
            // Bit 0 means play and bit 1 says that a 16-bit scene bias follows. With the operands
            // play, 10 the data is 03 0A 00.
            Bytes data{static_cast<std::uint8_t>((play ? 1 : 0) | (args.size() > 1 ? 2 : 0))};
            if (args.size() > 1) appendU16(data, static_cast<unsigned>(number(args[1])));
            return action(0x9f, data);
        }
        if (op == "call") return addBytes({0x9e, 0, 0});
        if (op == "jump" || op == "if") {
            Item b(Item::Branch);
            b.op = op == "jump" ? 0x99 : 0x9d;
            // Kept as text and looked up in layout(), so the label may stand further down.
            b.label = rest;
            return add(b);
        }
        if (op == "waitforframe") {
            if (args.size() != 2) fail("waitForFrame frame, label");
            Item w(Item::Wait);
            w.op = 0x8a;
            appendU16(w.bytes, static_cast<unsigned>(number(args[0])));
            w.label = args[1];
            return add(w);
        }
        if (op == "waitforframe2") {
            Item w(Item::Wait);
            w.op = 0x8d;
            w.label = rest;
            return add(w);
        }
        // Hex numbers separated by blanks, written as they are with no code or length added. The
        // line bytes 96 02 00 05 01 gives the same output as push true.
        if (op == "bytes") {
            Bytes raw;
            std::istringstream in(rest);
            std::string hex;
            while (in >> hex)
                raw.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
            return addBytes(raw);
        }
        if (op == "function" || op == "function2") return functionHeader(op == "function2", rest);
        if (op == "with" && rest == "{") return openBlock(Block::With, 0x94, {}, 1, {});
        if (op == "try" && rest == "{") return tryHeader();
        fail("unknown action: " + head);
    }

    // Adds the header and makes it the innermost block. The statements that follow become its body
    // merely by coming after it in the list, until closeBlock() places the end marker.
    void openBlock(Block::Kind kind, std::uint8_t code, Bytes header, int sizes, Bytes tail) {
        Item h(Item::Header);
        h.op = code;
        h.bytes = std::move(header);
        h.tail = std::move(tail);
        h.ends.assign(static_cast<std::size_t>(sizes), -1);
        add(h);
        blocks_.push_back(Block{kind, static_cast<int>(items_.size() - 1), {}});
    }

    void functionHeader(bool v2, const std::string& rest) {
        // name(params) [regs=N] [flags...] {
        const auto open = rest.find('(');
        const auto close = rest.find(')');
        if (open == std::string::npos || close == std::string::npos || rest.back() != '{') {
            fail("function name(params) {");
        }
        const std::string name = trim(rest.substr(0, open));
        const auto params = operands(rest.substr(open + 1, close - open - 1));
        // The options are what lies between the closing parenthesis and the final brace. The check
        // above has made sure that the brace is the last character, so the length cannot fall
        // below zero.
        std::istringstream opts(trim(rest.substr(close + 1, rest.size() - close - 2)));
        unsigned regs = 0, flags = 0;
        static const std::map<std::string, unsigned> flagBits = {
            {"preloadthis", 0x1},       {"suppressthis", 0x2},   {"preloadarguments", 0x4},
            {"suppressarguments", 0x8}, {"preloadsuper", 0x10},  {"suppresssuper", 0x20},
            {"preloadroot", 0x40},      {"preloadparent", 0x80}, {"preloadglobal", 0x100}};
        std::string opt;
        while (opts >> opt) {
            const std::string l = lower(opt);
            if (l.rfind("regs=", 0) == 0) {
                regs = static_cast<unsigned>(number(l.substr(5)));
            } else if (auto it = flagBits.find(l); it != flagBits.end()) {
                flags |= it->second;
            } else {
                fail("unknown function option: " + opt);
            }
        }
        Bytes h;
        appendString(h, name);
        appendU16(h, static_cast<unsigned>(params.size()));
        // Only the function2 form has fields for the register count and the flags, and they stand
        // between the parameter count and the parameters.
        if (v2) {
            h.push_back(static_cast<std::uint8_t>(regs));
            appendU16(h, flags);
        }
        for (const auto& p : params) {
            std::string pname = p;
            if (v2) {
                // r:N=name puts the parameter in register N; a bare name in the locals.
                std::uint8_t reg = 0;
                if (lower(p).rfind("r:", 0) == 0) {
                    const auto eq = p.find('=');
                    if (eq == std::string::npos) fail("r:N=name");
                    // For r:2=x the equals sign is at 3, so one character from position 2 gives
                    // register 2, and x is the name.
                    reg = static_cast<std::uint8_t>(number(p.substr(2, eq - 2)));
                    pname = p.substr(eq + 1);
                }
                h.push_back(reg);
            }
            appendString(h, pname);
        }
        openBlock(Block::Function, v2 ? 0x8e : 0x9b, h, 1, {});
    }

    void tryHeader() {
        Item h(Item::Header);
        h.op = 0x8f;
        h.bytes = {0};  // flags, fixed when the parts are known
        // A try action has three size fields whether or not the catch and finally parts exist. A
        // part that is absent gets size 0.
        h.ends.assign(3, -1);
        add(h);
        blocks_.push_back(Block{Block::Try, static_cast<int>(items_.size() - 1), {}});
    }

    void catchPart(const std::string& rest) {
        if (blocks_.empty() || blocks_.back().kind != Block::Try || blocks_.back().stage != 0) {
            fail("catch without try");
        }
        Block& b = blocks_.back();
        std::string what = trim(rest.substr(0, rest.size() - (rest.back() == '{' ? 1 : 0)));
        b.marks.push_back(newMarker());  // end of the try part
        b.hasCatch = true;
        b.stage = 1;
        Item& h = items_[static_cast<std::size_t>(b.header)];
        if (lower(what).rfind("r:", 0) == 0) {
            // Bit 0 says that the caught value goes to a register, and the tail is then a single
            // byte with its number. Otherwise the tail is the variable's name with its terminating
            // zero.
            h.bytes[0] |= 1;
            h.tail = {static_cast<std::uint8_t>(number(what.substr(2)))};
        } else {
            appendString(h.tail, what);
        }
    }

    void finallyPart() {
        if (blocks_.empty() || blocks_.back().kind != Block::Try || blocks_.back().stage == 2) {
            fail("finally without try");
        }
        Block& b = blocks_.back();
        // The marks are told apart by position alone, so a try without catch needs two at the same
        // place for its catch part to have size 0.
        if (b.stage == 0) b.marks.push_back(newMarker());  // no catch part
        b.marks.push_back(newMarker());                    // end of the catch part
        b.hasFinally = true;
        b.stage = 2;
    }

    void closeBlock() {
        if (blocks_.empty()) fail("} without a block");
        Block b = blocks_.back();
        blocks_.pop_back();
        // Markers first: adding items may move the header.
        if (b.kind != Block::Try) {
            const int end = newMarker();
            items_[static_cast<std::size_t>(b.header)].ends[0] = end;
            return;
        }
        while (b.marks.size() < 2) b.marks.push_back(newMarker());
        b.marks.push_back(newMarker());
        Item& header = items_[static_cast<std::size_t>(b.header)];
        header.ends = {b.marks[0], b.marks[1], b.marks[2]};
        // Combined with the old value so that the register bit set by catchPart() stays.
        header.bytes[0] = static_cast<std::uint8_t>(header.bytes[0] | (b.hasFinally ? 2 : 0) |
                                                    (b.hasCatch ? 4 : 0));
        // The name field is there even without a catch part, as an empty string of one zero byte.
        if (!b.hasCatch) appendString(header.tail, "");
    }

    // ---- Layout ----------------------------------------------------------------------

    Bytes layout() {
        std::map<std::string, std::size_t> labels;
        std::map<int, std::size_t> markers;
        std::map<std::string, std::size_t> labelItem;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            it.pos = pos;
            if (it.kind == Item::Label) {
                if (!labels.emplace(it.label, pos).second) fail("label twice: " + it.label);
                labelItem[it.label] = i;
            }
            if (it.kind == Item::Marker) markers[it.marker] = pos;
            pos += it.size();
        }
        Bytes out;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& it = items_[i];
            const std::size_t end = it.pos + it.size();
            switch (it.kind) {
                case Item::Bytes_:
                    out.insert(out.end(), it.bytes.begin(), it.bytes.end());
                    break;
                case Item::Branch: {
                    auto l = labels.find(it.label);
                    if (l == labels.end()) fail("no label " + it.label);
                    // Counted from the end of the branch action, so a jump to the label right
                    // behind it has offset 0. With a label at 0, then play (1 byte) and a jump
                    // back, the jump ends at 6 and the offset is -6, written as FA FF.
                    const long offset = static_cast<long>(l->second) - static_cast<long>(end);
                    out.insert(out.end(), {it.op, 2, 0});
                    appendU16(out, static_cast<unsigned>(static_cast<std::uint16_t>(offset)));
                    break;
                }
                case Item::Wait: {
                    auto l = labelItem.find(it.label);
                    if (l == labelItem.end()) fail("no label " + it.label);
                    std::size_t count = 0;
                    // The skip count is in actions and not in bytes, so labels and markers are
                    // left out. A header counts as one and the items of its body count as well,
                    // while a bytes line counts as one whatever it holds. A label above the wait
                    // gives 0.
                    for (std::size_t j = i + 1; j < l->second; ++j) {
                        const Item& k = items_[j];
                        if (k.kind == Item::Bytes_ || k.kind == Item::Branch ||
                            k.kind == Item::Wait || k.kind == Item::Header) {
                            ++count;
                        }
                    }
                    if (it.op == 0x8a) {
                        out.insert(out.end(), {0x8a, 3, 0});
                        out.insert(out.end(), it.bytes.begin(), it.bytes.end());
                    } else {
                        out.insert(out.end(), {0x8d, 1, 0});
                    }
                    out.push_back(static_cast<std::uint8_t>(count));
                    break;
                }
                case Item::Header: {
                    Bytes data = it.bytes;
                    if (it.op == 0x8f) {
                        // Try: sizes of the try, catch and finally parts, then the catch name.
                        std::size_t from = end;
                        // Each part is measured from the end of the one before. With a body of 1
                        // byte, a catch of 2 and no finally, the sizes are 1, 2 and 0.
                        for (int m : it.ends) {
                            appendU16(data, static_cast<unsigned>(markers[m] - from));
                            from = markers[m];
                        }
                        data.insert(data.end(), it.tail.begin(), it.tail.end());
                    } else {
                        // The distance from the end of the header to the end marker is the size of
                        // the body, nested blocks included. If the header of f(a) ends at 11 and
                        // its body is one play, the marker is at 12 and the size is 1.
                        appendU16(data, static_cast<unsigned>(markers[it.ends[0]] - end));
                    }
                    out.push_back(it.op);
                    // With and the functions have their size as the last field of the data.
                    appendU16(out, static_cast<unsigned>(data.size()));
                    out.insert(out.end(), data.begin(), data.end());
                    break;
                }
                default:
                    break;
            }
        }
        return out;
    }

    // In source order, which is also the order of the output.
    std::vector<Item> items_;
    // Innermost block last, so catch, finally and a closing brace refer to the back.
    std::vector<Block> blocks_;
    int markers_ = 0;
    int lineNo_ = 0;
};

}  // namespace

Bytes assemble(const std::string& source) {
    return Assembler().run(source);
}

}  // namespace swf::testing
