// Lookups in field tables and the registry of component classes.
#include "platform/core/component_type.h"

#include <cxxabi.h>

#include <cstdlib>

namespace kw {

// Searches a component class's tables by name, first match first, and gives null when nothing
// matches. The pointers lead into the vectors, so adding to a table can invalidate them. dump()
// and copyFields() walk the same field table, using constSelf and self to pass the component as
// its own class.
const FieldInfo* ComponentType::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n)
            return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n)
            return &o;
    return nullptr;
}

const RoutineInfo* ComponentType::routine(std::string_view n) const {
    for (const RoutineInfo& r : routines)
        if (r.name == n)
            return &r;
    return nullptr;
}

Json ComponentType::dump(const Component& c) const {
    Json out = Json::object();
    out["type"] = name;
    out["enabled"] = c.enabled();
    // Fields are written last, so one named type or enabled would replace that entry.
    for (const FieldInfo& f : fields)
        out[f.name] = get(c, f);
    return out;
}

void ComponentType::copyFields(const Component& src, Component& dst, const CloneMap& map) const {
    const void* s = constSelf(src);
    void* d = self(dst);
    for (const FieldInfo& f : fields)
        f.copy(s, d, map);
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    // The result is allocated with malloc, hence the free() below, which accepts null. On failure
    // the raw type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Only a leading namespace is cut: kw::Camera becomes Camera.
    if (out.rfind("kw::", 0) == 0)
        out = out.substr(4);
    return out;
}

std::string refText(const GameObject* object) {
    return object ? object->path() : std::string();
}

}  // namespace kw
