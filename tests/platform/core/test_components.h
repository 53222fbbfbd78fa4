// Small components that record what the engine did to them, shared by the core tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/engine.h"

namespace kw::test {

// Appends "<object>.<event>" to a journal the test reads.
class Probe : public Component {
public:
    // Shared by all Probes and owned by the test. While it is null, events are dropped, so tests
    // that ignore them need no setup.
    static inline std::vector<std::string>* journal = nullptr;
    int value = 0;
    std::string label;
    Ref<GameObject> target;
    Ref<Probe> peer;
    std::vector<int> numbers;

    // These strings are the keys that content files and lookups by name use; renaming one breaks
    // them even if the member keeps its name.
    static void describe(TypeBuilder<Probe>& t) {
        t.field("value", &Probe::value)
            .field("label", &Probe::label)
            .field("target", &Probe::target)
            .field("peer", &Probe::peer)
            .field("numbers", &Probe::numbers)
            .operation("Bump", &Probe::Bump)
            .operation("Add", &Probe::Add);
    }
    void Bump() { ++value; }
    // Stores the sum in value and returns it, so a caller can check both effects.
    int Add(int a, int b) { return value = a + b; }

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        // Only the first update is noted, so a journal has the same content however many frames a
        // test steps.
        if (!updatedOnce_)
            note("update");
        updatedOnce_ = true;
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* what) {
        if (journal)
            journal->push_back(gameObject().name() + "." + what);
    }
    bool updatedOnce_ = false;
};

// Call this before loading content that mentions "Probe"; calling it again on the same registry
// keeps the existing entry.
inline void registerTestComponents(TypeRegistry& r) {
    r.add<Probe>("Probe");
}

}  // namespace kw::test
