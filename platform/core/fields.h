// How each field type is read from and written to JSON (content files, the console) and
// copied when an object tree is copied. Records (plain structs) describe their own fields.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/object.h"

namespace kw {

using Json = nlohmann::json;

// Forward declarations are enough up here, because the reference code that calls into GameObject
// is only declared in this part and gets its bodies after game_object.h is included near the end.
class Component;
class GameObject;

// A value that does not fit its field; the message names what was expected.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns reference texts into objects: "/Root/Child" (from the scene root), "./Child" (from the
// object that owns the field), "template:Name", or a bare name found anywhere in the scene.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // A null result is also allowed for: the Ref reader turns it into a null reference instead of
    // an error.
    virtual GameObject* resolve(std::string_view text) const = 0;  // throws FieldError
};

// Maps objects of an original tree to their copies while a tree is copied.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    virtual Object* map(Object* original) const = 0;  // the copy, or the original if outside
};

// Values from outside (content files, console commands) nest at most this deep: reading,
// copying and printing a value go down it recursively, and content is nowhere near it.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether `j` nests deeper than `limit` (a scalar is depth 0, [] or {} depth 1), found without
// recursion so that any value can be asked.
inline bool jsonDeeperThan(const Json& j, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> stack{{&j, 0}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (!value->is_structured())
            continue;
        if (depth + 1 > limit)
            return true;
        for (const Json& child : *value)
            stack.emplace_back(&child, depth + 1);
    }
    return false;
}

// Text form of an object reference, as get and dump print it.
std::string refText(const GameObject* object);
// A readable class name for messages.
std::string typeNameOf(const std::type_info& type);

// Names for an enum's values; specialise to let content spell them. Numbers are always
// accepted.
template <class E>
struct EnumNames {
    // A specialisation sets this to true and adds `names`, a range of name and value pairs. The
    // enum traits look at `names` only when this is true, so an enum without a specialisation
    // still compiles.
    static constexpr bool known = false;
};

// Left undefined on purpose, so a field whose type has no specialisation below stops the build. A
// specialisation supplies hasRefs, name, toJson, fromJson and copy, and containers build theirs
// from those of their element type.
template <class T>
struct FieldTraits;

// Having a member called describeRecord is all it takes for a struct to be handled by the record
// traits at the end of the list.
template <class T>
concept Record = requires {
    T::describeRecord;
};

namespace detail {
[[noreturn]] inline void fail(const Json& j, std::string_view expected) {
    // Printing goes down the whole value; a deep one is only named.
    std::string got =
        jsonDeeperThan(j, 16) ? std::string(j.is_array() ? "[...]" : "{...}") : j.dump();
    if (got.size() > 60)
        got = got.substr(0, 57) + "...";
    throw FieldError(fmt::format("expected {}, got {}", expected, got));
}
// The shortest text that reads back as the same float, so 0.3f prints as 0.3 and not as the
// double nearest to it.
inline double shortest(float v) {
    // Widening 0.3f directly gives 0.30000001192..., while formatting it as a float gives the text
    // "0.3", which then parses to the double 0.3.
    char text[32];
    auto end = fmt::format_to_n(text, sizeof text, "{}", v).out;
    // Starts from the plain widened value, which from_chars leaves in place if it cannot parse the
    // text.
    double d = v;
    std::from_chars(text, end, d);
    return d;
}
template <class V>
Json vecToJson(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < V::length(); ++i)
        a.push_back(shortest(v[i]));
    return a;
}
template <class V>
V vecFromJson(const Json& j, std::string_view expected) {
    // The length must match exactly: a vec3 field refuses both two and four numbers, so a missing
    // component is never filled with zero.
    if (!j.is_array() || static_cast<int>(j.size()) != V::length())
        fail(j, expected);
    V v{};
    for (int i = 0; i < V::length(); ++i) {
        if (!j[static_cast<size_t>(i)].is_number())
            fail(j, expected);
        v[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return v;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "bool";
    static Json toJson(bool v) { return v; }
    // Strict on type: 0, 1 and "true" are refused and only a JSON boolean passes.
    static bool fromJson(const Json& j, const RefResolver&) {
        if (!j.is_boolean())
            detail::fail(j, "true or false");
        return j.get<bool>();
    }
    static void copy(const bool& s, bool& d, const CloneMap&) { d = s; }
};

// C++ counts bool as an integral type, so it is excluded here and keeps its own traits above.
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldTraits<I> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "int";
    static Json toJson(I v) { return v; }
    static I fromJson(const Json& j, const RefResolver&) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            auto v = j.get<int64_t>();
            // Checked while the value is still 64 bits wide, before the narrowing cast. For an
            // 8-bit unsigned field, 300 is above 255 and is refused, where the cast alone would
            // wrap it to 44.
            if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<I>::max()))
                detail::fail(j, "an integer in range");
            return static_cast<I>(v);
        }
        // Whole numbers written with a decimal point are accepted: 3.0 equals its floor and is
        // read as 3, while 3.5 does not and falls through to the error.
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) == d && std::abs(d) < 2e9)
                return static_cast<I>(d);
        }
        detail::fail(j, "an integer");
    }
    static void copy(const I& s, I& d, const CloneMap&) { d = s; }
};

template <class F>
requires std::is_floating_point_v<F>
struct FieldTraits<F> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "float";
    static Json toJson(F v) {
        // JSON has no spelling for infinity or NaN, so these are written as null.
        if (!std::isfinite(v))
            return nullptr;
        if constexpr (std::is_same_v<F, float>)
            return detail::shortest(v);
        else
            return v;
    }
    static F fromJson(const Json& j, const RefResolver&) {
        if (!j.is_number())
            detail::fail(j, "a number");
        return j.get<F>();
    }
    static void copy(const F& s, F& d, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "string";
    static Json toJson(const std::string& v) { return v; }
    static std::string fromJson(const Json& j, const RefResolver&) {
        if (!j.is_string())
            detail::fail(j, "a string");
        return j.get<std::string>();
    }
    static void copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "vector";
    static Json toJson(const V& v) { return detail::vecToJson(v); }
    static V fromJson(const Json& j, const RefResolver&) {
        return detail::vecFromJson<V>(j, fmt::format("an array of {} numbers", N));
    }
    static void copy(const V& s, V& d, const CloneMap&) { d = s; }
};

// Rotations are written as three Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "rotation";
    // The angles describe the same rotation but may not be the ones that were read. The middle
    // angle comes from an arcsine and stays within 90 degrees either way, so 0, 120, 0 is written
    // as about 180, 60, 180, give or take signs. Don't compare rotations by their written angles.
    static Json toJson(const glm::quat& q) {
        return detail::vecToJson(glm::degrees(glm::eulerAngles(q)));
    }
    static glm::quat fromJson(const Json& j, const RefResolver&) {
        return glm::quat(
            glm::radians(detail::vecFromJson<glm::vec3>(j, "an array of 3 angles in degrees")));
    }
    static void copy(const glm::quat& s, glm::quat& d, const CloneMap&) { d = s; }
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    using U = std::underlying_type_t<E>;
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "enum";
    static Json toJson(E v) {
        if constexpr (EnumNames<E>::known) {
            // The first entry with a matching value wins, so if two names share a value, the
            // earlier one is written. A value with no name falls through to its number.
            for (const auto& [n, value] : EnumNames<E>::names)
                if (value == v)
                    return n;
        }
        return static_cast<U>(v);
    }
    static E fromJson(const Json& j, const RefResolver&) {
        if constexpr (EnumNames<E>::known) {
            // For an enum with names, an unmatched string fails here. For one without, a string is
            // refused by the integer check below.
            if (j.is_string()) {
                for (const auto& [n, value] : EnumNames<E>::names)
                    if (j.get<std::string>() == n)
                        return value;
                detail::fail(j, "one of the enumeration's names");
            }
        }
        if (!j.is_number_integer())
            detail::fail(j, "an enumeration value");
        return static_cast<E>(j.get<U>());
    }
    static void copy(const E& s, E& d, const CloneMap&) { d = s; }
};

template <class T>
requires std::is_base_of_v<Object, T>
struct FieldTraits<Ref<T>> {
    static constexpr bool hasRefs = true;
    static constexpr const char* name = "reference";
    static Json toJson(const Ref<T>& r);
    static Ref<T> fromJson(const Json& j, const RefResolver& resolver);
    // The mapping is what keeps a copied tree self-contained: a reference to something inside the
    // tree moves to its copy, and one to something outside stays on the original. The cast relies
    // on the map returning an object of the same class as the one passed in.
    static void copy(const Ref<T>& s, Ref<T>& d, const CloneMap& m) {
        T* target = s.get();
        d = target ? static_cast<T*>(m.map(target)) : nullptr;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr bool hasRefs = FieldTraits<T>::hasRefs;
    static constexpr const char* name = "array";
    static Json toJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& e : v)
            a.push_back(FieldTraits<T>::toJson(e));
        return a;
    }
    static std::vector<T> fromJson(const Json& j, const RefResolver& r) {
        if (!j.is_array())
            detail::fail(j, "an array");
        std::vector<T> v;
        v.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Each level puts its own place in front of the message, so a bad value deep in the
            // data can be found: "[2]: speed: expected a number, got true" points at the speed
            // field of the third element.
            try {
                v.push_back(FieldTraits<T>::fromJson(j[i], r));
            } catch (const FieldError& e) {
                throw FieldError(fmt::format("[{}]: {}", i, e.what()));
            }
        }
        return v;
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, const CloneMap& m) {
        // Elements that may hold references must go one by one through their own copy, or the new
        // list would still point into the original tree. The resize first makes the target the
        // same length. Other elements need only plain assignment.
        if constexpr (hasRefs) {
            d.resize(s.size());
            for (size_t i = 0; i < s.size(); ++i)
                FieldTraits<T>::copy(s[i], d[i], m);
        } else {
            d = s;
        }
    }
};

template <class T>
struct FieldTraits<std::optional<T>> {
    static constexpr bool hasRefs = FieldTraits<T>::hasRefs;
    static constexpr const char* name = "optional";
    static Json toJson(const std::optional<T>& v) {
        return v ? FieldTraits<T>::toJson(*v) : Json(nullptr);
    }
    // Null is taken by the optional itself and does not reach the inner type. For an optional
    // reference, null therefore gives an empty optional, not one holding a null reference.
    static std::optional<T> fromJson(const Json& j, const RefResolver& r) {
        if (j.is_null())
            return std::nullopt;
        return FieldTraits<T>::fromJson(j, r);
    }
    static void copy(const std::optional<T>& s, std::optional<T>& d, const CloneMap& m) {
        if (!s) {
            d.reset();
            return;
        }
        // The inner copy writes into an existing value, so an empty target needs one first.
        if (!d)
            d.emplace();
        FieldTraits<T>::copy(*s, *d, m);
    }
};

// One field of a component or record: its name and how to read, write and copy it.
// `self` points at the most-derived object of the class that declared the field table.
struct FieldInfo {
    std::string name;
    // The kind of field only, such as "array" or "reference"; the element or target type is not
    // part of it.
    std::string typeName;
    bool hasRefs = false;
    std::function<Json(const void* self)> get;
    std::function<void(void* self, const Json&, const RefResolver&)> set;
    std::function<void(const void* src, void* dst, const CloneMap&)> copy;
};

// Binds a member pointer into three type-erased functions. The member may belong to a base class,
// but `self` is cast to Owner first, because a void pointer must go back to the type it came from;
// the step to Base then applies any offset the base has within Owner.
template <class Owner, class T, class Base>
FieldInfo makeField(std::string name, T Base::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<T>::name;
    f.hasRefs = FieldTraits<T>::hasRefs;
    f.get = [member](const void* self) {
        return FieldTraits<T>::toJson(static_cast<const Owner*>(self)->*member);
    };
    // The value is fully read before it is assigned, so a FieldError leaves the field as it was.
    f.set = [member](void* self, const Json& j, const RefResolver& r) {
        static_cast<Owner*>(self)->*member = FieldTraits<T>::fromJson(j, r);
    };
    f.copy = [member](const void* src, void* dst, const CloneMap& m) {
        FieldTraits<T>::copy(static_cast<const Owner*>(src)->*member,
                             static_cast<Owner*>(dst)->*member, m);
    };
    return f;
}

// Collects a record's fields: `static void describeRecord(RecordFields<Minions>& f)`.
template <class R>
class RecordFields {
public:
    // Returns the collector so that calls can be chained. One field with references marks the
    // whole record.
    template <class T, class B>
    RecordFields& field(std::string name, T B::*member) {
        fields_.push_back(makeField<R>(std::move(name), member));
        if (FieldTraits<T>::hasRefs)
            hasRefs_ = true;
        return *this;
    }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    bool hasRefs() const { return hasRefs_; }

private:
    std::vector<FieldInfo> fields_;
    bool hasRefs_ = false;
};

template <Record R>
struct FieldTraits<R> {
    // Built on first use and shared afterwards, so describeRecord runs once per record type and
    // should depend on nothing that changes later.
    static const RecordFields<R>& table() {
        static const RecordFields<R> t = [] {
            RecordFields<R> f;
            R::describeRecord(f);
            return f;
        }();
        return t;
    }
    static constexpr bool hasRefs = true;  // conservative: set with the references
    static constexpr const char* name = "record";
    // Writes all described fields, including those still at their defaults. Json sorts object
    // keys, so the output is in name order, not in the order of description.
    static Json toJson(const R& v) {
        Json o = Json::object();
        for (const FieldInfo& f : table().fields())
            o[f.name] = f.get(&v);
        return o;
    }
    static R fromJson(const Json& j, const RefResolver& r) {
        if (!j.is_object())
            detail::fail(j, "an object");
        // Reading starts from a fresh record, so keys left out take the struct's default values.
        // Setting a record field from JSON thus replaces it whole; it does not merge into the old
        // value.
        R v{};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = nullptr;
            for (const FieldInfo& c : table().fields())
                if (c.name == it.key())
                    f = &c;
            // An unknown key is an error, so a misspelt field name is reported instead of silently
            // leaving the default.
            if (!f)
                throw FieldError(fmt::format("unknown field '{}'", it.key()));
            try {
                f->set(&v, it.value(), r);
            } catch (const FieldError& e) {
                throw FieldError(fmt::format("{}: {}", it.key(), e.what()));
            }
        }
        return v;
    }
    // Copies through the table, so a member that describeRecord does not list keeps whatever value
    // the target already had.
    static void copy(const R& s, R& d, const CloneMap& m) {
        for (const FieldInfo& f : table().fields())
            f.copy(&s, &d, m);
    }
};

}  // namespace kw

#include "platform/core/game_object.h"

namespace kw {

// Defined below the include because the body calls gameObject() on the target, which needs the
// full class.
template <class T>
requires std::is_base_of_v<Object, T> Json FieldTraits<Ref<T>>::toJson(const Ref<T>& r) {
    T* t = r.get();
    if (!t)
        return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return refText(t);
    } else {
        // A component is written as the text of its object, without its own type. Reading works
        // because the field's type T tells fromJson which component to look up on that object.
        return refText(&t->gameObject());
    }
}

template <class T>
requires std::is_base_of_v<Object, T> Ref<T> FieldTraits<Ref<T>>::fromJson(
    const Json& j, const RefResolver& resolver) {
    if (j.is_null())
        return nullptr;
    if (!j.is_string())
        detail::fail(j, "a reference text or null");
    GameObject* object = resolver.resolve(j.get<std::string>());
    if (!object)
        return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else {
        T* c = object->getComponent<T>();
        // Naming an object that lacks the needed component is an error, unlike null, which clears
        // the reference.
        if (!c)
            throw FieldError(
                fmt::format("'{}' has no {}", j.get<std::string>(), typeNameOf(typeid(T))));
        return c;
    }
}

}  // namespace kw
