// The field table of each component class: how content creates and fills a component, how a
// copy copies it, and which fields, operations and routines the console can reach by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

namespace kw {

// An operation callable by name with JSON arguments; returns null for void operations.
struct OperationInfo {
    std::string name;
    size_t arity = 0;
    std::function<Json(Component&, const Json& args, const RefResolver&)> call;
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Component&)> make;
};

class ComponentType {
public:
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RoutineInfo> routines;
    std::function<void*(Component&)> self;  // the component as its own class, for fields
    std::function<const void*(const Component&)> constSelf;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;

    Json get(const Component& c, const FieldInfo& f) const { return f.get(constSelf(c)); }
    void set(Component& c, const FieldInfo& f, const Json& v, const RefResolver& r) const {
        f.set(self(c), v, r);
    }
    // Every field, as the console's dump prints a component.
    Json dump(const Component& c) const;
    // Copies every field of `src` to `dst` (both of this type), remapping references.
    void copyFields(const Component& src, Component& dst, const CloneMap& map) const;
};

namespace detail {
template <class T>
using Arg = std::remove_cvref_t<T>;

template <class C, class R, class... A, size_t... I>
Json invoke(C& c, R (C::*fn)(A...), const Json& args, const RefResolver& r,
            std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (c.*fn)(FieldTraits<Arg<A>>::fromJson(args[I], r)...);
        return nullptr;
    } else {
        return FieldTraits<Arg<R>>::toJson((c.*fn)(FieldTraits<Arg<A>>::fromJson(args[I], r)...));
    }
}
}  // namespace detail

// Passed to a component class's `static void describe(TypeBuilder<Self>& t)`:
//     t.field("gold", &ResourceHandler::gold).operation("AddGold", &ResourceHandler::AddGold);
// Fields are listed in their declared order; base-class members are accepted.
template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class T, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& field(std::string name, T B::*member) {
        type_.fields.push_back(makeField<C>(std::move(name), member));
        return *this;
    }

    template <class B, class R, class... A>
    requires std::is_base_of_v<B, C> TypeBuilder& operation(std::string name, R (B::*fn)(A...)) {
        OperationInfo op;
        op.name = std::move(name);
        op.arity = sizeof...(A);
        op.call = [fn](Component& c, const Json& args, const RefResolver& r) -> Json {
            if (!args.is_array() || args.size() != sizeof...(A))
                throw FieldError(fmt::format("expected {} argument(s)", sizeof...(A)));
            auto& self = static_cast<B&>(static_cast<C&>(c));
            return detail::invoke<B>(self, fn, args, r, std::index_sequence_for<A...>{});
        };
        type_.operations.push_back(std::move(op));
        return *this;
    }

    template <class B, class R, class... A>
    requires std::is_base_of_v<B, C> TypeBuilder& operation(std::string name,
                                                            R (B::*fn)(A...) const) {
        OperationInfo op;
        op.name = std::move(name);
        op.arity = sizeof...(A);
        op.call = [fn](Component& c, const Json& args, const RefResolver& r) -> Json {
            if (!args.is_array() || args.size() != sizeof...(A))
                throw FieldError(fmt::format("expected {} argument(s)", sizeof...(A)));
            const auto& self = static_cast<const B&>(static_cast<C&>(c));
            return invokeConst(self, fn, args, r, std::index_sequence_for<A...>{});
        };
        type_.operations.push_back(std::move(op));
        return *this;
    }

    template <class B>
    requires std::is_base_of_v<B, C> TypeBuilder& routine(std::string name, Routine (B::*fn)()) {
        type_.routines.push_back(
            {std::move(name), [fn](Component& c) { return (static_cast<C&>(c).*fn)(); }});
        return *this;
    }

private:
    template <class B, class R, class... A, size_t... I>
    static Json invokeConst(const B& c, R (B::*fn)(A...) const, const Json& args,
                            const RefResolver& r, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (c.*fn)(FieldTraits<detail::Arg<A>>::fromJson(args[I], r)...);
            return nullptr;
        } else {
            return FieldTraits<detail::Arg<R>>::toJson(
                (c.*fn)(FieldTraits<detail::Arg<A>>::fromJson(args[I], r)...));
        }
    }
    ComponentType& type_;
};

template <class C>
concept Describable = requires(TypeBuilder<C>& t) {
    C::describe(t);
};

// Every component class that content may name. Each subsystem registers its classes from
// one function (for example registerMatchComponents); nothing registers itself. Registering a
// class again under its own name returns the entry it has, so those functions may run twice.
class TypeRegistry {
public:
    template <class C>
    ComponentType& add(std::string name) {
        if (auto it = byName_.find(name); it != byName_.end()) {
            if (it->second->type != std::type_index(typeid(C)))
                throw std::logic_error("two component classes named " + name);
            return *it->second;
        }
        auto type = std::make_unique<ComponentType>();
        type->name = std::move(name);
        type->type = std::type_index(typeid(C));
        type->create = [] { return std::make_unique<C>(); };
        type->self = [](Component& c) -> void* { return static_cast<C*>(&c); };
        type->constSelf = [](const Component& c) -> const void* {
            return static_cast<const C*>(&c);
        };
        if constexpr (Describable<C>) {
            TypeBuilder<C> builder(*type);
            C::describe(builder);
        }
        ComponentType& ref = *type;
        byName_[ref.name] = &ref;
        byType_[ref.type] = &ref;
        types_.push_back(std::move(type));
        return ref;
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index type) const;
    const std::vector<std::unique_ptr<ComponentType>>& all() const { return types_; }

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, ComponentType*, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
};

}  // namespace kw
