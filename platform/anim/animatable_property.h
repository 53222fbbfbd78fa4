// The component fields that controller states may animate, such as a panel's corner offsets or
// a group's alpha, declared by the modules that own those components.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component_type.h"

namespace kw {

// One animatable field, written "Type.field" in controller data. Values are read and written
// through the component's field table, so this module needs no knowledge of the class.
struct AnimatableProperty {
    std::string typeName;
    std::string fieldName;
    std::string key;  // "Type.field"
    int arity = 1;    // 1 for a float field, N for a vector of N floats
    // Direct access to the member, when declared with one; otherwise values go through the
    // field table as JSON, which allocates for vectors on every animated frame.
    std::function<void(const Component&, float* out)> read;
    std::function<void(Component&, const float* in)> write;
};

// The program's table of animatable fields. Entries are descriptions of classes, not of
// objects, and are never removed, so pointers to them stay valid. Main thread only.
class AnimatableProperties {
public:
    // Declares `typeName.fieldName` animatable. The class must be registered in `types` and the
    // field must hold a float or a vector of floats; otherwise this throws
    // std::invalid_argument. Declaring the same field again returns the existing entry.
    const AnimatableProperty& add(const TypeRegistry& types, std::string_view typeName,
                                  std::string_view fieldName);

    // The same, reading and writing `member` directly: for fields that animate often, such as
    // a panel's offsets, so an animated frame allocates nothing.
    template <class C, class V>
    const AnimatableProperty& add(const TypeRegistry& types, std::string_view typeName,
                                  std::string_view fieldName, V C::*member) {
        static_assert(std::is_same_v<V, float> || std::is_same_v<V, glm::vec2> ||
                          std::is_same_v<V, glm::vec3> || std::is_same_v<V, glm::vec4>,
                      "only floats and float vectors can be animated");
        const AnimatableProperty& entry = add(types, typeName, fieldName);
        if (entry.read)
            return entry;
        auto& e = const_cast<AnimatableProperty&>(entry);
        e.read = [member](const Component& c, float* out) {
            const V& v = static_cast<const C&>(c).*member;
            if constexpr (std::is_same_v<V, float>)
                out[0] = v;
            else
                for (int i = 0; i < V::length(); ++i)
                    out[i] = v[i];
        };
        e.write = [member](Component& c, const float* in) {
            V& v = static_cast<C&>(c).*member;
            if constexpr (std::is_same_v<V, float>)
                v = in[0];
            else
                for (int i = 0; i < V::length(); ++i)
                    v[i] = in[i];
        };
        return entry;
    }

    const AnimatableProperty* find(std::string_view key) const;
    const std::vector<std::unique_ptr<AnimatableProperty>>& all() const { return entries_; }

private:
    std::vector<std::unique_ptr<AnimatableProperty>> entries_;
};

AnimatableProperties& animatableProperties();

}  // namespace kw
