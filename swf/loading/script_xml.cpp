// XML and XMLNode as the classic player has them: nodes are plain script objects whose
// nodeType, nodeName, nodeValue, attributes, childNodes, parentNode, firstChild, lastChild,
// previousSibling and nextSibling members are kept up to date by every method that changes
// the tree.

#include "swf/loading/script_classes.h"
#include "swf/loading/xml_document.h"
#include "swf/script/array_object.h"
#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::loading {

using script::ArrayObject;
using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

// Bounds the recursion of both textInto and clone, for trees nested very deeply by a script.
constexpr std::size_t kMaxTextDepth = 256;

Value member(Vm& vm, Object* o, const char* name) {
    return vm.getMember(Value::object(o), name);
}

void put(Vm& vm, Object* o, const char* name, const Value& v) {
    vm.setMember(o, vm.intern(name), v);
}

Value text(Vm& vm, const std::string& s) {
    return Value::string(vm.newString(s));
}

// Looked up through the global object on each call and not kept. The result is null if no
// prototype object is found there.
Object* nodePrototype(Vm& vm) {
    return vm.getMember(vm.getMember(Value::object(vm.global()), "XMLNode"), "prototype")
        .objectOrNull();
}

// Null for a null node, or when childNodes does not hold an array. A script can overwrite that
// member, so code working on existing nodes tests the result.
ArrayObject* childrenOf(Vm& vm, Object* node) {
    return node ? script::asArray(member(vm, node, "childNodes")) : nullptr;
}

// Gives a fresh node its members; `node` may be a new XML document or XMLNode.
void initNode(Vm& vm, Object* node, int type, const Value& name, const Value& value) {
    put(vm, node, "nodeType", Value::number(type));
    // Name and value are each kept only for their own type, which lets newNode pass one value for
    // both. A document is an element whose name is null, and textInto knows it by that.
    put(vm, node, "nodeName", type == XmlNode::Element ? name : Value::null());
    put(vm, node, "nodeValue", type == XmlNode::Text ? value : Value::null());
    put(vm, node, "attributes", Value::object(vm.newObject()));
    put(vm, node, "childNodes", Value::object(vm.newArray()));
    for (const char* link :
         {"parentNode", "firstChild", "lastChild", "previousSibling", "nextSibling"})
        put(vm, node, link, Value::null());
}

// The node is rooted only while its members are made. The caller has to root it, or store it in
// something reachable, before allocating again.
Object* newNode(Vm& vm, int type, const Value& nameOrValue) {
    Object* node = vm.newObject(nodePrototype(vm));
    Vm::Rooted keep(vm, Value::object(node));
    initNode(vm, node, type, nameOrValue, nameOrValue);
    return node;
}

// Sets the links of a node's children after a change.
void relink(Vm& vm, Object* parent) {
    ArrayObject* list = childrenOf(vm, parent);
    if (!list) return;
    // The childNodes array is the source of truth and the links are derived from it. With children
    // a and b, a.nextSibling is b, b.previousSibling is a, and the outer links are null. Nodes
    // that have left the array are not touched, so detach clears theirs itself.
    const std::vector<Value> kids = list->toVector(vm);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Object* k = kids[i].objectOrNull();
        if (!k) continue;
        put(vm, k, "parentNode", Value::object(parent));
        put(vm, k, "previousSibling", i > 0 ? kids[i - 1] : Value::null());
        put(vm, k, "nextSibling", i + 1 < kids.size() ? kids[i + 1] : Value::null());
    }
    put(vm, parent, "firstChild", kids.empty() ? Value::null() : kids.front());
    put(vm, parent, "lastChild", kids.empty() ? Value::null() : kids.back());
}

// Takes the node out of its parent's list, mends the links of those that stay, then clears its
// own. From a, b, c, detaching b leaves a and c as neighbours. The node's firstChild and lastChild
// stay, because its subtree goes with it. Without a parent only the links are cleared.
void detach(Vm& vm, Object* node) {
    Object* parent = member(vm, node, "parentNode").objectOrNull();
    if (ArrayObject* list = childrenOf(vm, parent)) {
        std::vector<Value> kids = list->toVector(vm);
        std::erase_if(kids, [&](const Value& v) { return v.objectOrNull() == node; });
        list->assign(vm, std::move(kids));
        relink(vm, parent);
    }
    for (const char* link : {"parentNode", "previousSibling", "nextSibling"})
        put(vm, node, link, Value::null());
}

bool isAncestorOrSelf(Vm& vm, Object* maybe, Object* node) {
    // Climbs from node through parentNode. Scripts can write that member and form a loop, so the
    // climb gives up after 100000 steps and answers false.
    for (std::size_t i = 0; node && i < 100000; ++i) {
        if (node == maybe) return true;
        node = member(vm, node, "parentNode").objectOrNull();
    }
    return false;
}

// Inserts child into parent's list before `before` (at the end when null).
void insert(Vm& vm, Object* parent, Object* child, Object* before) {
    // Putting a node under itself or one of its descendants would make the tree a cycle, so such a
    // request changes nothing.
    if (!parent || !child || isAncestorOrSelf(vm, child, parent)) return;
    // Once detached, the child may be held by nothing in the tree until it is stored again.
    Vm::Rooted keep(vm, Value::object(child));
    detach(vm, child);
    // The list is read after the detach, because the child may be moving within the same parent.
    // With a, b, c, placing c before a first leaves a, b and then gives c, a, b.
    ArrayObject* list = childrenOf(vm, parent);
    if (!list) return;
    std::vector<Value> kids = list->toVector(vm);
    // If `before` is not among the children, this stays at the end and the child is appended.
    auto at = kids.end();
    if (before)
        for (auto it = kids.begin(); it != kids.end(); ++it)
            if (it->objectOrNull() == before) at = it;
    kids.insert(at, Value::object(child));
    list->assign(vm, std::move(kids));
    relink(vm, parent);
}

void buildChildren(Vm& vm, Object* parent, const std::vector<XmlNode>& nodes) {
    for (const XmlNode& n : nodes) {
        Object* node = newNode(vm, n.type, text(vm, n.type == XmlNode::Element ? n.name : n.value));
        Vm::Rooted keep(vm, Value::object(node));
        Object* attributes = member(vm, node, "attributes").objectOrNull();
        for (const auto& [name, value] : n.attributes)
            vm.setMember(attributes, vm.intern(name), text(vm, value));
        // The node joins its parent before its own children are built, so it is reachable from the
        // tree. Its sibling and parent links are not yet set at this point.
        if (ArrayObject* list = childrenOf(vm, parent)) list->push(vm, Value::object(node));
        buildChildren(vm, node, n.children);
    }
    // One relink after the loop sets the links of all the children at once, instead of walking the
    // list again for each one added. With no nodes it still sets firstChild and lastChild to null.
    relink(vm, parent);
}

void parseInto(Vm& vm, Object* doc, const std::string& source) {
    // Read from the document at each parse, so a script must set it before parsing or before the
    // load ends. Unless the document has its own, the prototype's false applies.
    const bool ignoreWhite = vm.toBoolean(member(vm, doc, "ignoreWhite"));
    const XmlDocument parsed = parseXml(source, ignoreWhite);
    // A fresh array makes a parse replace the old content instead of adding to it.
    put(vm, doc, "childNodes", Value::object(vm.newArray()));
    buildChildren(vm, doc, parsed.children);
    // An absent declaration is written as undefined, so one left from an earlier parse does not
    // stay and xmlText skips it.
    put(vm, doc, "xmlDecl", parsed.xmlDecl.empty() ? Value() : text(vm, parsed.xmlDecl));
    put(vm, doc, "docTypeDecl",
        parsed.docTypeDecl.empty() ? Value() : text(vm, parsed.docTypeDecl));
    // The nodes are kept whatever the status says. A script has to read it to learn how the parse
    // went.
    put(vm, doc, "status", Value::number(parsed.status));
}

void textInto(Vm& vm, Object* node, std::string& out, std::size_t depth) {
    if (!node || depth > kMaxTextDepth) return;
    const int type = static_cast<int>(vm.toNumber(member(vm, node, "nodeType")));
    // Text must be handled before the name test below, since a text node's nodeName is null too
    // and it would be taken for a document.
    if (type == XmlNode::Text) {
        out += escapeXml(vm.toStdString(member(vm, node, "nodeValue")));
        return;
    }
    const Value name = member(vm, node, "nodeName");
    std::vector<Value> kids;
    if (ArrayObject* list = childrenOf(vm, node)) kids = list->toVector(vm);
    if (name.isNullish()) {  // a document: its children
        for (const Value& k : kids) textInto(vm, k.objectOrNull(), out, depth + 1);
        return;
    }
    out += '<';
    out += vm.toStdString(name);
    if (Object* attributes = member(vm, node, "attributes").objectOrNull()) {
        for (script::String* a : vm.enumerate(attributes)) {
            out += ' ';
            out += a->text();
            out += "=\"";
            out += escapeXml(vm.toStdString(vm.getMember(Value::object(attributes), a)));
            out += '"';
        }
    }
    // This looks at the child list, not at the depth. An element at the depth limit that has
    // children still gets an opening and a closing tag, with nothing between them.
    if (kids.empty()) {
        out += " />";
        return;
    }
    out += '>';
    for (const Value& k : kids) textInto(vm, k.objectOrNull(), out, depth + 1);
    out += "</";
    out += vm.toStdString(name);
    out += '>';
}

// The copy starts with no parent and no siblings, and has its own attributes object, so changing
// an attribute on one leaves the other alone. A shallow copy has an empty childNodes.
Object* clone(Vm& vm, Object* node, bool deep, std::size_t depth) {
    const int type = static_cast<int>(vm.toNumber(member(vm, node, "nodeType")));
    Object* copy =
        newNode(vm, type, member(vm, node, type == XmlNode::Text ? "nodeValue" : "nodeName"));
    Vm::Rooted keep(vm, Value::object(copy));
    Object* from = member(vm, node, "attributes").objectOrNull();
    Object* to = member(vm, copy, "attributes").objectOrNull();
    if (from && to)
        for (script::String* a : vm.enumerate(from))
            vm.setMember(to, a, vm.getMember(Value::object(from), a));
    if (deep && depth < kMaxTextDepth) {
        std::vector<Value> kids;
        if (ArrayObject* list = childrenOf(vm, node)) kids = list->toVector(vm);
        ArrayObject* copies = childrenOf(vm, copy);
        for (const Value& k : kids)
            if (Object* child = k.objectOrNull())
                copies->push(vm, Value::object(clone(vm, child, true, depth + 1)));
        // The children were pushed without links, which are set here in one go.
        relink(vm, copy);
    }
    return copy;
}

// ---- XMLNode ---------------------------------------------------------------------------------

Value nodeConstructor(Vm& vm, const CallArgs& a) {
    // Called without `new`, this makes the node itself, so both forms give an XMLNode.
    Object* self = a.construct ? a.thisObject() : vm.newObject(nodePrototype(vm));
    const int type = static_cast<int>(script::numberArg(vm, a, 0, 1));
    // Every type except Text makes an element. The second argument is passed as name and as value,
    // and initNode keeps the one that fits.
    initNode(vm, self, type == XmlNode::Text ? XmlNode::Text : XmlNode::Element, a[1], a[1]);
    return Value::object(self);
}

Value appendChild(Vm& vm, const CallArgs& a) {
    // A child that already has a parent is moved, not copied, because insert detaches it first.
    insert(vm, a.thisObject(), a[0].objectOrNull(), nullptr);
    return Value();
}

Value insertBefore(Vm& vm, const CallArgs& a) {
    // A missing or non-object second argument becomes null, so the child goes to the end as with
    // appendChild.
    insert(vm, a.thisObject(), a[0].objectOrNull(), a[1].objectOrNull());
    return Value();
}

Value removeNode(Vm& vm, const CallArgs& a) {
    if (Object* self = a.thisObject()) detach(vm, self);
    return Value();
}

Value cloneNode(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    // A missing argument converts to false and gives a shallow copy.
    return self ? Value::object(clone(vm, self, vm.toBoolean(a[0]), 0)) : Value();
}

Value hasChildNodes(Vm& vm, const CallArgs& a) {
    ArrayObject* list = childrenOf(vm, a.thisObject());
    return Value::boolean(list && list->length() > 0);
}

Value nodeToString(Vm& vm, const CallArgs& a) {
    return text(vm, xmlText(vm, a.thisObject()));
}

// ---- XML -------------------------------------------------------------------------------------

Value xmlConstructor(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    // XML called as a plain function goes back through the global constructor, so the caller still
    // gets a real document.
    if (!a.construct || !self) {
        const Value ctor = vm.getMember(Value::object(vm.global()), "XML");
        return vm.construct(ctor, a.args);
    }
    initNode(vm, self, XmlNode::Element, Value::null(), Value::null());
    // An undefined or null source leaves the document empty and is not parsed as the word
    // "undefined" or "null". In that case parseInto does not run and status is not set.
    if (a.count() > 0 && !a[0].isNullish()) parseInto(vm, self, vm.toStdString(a[0]));
    return Value::object(self);
}

Value parseXmlMethod(Vm& vm, const CallArgs& a) {
    if (Object* self = a.thisObject()) parseInto(vm, self, script::stringArg(vm, a, 0));
    return Value();
}

Value createElement(Vm& vm, const CallArgs& a) {
    // The new element belongs to no tree until appendChild or insertBefore places it. The document
    // it was asked from keeps no record of it.
    return Value::object(newNode(vm, XmlNode::Element, text(vm, script::stringArg(vm, a, 0))));
}

Value createTextNode(Vm& vm, const CallArgs& a) {
    return Value::object(newNode(vm, XmlNode::Text, text(vm, script::stringArg(vm, a, 0))));
}

Value xmlLoad(Vm& vm, const CallArgs& a) {
    return loadInto(vm, a.thisObject(), script::stringArg(vm, a, 0));
}

Value xmlSend(Vm& vm, const CallArgs& a) {
    // The tree is turned into text at the call, so changes made to it afterwards are not in what
    // is sent.
    return sendTo(vm, a.thisObject(), a, xmlText(vm, a.thisObject()));
}

Value xmlSendAndLoad(Vm& vm, const CallArgs& a) {
    return sendAndLoadInto(vm, a.thisObject(), a, xmlText(vm, a.thisObject()));
}

// What a load's ending does unless the movie replaces onData.
Value xmlOnData(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    if (!self) return Value();
    // Undefined data means that the load failed; an empty string still counts as success. True
    // says that data came, not that it parsed well, which is what status tells.
    Value ok = Value::boolean(!a[0].isUndefined());
    if (!a[0].isUndefined()) {
        parseInto(vm, self, vm.toStdString(a[0]));
        put(vm, self, "loaded", Value::boolean(true));
    } else {
        // On failure the old tree stays as it was and only the flag changes.
        put(vm, self, "loaded", Value::boolean(false));
    }
    // Called last, so the handler sees the new tree and the `loaded` flag already in place.
    vm.callMethod(self, "onLoad", std::span<const Value>(&ok, 1));
    return Value();
}

// The default onLoad, which gives xmlOnData a method to call when the movie sets none.
Value nothing(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

bool isXmlDocument(Vm& vm, const Value& v) {
    const Value ctor = vm.getMember(Value::object(vm.global()), "XML");
    Object* c = ctor.objectOrNull();
    // XML inherits from XMLNode and not the other way round, so a plain node answers false here.
    return c && v.objectOrNull() && vm.instanceOf(v, c);
}

std::string xmlText(Vm& vm, Object* node) {
    std::string out;
    if (!node) return out;
    if (isXmlDocument(vm, Value::object(node))) {
        // Only a document has declarations, and they go before its nodes in this order. For any
        // other node the text is that of its own subtree.
        for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
            const Value d = member(vm, node, decl);
            if (!d.isNullish()) out += vm.toStdString(d);
        }
    }
    textInto(vm, node, out, 0);
    return out;
}

// Goes through the same constructor as a script's `new XML(source)`, so the prototype's
// ignoreWhite applies. Null if the constructor gives no object.
Object* newXmlDocument(Vm& vm, const std::string& source) {
    const Value ctor = vm.getMember(Value::object(vm.global()), "XML");
    const Value arg = text(vm, source);
    Vm::Rooted keep(vm, arg);
    return vm.construct(ctor, std::span<const Value>(&arg, 1)).objectOrNull();
}

void installXml(Vm& vm) {
    script::NativeClass node(vm, "XMLNode", nodeConstructor);
    node.method("appendChild", appendChild, 1)
        .method("insertBefore", insertBefore, 2)
        .method("removeNode", removeNode)
        .method("cloneNode", cloneNode, 1)
        .method("hasChildNodes", hasChildNodes)
        .method("toString", nodeToString);
    // XMLNode must be set up first, because its prototype becomes the parent of XML's. That is how
    // documents get appendChild, cloneNode, toString and the rest.
    script::NativeClass xml(vm, "XML", xmlConstructor, nullptr, node.prototype());
    xml.method("parseXML", parseXmlMethod, 1)
        .method("createElement", createElement, 1)
        .method("createTextNode", createTextNode, 1)
        .method("load", xmlLoad, 1)
        .method("send", xmlSend, 3)
        .method("sendAndLoad", xmlSendAndLoad, 3)
        .method("onData", xmlOnData, 1)
        .method("onLoad", nothing, 1)
        .method("addRequestHeader", addRequestHeader, 2)
        .method("getBytesLoaded", bytesLoaded)
        .method("getBytesTotal", bytesTotal);
    Object* proto = xml.prototype();
    // These defaults sit on the prototype, so documents share them until a script sets its own on
    // one.
    setHidden(vm, proto, "ignoreWhite", Value::boolean(false));
    setHidden(vm, proto, "contentType", text(vm, "application/x-www-form-urlencoded"));
}

}  // namespace swf::loading
