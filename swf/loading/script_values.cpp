/*
 * Turns a graph of script objects into AMF0 properties and builds it again, by two recursive walks
 * that must agree on how objects are numbered. The writing walk gives an object the next number
 * when it first meets it, before its members; the reading walk appends each array or object to its
 * table at the same moment, so a reference finds the right one. Dates and XML documents take no
 * number on either side. The top object takes none either, so number 0 is the first array or
 * object below it. Numbers hold only within one call.
 */
#include "swf/loading/script_values.h"

#include <map>

#include "swf/loading/script_classes.h"
#include "swf/script/array_object.h"
#include "swf/script/native_args.h"

namespace swf::loading {

using script::Object;
using script::ObjectClass;
using script::Value;
using script::Vm;

namespace {

// Deeper data is cut off (written as null) rather than refused whole.
constexpr std::size_t kMaxDepth = 60;

class Writer {
  public:
    explicit Writer(Vm& vm) : vm_(vm) {}

    std::vector<amf0::Property> members(Object* o, std::size_t depth) {
        std::vector<amf0::Property> out;
        for (script::String* name : vm_.enumerate(o)) {
            const Value v = vm_.getMember(Value::object(o), name);
            // Functions and clips are dropped before value() sees them, so they use up no
            // reference number.
            if (script::asFunctionValue(v)) continue;
            if (Object* child = v.objectOrNull(); child && child->asClip()) continue;
            out.push_back({name->text(), value(v, depth + 1)});
        }
        return out;
    }

    amf0::Value value(const Value& v, std::size_t depth) {
        if (v.isUndefined()) return amf0::Value::makeUndefined();
        if (v.isNull()) return amf0::Value::makeNull();
        if (v.isBoolean()) return amf0::Value::makeBoolean(v.asBoolean());
        if (v.isNumber()) return amf0::Value::makeNumber(v.asNumber());
        if (v.isString()) return amf0::Value::makeString(v.asString()->text());
        Object* o = v.objectOrNull();
        // Only objects are cut by depth, since plain values have returned above. The top object's
        // members are at depth 1, so an object at depth 60 is still written and one at 61 becomes
        // null. This comes before the table lookup, so a repeated object that deep is null too.
        if (!o || depth > kMaxDepth) return amf0::Value::makeNull();
        if (o->objectClass() == ObjectClass::Date)
            return amf0::Value::makeDate(
                vm_.toNumber(static_cast<script::PrimitiveObject*>(o)->value));
        // An XML document is an ordinary script object, so it must be caught before the general
        // case, which would write its node members one by one.
        if (isXmlDocument(vm_, v)) return amf0::Value::makeXml(xmlText(vm_, o));
        if (auto seen = table_.find(o); seen != table_.end())
            return amf0::Value::makeReference(seen->second);
        // Past what a reference can name, an object is written again in full.
        if (next_ <= 0xFFFF) table_[o] = static_cast<std::uint16_t>(next_);
        // The number is taken before the members are walked, so a cycle finds its own object: if
        // the first object a holds itself as b, a gets 0 and b becomes reference 0. The counter is
        // wider than 16 bits and goes on past 0xFFFF without wrapping. A cycle among unnumbered
        // objects ends at kMaxDepth.
        ++next_;
        if (o->objectClass() == ObjectClass::Array) {
            auto* array = static_cast<script::ArrayObject*>(o);
            amf0::Value out = amf0::Value::makeEcmaArray(members(o, depth));
            // The count is the array's length, not the number of properties, which can differ when
            // there are named members or gaps.
            out.ecmaCount = array->length();
            return out;
        }
        return amf0::Value::makeObject(members(o, depth));
    }

  private:
    Vm& vm_;
    std::map<Object*, std::uint16_t> table_;
    std::size_t next_ = 0;
};

class Reader {
  public:
    explicit Reader(Vm& vm) : vm_(vm) {}

    void members(const std::vector<amf0::Property>& props, Object* into) {
        for (const amf0::Property& p : props) {
            const Value v = value(p.value);
            // Until setMember stores it, a newly built value may be held by nothing else, so it is
            // rooted here.
            Vm::Rooted keep(vm_, v);
            vm_.setMember(into, vm_.intern(p.name), v);
        }
    }

    Value value(const amf0::Value& v) {
        using amf0::Type;
        switch (v.type) {
            case Type::Number:
                return Value::number(v.number);
            case Type::Boolean:
                return Value::boolean(v.boolean);
            case Type::String:
            case Type::LongString:
                return Value::string(vm_.newString(v.text));
            case Type::Null:
                return Value::null();
            case Type::Undefined:
                return Value();
            case Type::Reference:
                // A reference can name only an object already begun, including one still being
                // filled, which is how cycles close. A number past the table gives undefined.
                return v.reference < table_.size() ? Value::object(table_[v.reference]) : Value();
            case Type::Date: {
                const Value ctor = vm_.getMember(Value::object(vm_.global()), "Date");
                const Value ms = Value::number(v.number);
                return vm_.construct(ctor, std::span<const Value>(&ms, 1));
            }
            case Type::XmlDocument:
                return Value::object(newXmlDocument(vm_, v.text));
            case Type::StrictArray: {
                script::ArrayObject* array = vm_.newArray();
                // Entered before its elements are read, so that numbers run parent first as in
                // Writer. Writer itself makes no strict arrays, but they are accepted here.
                table_.push_back(array);
                Vm::Rooted keepArray(vm_, Value::object(array));
                for (const amf0::Value& e : v.elements) {
                    const Value item = value(e);
                    Vm::Rooted keep(vm_, item);
                    array->push(vm_, item);
                }
                return Value::object(array);
            }
            case Type::EcmaArray:
            case Type::Object:
            case Type::TypedObject: {
                // A typed object is read as a plain object; its class name is not used.
                Object* o = v.type == Type::EcmaArray ? vm_.newArray() : vm_.newObject();
                table_.push_back(o);
                Vm::Rooted keepObject(vm_, Value::object(o));
                members(v.properties, o);
                return Value::object(o);
            }
        }
        return Value();
    }

  private:
    Vm& vm_;
    std::vector<Object*> table_;
};

}  // namespace

std::vector<amf0::Property> toAmfProperties(Vm& vm, Object* object) {
    Writer w(vm);
    return w.members(object, 0);
}

void fromAmfProperties(Vm& vm, const std::vector<amf0::Property>& properties, Object* into) {
    Reader r(vm);
    Vm::Rooted keepInto(vm, Value::object(into));
    r.members(properties, into);
}

}  // namespace swf::loading
