// Bound calls of widget events: reading and checking them from content, and running them.
#include "platform/ui/ui_event.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

namespace {

// Arguments of a bound call that name objects are resolved when the call runs, by path.
class RunResolver final : public RefResolver {
public:
    explicit RunResolver(Engine& engine) : engine_(engine) {}
    GameObject* resolve(std::string_view text) const override {
        // rfind from position 0 is a prefix test, and substr(9) drops the prefix: "template:/Row"
        // looks up "/Row" among the templates.
        GameObject* o = text.rfind("template:", 0) == 0 ? engine_.findTemplate(text.substr(9))
                                                        : engine_.findAny(text);
        // Thrown rather than returned as null, so BoundCall::invoke logs the failed argument and
        // skips the call.
        if (!o)
            throw FieldError(fmt::format("no object '{}'", text));
        return o;
    }

private:
    Engine& engine_;
};

// Shared by loading and running, so both find operations the same way. Null covers both a
// component without a known type and a type without that operation.
const OperationInfo* findOperation(const Component& c, std::string_view name) {
    const ComponentType* type = c.engine().typeOf(c);
    return type ? type->operation(name) : nullptr;
}

}  // namespace

// The component and operation are looked up by name on each run, so one removed since loading ends
// in a warning, not a stale pointer.
void BoundCall::invoke(const Json* value) const {
    GameObject* object = target.get();
    if (!object) {
        log::warning("event call {}.{}: the target is gone", component, operation);
        return;
    }
    Component* c = object->getComponent(component);
    const OperationInfo* op = c ? findOperation(*c, operation) : nullptr;
    if (!op) {
        log::warning("event call {}.{}.{}: no such operation", object->path(), component,
                     operation);
        return;
    }
    try {
        // With passValue the stored args are ignored: an edit event carrying "bob" passes ["bob"].
        // A missing value becomes a JSON null, which keeps the argument count at one.
        Json passed = passValue ? Json::array({value ? *value : Json(nullptr)}) : args;
        op->call(*c, passed, RunResolver(object->engine()));
    } catch (const FieldError& e) {
        // Stopping a FieldError here lets UiEvent::invoke go on to its next call; exceptions of
        // other types still propagate.
        log::warning("event call {}.{}.{}: {}", object->path(), component, operation, e.what());
    }
}

namespace detail {

Json boundCallsToJson(const std::vector<BoundCall>& calls) {
    Json out = Json::array();
    for (const BoundCall& call : calls) {
        Json o = {{"target", call.target ? Json(refText(call.target.get())) : Json(nullptr)},
                  {"component", call.component},
                  {"operation", call.operation},
                  {"args", call.args}};
        // Written only when true, since a record without the key reads back as false.
        if (call.passValue)
            o["passValue"] = true;
        out.push_back(std::move(o));
    }
    return out;
}

// Either every record passes or the first bad one throws, so the caller never receives a partial
// list. valueCount is the number of values the event carries, 0 for UiEvent<>.
std::vector<BoundCall> boundCallsFromJson(const Json& j, const RefResolver& resolver,
                                          size_t valueCount) {
    std::vector<BoundCall> calls;
    if (j.is_null())
        return calls;
    if (!j.is_array())
        fail(j, "an array of calls");
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& entry = j[i];
        // Puts the record's index in front of the reason, as in "[2]: unknown key 'arg'".
        auto bad = [i](const std::string& why) {
            return FieldError(fmt::format("[{}]: {}", i, why));
        };
        if (!entry.is_object())
            throw bad("expected a call record {target, component, operation, args}");
        // Unknown keys are refused because args and passValue are optional: a misspelt one would
        // otherwise be ignored and its default used.
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "operation" &&
                it.key() != "args" && it.key() != "passValue")
                throw bad(fmt::format("unknown key '{}'", it.key()));
        for (const char* key : {"target", "component", "operation"})
            if (!entry.contains(key) || !entry[key].is_string())
                throw bad(fmt::format("'{}' must be a string", key));
        BoundCall call;
        call.component = entry["component"].get<std::string>();
        call.operation = entry["operation"].get<std::string>();
        if (entry.contains("args")) {
            if (!entry["args"].is_array())
                throw bad("'args' must be an array");
            call.args = entry["args"];
        }
        if (entry.contains("passValue")) {
            if (!entry["passValue"].is_boolean())
                throw bad("'passValue' must be true or false");
            call.passValue = entry["passValue"].get<bool>();
            if (call.passValue && valueCount == 0)
                throw bad("this event has no value to pass");
        }
        std::string targetText = entry["target"].get<std::string>();
        GameObject* target = nullptr;
        // The resolver's error does not know which record it came from, so it is rethrown with the
        // index.
        try {
            target = resolver.resolve(targetText);
        } catch (const FieldError& e) {
            throw bad(e.what());
        }
        if (!target)
            throw bad(fmt::format("no object '{}'", targetText));
        Component* c = target->getComponent(call.component);
        if (!c)
            throw bad(fmt::format("'{}' has no component '{}'", targetText, call.component));
        const OperationInfo* op = findOperation(*c, call.operation);
        if (!op)
            throw bad(fmt::format("'{}' has no operation '{}'", call.component, call.operation));
        // passValue counts as one argument whatever args holds, matching what invoke will pass.
        // Only the count is compared here, not the types of the arguments.
        size_t given = call.passValue ? 1 : call.args.size();
        if (op->arity != given)
            throw bad(fmt::format("{}.{} takes {} argument(s), the call gives {}", call.component,
                                  call.operation, op->arity, given));
        call.target = target;
        calls.push_back(std::move(call));
    }
    return calls;
}

void copyBoundCalls(const std::vector<BoundCall>& src, std::vector<BoundCall>& dst,
                    const CloneMap& map) {
    // The whole list is copied first, so names, arguments and flags carry over and both lists have
    // the same length. Then each live target is replaced by what the map gives for it; a target
    // that is gone stays as copied.
    dst = src;
    for (size_t i = 0; i < src.size(); ++i)
        if (GameObject* t = src[i].target.get())
            dst[i].target = static_cast<GameObject*>(map.map(t));
}

}  // namespace detail

}  // namespace kw
