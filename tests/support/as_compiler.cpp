/*
 * Compiles a small ActionScript-like language to AVM1 assembler text, or on to action bytes, so
 * that tests can write their scripts as source. The source goes through three stages: a tokenizer,
 * a recursive-descent parser that builds a tree of statements and expressions, and a generator
 * that walks the tree and appends one instruction per line. The whole source is parsed before any
 * code is generated. The generated code works on the AVM1 operand stack, so the order of pushes is
 * what must be kept when changing it. Unsupported syntax is reported by throwing
 * std::invalid_argument from whichever stage meets it.
 */
#include "as_compiler.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "avm1_assembler.h"

namespace swf::testing {

namespace {

// One lexical unit. For strings, text holds the content with quotes removed and escapes resolved;
// for numbers it stays empty and number holds the value. Keywords have no kind of their own: they
// are Names that the parser compares by text.
struct Token {
    enum Kind { Number, String, Name, Punct, End } kind = End;
    std::string text;
    double number = 0;
    // Offset of the token's first character in the source, used in the parser's error messages.
    std::size_t at = 0;
};

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    // Tried in order and the first match wins, so a longer operator must come before its own
    // prefixes. With ">>" ahead of ">>>=", the latter would split into pieces.
    static const char* puncts[] = {
        ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
        "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "<<", ">>", "|=", "&=", "^="};
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            const auto e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            Token t{Token::Number, "", 0, i};
            std::size_t used = 0;
            if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
                // stoull sees the text after the prefix, so the two prefix characters are added
                // back to what it consumed. For 0x1F it reads 2 characters, used becomes 4 and the
                // value is 31.
                t.number = static_cast<double>(std::stoull(s.substr(i + 2), &used, 16));
                used += 2;
            } else {
                t.number = std::stod(s.substr(i), &used);
            }
            i += used;
            out.push_back(t);
        } else if (c == '"' || c == '\'') {
            Token t{Token::String, "", 0, i};
            ++i;
            while (i < s.size() && s[i] != c) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[++i];
                    // Escapes other than n, t and r stand for the character itself, which covers
                    // quotes and backslashes.
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    t.text += s[i];
                }
                ++i;
            }
            if (i >= s.size()) throw std::invalid_argument("unterminated string");
            ++i;
            out.push_back(t);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            Token t{Token::Name, "", 0, i};
            while (i < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$'))
                t.text += s[i++];
            out.push_back(t);
        } else {
            // A character that starts no listed operator becomes a one-character token, even if
            // the language has no use for it. The parser then rejects it with its offset.
            Token t{Token::Punct, std::string(1, c), 0, i};
            for (const char* p : puncts) {
                if (s.compare(i, std::char_traits<char>::length(p), p) == 0) {
                    t.text = p;
                    break;
                }
            }
            i += t.text.size();
            out.push_back(t);
        }
    }
    // The End token lets the parser look ahead without bounds checks of its own, and gives errors
    // at the end of the source an offset.
    out.push_back({Token::End, "", 0, s.size()});
    return out;
}

// An expression. What kids, names and body hold depends on the kind, as noted beside each one;
// name also carries a string literal's text, and number is used by Num.
struct Node {
    enum Kind {
        Num,
        Str,
        Literal,  // true false null undefined this
        Var,
        Member,  // kids[0].name
        Index,   // kids[0][kids[1]]
        Call,    // kids[0](kids[1..])
        New,     // new kids[0](kids[1..])
        Object,  // names[i]: kids[i]
        Array,
        Unary,   // name: op
        Binary,  // name: op
        Logical,
        Ternary,
        Function,  // name (may be empty), names: params, body
        Assign,    // name: op ("=", "+=" ...), kids[0] target, kids[1] value
    } kind;
    std::string name;
    double number = 0;
    std::vector<std::unique_ptr<Node>> kids;
    std::vector<std::string> names;
    // Functions hold statements and statements hold expressions, so Stmt is named here before its
    // definition; unique_ptr accepts the incomplete type.
    std::vector<std::unique_ptr<struct Stmt>> body;
};

// A statement. If uses cond, then and otherwise; the loops keep their body in then, and For adds
// init and step. VarDecl uses name with an optional initialiser in expr, and Return an optional
// expr. Pointers that do not apply or were left out in the source are null, and the generator
// tests the optional ones.
struct Stmt {
    enum Kind { Expr, VarDecl, If, While, For, Block, Return, Break, FunctionDecl } kind;
    std::string name;
    std::unique_ptr<Node> expr, cond;
    std::unique_ptr<Stmt> init, step, then, otherwise;
    std::vector<std::unique_ptr<Stmt>> body;
    std::unique_ptr<Node> function;
};

using NodeP = std::unique_ptr<Node>;
using StmtP = std::unique_ptr<Stmt>;

NodeP node(Node::Kind k, std::string name = {}) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->name = std::move(name);
    return n;
}

// Recursive descent with one method per grammar level: statement, assignment, ternary, binary,
// unary, postfix, primary. The position moves forward and never back, so each choice is made by
// looking at the next token or two. Line breaks are gone by now: a line starting with "(" or "["
// continues an expression left open by the line before.
class Parser {
  public:
    explicit Parser(const std::string& s) : tokens_(tokenize(s)) {}

    std::vector<StmtP> program() {
        std::vector<StmtP> out;
        while (peek().kind != Token::End) out.push_back(statement());
        return out;
    }

  private:
    const Token& peek(std::size_t ahead = 0) const {
        // Clamped to the End token, so looking past the end keeps returning End.
        return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
    }
    bool is(const std::string& p) const {
        // Strings are left out, so the literal "if" is not taken for the keyword, nor "+" in
        // quotes for the operator.
        const Token& t = peek();
        return (t.kind == Token::Punct || t.kind == Token::Name) && t.text == p;
    }
    bool accept(const std::string& p) {
        if (!is(p)) return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void fail(const std::string& what) const {
        // Reports the token not yet consumed, so call this before moving past the offending one.
        throw std::invalid_argument("script: " + what + " at offset " + std::to_string(peek().at) +
                                    " ('" + peek().text + "')");
    }
    void expect(const std::string& p) {
        if (!accept(p)) fail("expected " + p);
    }
    std::string name() {
        if (peek().kind != Token::Name) fail("expected a name");
        return tokens_[pos_++].text;
    }

    // A braced list or a single statement, which lets if and loop bodies go without braces. The
    // End check stops the loop when the closing brace is missing.
    std::vector<StmtP> block() {
        std::vector<StmtP> out;
        if (accept("{")) {
            while (!accept("}")) {
                if (peek().kind == Token::End) fail("expected }");
                out.push_back(statement());
            }
        } else {
            out.push_back(statement());
        }
        return out;
    }

    StmtP blockStmt() {
        auto s = std::make_unique<Stmt>();
        s->kind = Stmt::Block;
        s->body = block();
        return s;
    }

    // Kept apart from statement() because the init and step of a for loop take the same forms but
    // are followed by ";" or ")" under the loop's own rules.
    StmtP simple() {  // var or expression, without the semicolon
        auto s = std::make_unique<Stmt>();
        if (accept("var")) {
            s->kind = Stmt::VarDecl;
            s->name = name();
            if (accept("=")) s->expr = assignment();
        } else {
            s->kind = Stmt::Expr;
            s->expr = assignment();
        }
        return s;
    }

    StmtP statement() {
        auto s = std::make_unique<Stmt>();
        if (accept(";")) {
            // An empty statement becomes a block without statements, which generates no code.
            s->kind = Stmt::Block;
        } else if (is("{")) {
            return blockStmt();
        } else if (accept("if")) {
            s->kind = Stmt::If;
            expect("(");
            s->cond = assignment();
            expect(")");
            s->then = blockStmt();
            if (accept("else")) s->otherwise = is("if") ? statement() : blockStmt();
        } else if (accept("while")) {
            s->kind = Stmt::While;
            expect("(");
            s->cond = assignment();
            expect(")");
            s->then = blockStmt();
        } else if (accept("for")) {
            s->kind = Stmt::For;
            expect("(");
            if (!is(";")) s->init = simple();
            expect(";");
            if (!is(";")) s->cond = assignment();
            expect(";");
            if (!is(")")) s->step = simple();
            expect(")");
            s->then = blockStmt();
        } else if (accept("return")) {
            s->kind = Stmt::Return;
            // A bare return is recognised by the ";" or "}" after it; anything else is parsed as
            // its value.
            if (!is(";") && !is("}")) s->expr = assignment();
            accept(";");
        } else if (accept("break")) {
            s->kind = Stmt::Break;
            accept(";");
        } else if (is("function") && peek(1).kind == Token::Name) {
            // A name must follow for this to be a declaration. An anonymous function at the start
            // of a statement falls through to simple() and is parsed as an expression.
            ++pos_;
            s->kind = Stmt::FunctionDecl;
            s->function = functionRest(name());
        } else {
            s = simple();
            accept(";");
        }
        return s;
    }

    NodeP functionRest(std::string fname) {
        auto f = node(Node::Function, std::move(fname));
        expect("(");
        while (!accept(")")) {
            f->names.push_back(name());
            accept(",");
        }
        // Checked here because block() would also accept a single statement without braces.
        if (!is("{")) fail("expected {");
        f->body = block();
        return f;
    }

    // Recursing for the right side groups a = b = c as a = (b = c). The parser accepts that, but
    // the generator takes an assignment only as a statement of its own and throws for the inner
    // one.
    NodeP assignment() {
        NodeP left = ternary();
        for (const char* op : {"=", "+=", "-=", "*=", "/=", "%=", "|=", "&=", "^=", "<<=", ">>="}) {
            if (accept(op)) {
                auto a = node(Node::Assign, op);
                a->kids.push_back(std::move(left));
                a->kids.push_back(assignment());
                return a;
            }
        }
        // Rewritten as an assignment, so i++ becomes i += 1 and needs no case in the generator.
        // The prefix form has no rule in unary() and ends in an error.
        if (is("++") || is("--")) {  // x++ as a statement
            auto a = node(Node::Assign, is("++") ? "+=" : "-=");
            ++pos_;
            a->kids.push_back(std::move(left));
            auto one = node(Node::Num);
            one->number = 1;
            a->kids.push_back(std::move(one));
            return a;
        }
        return left;
    }

    // Both branches go through assignment(), which leads back here, so a ? b : c ? d : e groups to
    // the right.
    NodeP ternary() {
        NodeP c = binary(0);
        if (!accept("?")) return c;
        auto t = node(Node::Ternary);
        t->kids.push_back(std::move(c));
        t->kids.push_back(assignment());
        expect(":");
        t->kids.push_back(assignment());
        return t;
    }

    // Precedence climbing over the table, loosest operators first; past the last row comes
    // unary(). The right operand is parsed one level tighter and the loop folds results to the
    // left, so 7 - 2 - 1 becomes (7 - 2) - 1. A new operator needs a row here, an entry in
    // binaryOp() and, if longer than one character, one in the tokenizer's list.
    NodeP binary(int level) {
        static const std::vector<std::vector<std::string>> levels = {
            {"||"},
            {"&&"},
            {"|"},
            {"^"},
            {"&"},
            {"==", "!=", "===", "!=="},
            {"<", ">", "<=", ">=", "instanceof"},
            {"<<", ">>", ">>>"},
            {"+", "-"},
            {"*", "/", "%"}};
        if (level == static_cast<int>(levels.size())) return unary();
        NodeP left = binary(level + 1);
        for (;;) {
            std::string op;
            for (const auto& candidate : levels[static_cast<std::size_t>(level)])
                if (is(candidate)) op = candidate;
            if (op.empty()) return left;
            ++pos_;
            // && and || get their own kind because their right side may not run, while binary
            // operators evaluate both operands.
            auto b = node(op == "&&" || op == "||" ? Node::Logical : Node::Binary, op);
            b->kids.push_back(std::move(left));
            b->kids.push_back(binary(level + 1));
            left = std::move(b);
        }
    }

    NodeP unary() {
        for (const char* op : {"-", "!", "~", "typeof", "+"}) {
            if (accept(op)) {
                auto u = node(Node::Unary, op);
                u->kids.push_back(unary());
                return u;
            }
        }
        if (accept("new")) {
            auto n = node(Node::New);
            n->kids.push_back(primary());
            // The dotted path is gathered before looking for "(", so in new a.b(1) the parentheses
            // hold the constructor's arguments instead of making a call to a.b. Without
            // parentheses the argument list is empty.
            while (accept(".")) {
                auto m = node(Node::Member, name());
                m->kids.push_back(std::move(n->kids[0]));
                n->kids[0] = std::move(m);
            }
            if (accept("(")) arguments(*n);
            return postfix(std::move(n));
        }
        return postfix(primary());
    }

    // Expects "(" to be consumed already and appends after kids[0], the callee. A trailing comma
    // is accepted.
    void arguments(Node& call) {
        while (!accept(")")) {
            call.kids.push_back(assignment());
            if (!is(")")) expect(",");
        }
    }

    // Wraps the expression so far in each further access or call, so a.b[0](1) ends as a Call
    // around an Index around a Member.
    NodeP postfix(NodeP e) {
        for (;;) {
            if (accept(".")) {
                auto m = node(Node::Member, name());
                m->kids.push_back(std::move(e));
                e = std::move(m);
            } else if (accept("[")) {
                auto ix = node(Node::Index);
                ix->kids.push_back(std::move(e));
                ix->kids.push_back(assignment());
                expect("]");
                e = std::move(ix);
            } else if (accept("(")) {
                auto c = node(Node::Call);
                c->kids.push_back(std::move(e));
                arguments(*c);
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    NodeP primary() {
        const Token& t = peek();
        if (t.kind == Token::Number) {
            ++pos_;
            auto n = node(Node::Num);
            n->number = t.number;
            return n;
        }
        if (t.kind == Token::String) {
            ++pos_;
            return node(Node::Str, t.text);
        }
        if (accept("(")) {
            NodeP e = assignment();
            expect(")");
            return e;
        }
        if (accept("{")) {
            auto o = node(Node::Object);
            while (!accept("}")) {
                // Names and values are appended in step, keeping names[i] the key of kids[i]. A
                // key may be a name or a string, not a number.
                o->names.push_back(peek().kind == Token::String ? tokens_[pos_++].text : name());
                expect(":");
                o->kids.push_back(assignment());
                if (!is("}")) expect(",");
            }
            return o;
        }
        if (accept("[")) {
            auto a = node(Node::Array);
            while (!accept("]")) {
                a->kids.push_back(assignment());
                if (!is("]")) expect(",");
            }
            return a;
        }
        if (accept("function")) return functionRest(is("(") ? "" : name());
        const std::string n = name();
        if (n == "true" || n == "false" || n == "null" || n == "undefined")
            return node(Node::Literal, n);
        // Other names, "this" among them, become variables and are looked up at run time by
        // getVariable.
        return node(Node::Var, n);
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

// Writes a string as an assembler literal. A raw newline would split the instruction over two
// lines, and a semicolon is written as a hex escape so that none appears bare in the output.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == ';') {
            out += "\\x3b";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Whole numbers below 2^31 in magnitude are written as integers, so 5.0 gives 5. Others get 17
// significant digits, enough to restore the same double, and ".0" if nothing else marks them as
// fractional: 1e10 gives 10000000000.0.
std::string numberText(double d) {
    if (std::isnan(d)) return "NaN";
    if (d == std::trunc(d) && std::abs(d) < 2147483648.0) return std::to_string(std::int64_t(d));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// Walks the tree and appends assembler to out. Statements are balanced: a value that an expression
// leaves on the stack must be popped or consumed, or loops would pile up values.
class Generator {
  public:
    std::string out;

    void statements(const std::vector<StmtP>& list) {
        for (const auto& s : list) statement(*s);
    }

  private:
    void line(const std::string& l) { out += l + "\n"; }
    // The counter runs on through function bodies and is never reset, so a label is unique in the
    // whole output.
    std::string label() { return "L" + std::to_string(++labels_); }
    void place(const std::string& l) { line(l + ":"); }

    void statement(const Stmt& s) {
        switch (s.kind) {
            case Stmt::Expr:
                // setVariable and setMember consume everything pushed for them, so an assignment
                // leaves nothing to pop, unlike other expressions.
                if (s.expr->kind == Node::Assign) {
                    assign(*s.expr);
                } else {
                    expr(*s.expr);
                    line("pop");
                }
                break;
            case Stmt::VarDecl:
                // The name goes below the value, the order defineLocal takes them in; defineLocal2
                // takes the name alone.
                line("push " + quoted(s.name));
                if (s.expr) {
                    expr(*s.expr);
                    line("defineLocal");
                } else {
                    line("defineLocal2");
                }
                break;
            case Stmt::If: {
                const std::string otherwise = label(), end = label();
                expr(*s.cond);
                // The if action jumps when its condition is true, so the condition is negated to
                // jump over the then part.
                line("not");
                line("if " + otherwise);
                statement(*s.then);
                line("jump " + end);
                place(otherwise);
                if (s.otherwise) statement(*s.otherwise);
                place(end);
                break;
            }
            // A while loop is a for loop without init and step, so both share this code. With no
            // condition, the loop is left by break or return.
            case Stmt::While:
            case Stmt::For: {
                const std::string top = label(), end = label();
                if (s.init) statement(*s.init);
                place(top);
                if (s.cond) {
                    expr(*s.cond);
                    line("not");
                    line("if " + end);
                }
                // The innermost loop's end label is on top, so a break in a nested loop leaves
                // that loop alone. The label is taken off before the step is generated.
                breaks_.push_back(end);
                statement(*s.then);
                breaks_.pop_back();
                if (s.step) statement(*s.step);
                line("jump " + top);
                place(end);
                break;
            }
            case Stmt::Block:
                statements(s.body);
                break;
            case Stmt::Return:
                if (s.expr) {
                    expr(*s.expr);
                } else {
                    // The return action pops a value, so a bare return must supply one.
                    line("push undefined");
                }
                line("return");
                break;
            case Stmt::Break:
                if (breaks_.empty()) throw std::invalid_argument("script: break outside a loop");
                line("jump " + breaks_.back());
                break;
            case Stmt::FunctionDecl:
                // No pop follows: in AVM1 a named function is stored under its name, while an
                // anonymous one is pushed as a value.
                function(*s.function);
                break;
        }
    }

    void function(const Node& f) {
        std::string params;
        for (const auto& p : f.names) params += (params.empty() ? "" : ", ") + p;
        line("function " + f.name + "(" + params + ") {");
        std::vector<std::string> outer;
        // The body starts with no enclosing loops, so a break there cannot jump to a label outside
        // the function and is rejected instead. The second swap brings the outer loops back.
        outer.swap(breaks_);
        statements(f.body);
        breaks_.swap(outer);
        line("}");
    }

    // Pushes the object and the member name of a member or index target.
    void target(const Node& t) {
        expr(*t.kids[0]);
        if (t.kind == Node::Member) {
            line("push " + quoted(t.name));
        } else {
            expr(*t.kids[1]);
        }
    }

    // The destination is pushed first and stays under the value until the store. A compound
    // assignment then reads the target again: x += 2 gives push "x", push "x", getVariable, push
    // 2, add2, setVariable. For a member target, the object and index expressions are therefore
    // emitted twice.
    void assign(const Node& a) {
        const Node& t = *a.kids[0];
        const bool member = t.kind == Node::Member || t.kind == Node::Index;
        if (!member && t.kind != Node::Var)
            throw std::invalid_argument("script: cannot assign to that");
        if (member) {
            target(t);
        } else {
            line("push " + quoted(t.name));
        }
        if (a.name != "=") {
            expr(t);
            expr(*a.kids[1]);
            // Dropping the final "=" leaves the operator, so "<<=" becomes "<<".
            binaryOp(a.name.substr(0, a.name.size() - 1));
        } else {
            expr(*a.kids[1]);
        }
        line(member ? "setMember" : "setVariable");
    }

    // Expects the left operand pushed first and the right one on top. Operators without an action
    // of their own here are built by negating the opposite one, as <= is greater followed by not.
    void binaryOp(const std::string& op) {
        static const std::map<std::string, std::vector<std::string>> ops = {
            {"+", {"add2"}},
            {"-", {"subtract"}},
            {"*", {"multiply"}},
            {"/", {"divide"}},
            {"%", {"modulo"}},
            {"<", {"less2"}},
            {">", {"greater"}},
            {"<=", {"greater", "not"}},
            {">=", {"less2", "not"}},
            {"==", {"equals2"}},
            {"!=", {"equals2", "not"}},
            {"===", {"strictEquals"}},
            {"!==", {"strictEquals", "not"}},
            {"&", {"bitAnd"}},
            {"|", {"bitOr"}},
            {"^", {"bitXor"}},
            {"<<", {"bitLShift"}},
            {">>", {"bitRShift"}},
            {">>>", {"bitURShift"}},
            {"instanceof", {"instanceOf"}},
        };
        const auto it = ops.find(op);
        if (it == ops.end()) throw std::invalid_argument("script: unknown operator " + op);
        for (const auto& l : it->second) line(l);
    }

    // Pushes the arguments last to first, then their count.
    void args(const Node& call, std::size_t first) {
        // Calls pass first = 1 to skip the callee in kids[0]; array literals pass 0. For f(a, b)
        // this gives b, a, 2, so the first argument is on top once the count is popped, and
        // arguments are evaluated from right to left.
        for (std::size_t i = call.kids.size(); i > first; --i) expr(*call.kids[i - 1]);
        line("push " + std::to_string(call.kids.size() - first));
    }

    void expr(const Node& n) {
        switch (n.kind) {
            case Node::Num:
                line("push " + numberText(n.number));
                break;
            case Node::Str:
                line("push " + quoted(n.name));
                break;
            case Node::Literal:
                line("push " + n.name);
                break;
            case Node::Var:
                line("push " + quoted(n.name));
                line("getVariable");
                break;
            case Node::Member:
            case Node::Index:
                target(n);
                line("getMember");
                break;
            case Node::Call: {
                const Node& f = *n.kids[0];
                // A plain call to trace becomes the trace action, with its first argument alone. A
                // method that happens to be named trace is a Member and is called as usual.
                if (f.kind == Node::Var && f.name == "trace") {
                    if (n.kids.size() > 1) {
                        expr(*n.kids[1]);
                    } else {
                        line("push undefined");
                    }
                    line("trace");
                    // The action leaves nothing, yet the caller expects a value to pop or use. The
                    // drag actions below push undefined for the same reason.
                    line("push undefined");  // the call's value
                    break;
                }
                if (f.kind == Node::Var && f.name == "startDrag") {
                    // startDrag(target, lockCenter, left, top, right, bottom): the action, with
                    // the bounds when all four are given.
                    const bool bounded = n.kids.size() >= 7;
                    // kids[0] is the callee, so the bounds are kids[3] to kids[6]. The action pops
                    // the target, the lock flag and the bounds flag before the bounds, so they are
                    // pushed in the reverse order, and the flag must be true exactly when four
                    // bounds lie below it.
                    if (bounded)
                        for (std::size_t i = 3; i < 7; ++i) expr(*n.kids[i]);
                    line(bounded ? "push true" : "push false");
                    if (n.kids.size() > 2) {
                        expr(*n.kids[2]);
                    } else {
                        line("push false");
                    }
                    if (n.kids.size() > 1) {
                        expr(*n.kids[1]);
                    } else {
                        line("push \"\"");
                    }
                    line("startDrag");
                    line("push undefined");
                    break;
                }
                if (f.kind == Node::Var && f.name == "stopDrag") {
                    line("endDrag");
                    line("push undefined");
                    break;
                }
                // The arguments and their count go below the callee, because the call actions pop
                // the function name, and for a method its object, first.
                args(n, 1);
                if (f.kind == Node::Var) {
                    line("push " + quoted(f.name));
                    line("callFunction");
                } else if (f.kind == Node::Member || f.kind == Node::Index) {
                    target(f);
                    line("callMethod");
                } else {
                    expr(f);
                    // The callee is itself a value, as in f(1)(2). With an undefined method name,
                    // callMethod calls the object as a function.
                    line("push undefined");
                    line("callMethod");
                }
                break;
            }
            case Node::New: {
                const Node& c = *n.kids[0];
                args(n, 1);
                if (c.kind == Node::Var) {
                    line("push " + quoted(c.name));
                    line("newObject");
                } else {
                    target(c);
                    line("newMethod");
                }
                break;
            }
            case Node::Object:
                for (std::size_t i = 0; i < n.kids.size(); ++i) {
                    line("push " + quoted(n.names[i]));
                    expr(*n.kids[i]);
                }
                line("push " + std::to_string(n.kids.size()));
                line("initObject");
                break;
            case Node::Array:
                args(n, 0);
                line("initArray");
                break;
            case Node::Unary:
                if (n.name == "-") {
                    // Negation is compiled as 0 - x, so the zero must be pushed before the
                    // operand.
                    line("push 0");
                    expr(*n.kids[0]);
                    line("subtract");
                } else if (n.name == "+") {
                    expr(*n.kids[0]);
                    line("toNumber");
                } else if (n.name == "!") {
                    expr(*n.kids[0]);
                    line("not");
                } else if (n.name == "~") {
                    expr(*n.kids[0]);
                    // Flipping all bits is an exclusive or with -1: ~5 gives -6.
                    line("push -1");
                    line("bitXor");
                } else {
                    expr(*n.kids[0]);
                    line("typeof");
                }
                break;
            case Node::Binary:
                expr(*n.kids[0]);
                expr(*n.kids[1]);
                binaryOp(n.name);
                break;
            case Node::Logical: {
                // The left value is duplicated because the jump consumes one copy and the other
                // may be the result. In 0 || 7 the jump is not taken, the 0 is popped and 7
                // remains; in 0 && f() the negated copy jumps and the 0 stays, without calling f.
                const std::string end = label();
                expr(*n.kids[0]);
                line("pushDuplicate");
                if (n.name == "&&") line("not");
                line("if " + end);
                line("pop");
                expr(*n.kids[1]);
                place(end);
                break;
            }
            case Node::Ternary: {
                // The else branch is emitted first, so the condition can jump to the other one
                // without being negated. One branch runs, leaving a single value.
                const std::string yes = label(), end = label();
                expr(*n.kids[0]);
                line("if " + yes);
                expr(*n.kids[2]);
                line("jump " + end);
                place(yes);
                expr(*n.kids[1]);
                place(end);
                break;
            }
            case Node::Function:
                function(n);
                break;
            case Node::Assign:
                // The store actions leave no value, so an assignment cannot serve as an operand,
                // condition or argument.
                throw std::invalid_argument("script: an assignment is a statement here");
        }
    }

    int labels_ = 0;
    std::vector<std::string> breaks_;
};

}  // namespace

// Returns the assembler text, which is useful for inspecting or combining with handwritten
// instructions. Throws std::invalid_argument for syntax the parser or generator does not accept.
std::string compileScript(const std::string& source) {
    Parser parser(source);
    const auto program = parser.program();
    Generator g;
    g.statements(program);
    return g.out;
}

Bytes compileActions(const std::string& source) {
    return assemble(compileScript(source));
}

}  // namespace swf::testing
