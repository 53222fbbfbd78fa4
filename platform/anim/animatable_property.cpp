// Declaring animatable fields: the field's shape is read from a default-made component.
#include "platform/anim/animatable_property.h"

#include <stdexcept>

#include <fmt/format.h>

#include "platform/core/component_type.h"

namespace kw {

// Builds and searches the table of fields that animations may drive. Adding a field checks it
// against the type registry, works out how many floats it holds and stores an entry under its
// joined key, which find later matches by a linear scan. Entries are allocated one by one, so the
// references handed out survive growth of the vector.
const AnimatableProperty& AnimatableProperties::add(const TypeRegistry& types,
                                                    std::string_view typeName,
                                                    std::string_view fieldName) {
    std::string key = fmt::format("{}.{}", typeName, fieldName);
    // A known key returns before the registry is consulted, so repeats skip validation.
    if (const AnimatableProperty* known = find(key))
        return *known;

    const ComponentType* type = types.find(typeName);
    if (!type)
        throw std::invalid_argument(
            fmt::format("animatable {}: no component type '{}'", key, typeName));
    const FieldInfo* field = type->field(fieldName);
    if (!field)
        throw std::invalid_argument(fmt::format("animatable {}: no such field", key));

    int arity = 0;
    if (field->typeName == "float") {
        arity = 1;
    } else if (field->typeName == "vector") {
        // A vector's length is not in its field description; a fresh component shows it.
        std::unique_ptr<Component> sample = type->create();
        // A field that reads as three numbers gives arity 3; a value that is not an array leaves 0
        // and is refused below.
        Json value = type->get(*sample, *field);
        if (value.is_array())
            arity = static_cast<int>(value.size());
    }
    if (arity < 1 || arity > 4)
        throw std::invalid_argument(
            fmt::format("animatable {}: a {} field; only floats and float vectors can be animated",
                        key, field->typeName));

    auto entry = std::make_unique<AnimatableProperty>();
    entry->typeName = std::string(typeName);
    entry->fieldName = std::string(fieldName);
    entry->key = std::move(key);
    entry->arity = arity;
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

const AnimatableProperty* AnimatableProperties::find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e->key == key)
            return e.get();
    return nullptr;
}

AnimatableProperties& animatableProperties() {
    // Built on the first call, so callers do not depend on the order of static initialisation.
    static AnimatableProperties table;
    return table;
}

}  // namespace kw
