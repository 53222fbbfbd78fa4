// A picture is a named image asset; content writes it as its name, and the game compares names.
#pragma once

#include <string>

#include "platform/core/fields.h"

namespace kw {

// The renderer looks the name up among its images; an empty name is no picture.
struct Picture {
    std::string name;

    bool empty() const { return name.empty(); }
    bool operator==(const Picture&) const = default;
};

// Written as the name string, or null for no picture.
template <>
struct FieldTraits<Picture> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "picture";
    static Json toJson(const Picture& p) { return p.empty() ? Json(nullptr) : Json(p.name); }
    static Picture fromJson(const Json& j, const RefResolver&) {
        if (j.is_null())
            return {};
        if (!j.is_string())
            detail::fail(j, "a picture name or null");
        return {j.get<std::string>()};
    }
    static void copy(const Picture& s, Picture& d, const CloneMap&) { d = s; }
};

}  // namespace kw
