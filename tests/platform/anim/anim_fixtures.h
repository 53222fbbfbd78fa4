// A small panel component with animatable fields, log capture and an engine for the
// animation tests.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/anim_components.h"
#include "platform/anim/animatable_property.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw::test {

// Stands in for a user-interface rectangle: corner offsets and a group alpha.
class TestPanel : public Component {
public:
    glm::vec2 offsetMin{0, 0};
    float alpha = 1;
    std::string label;

    static void describe(TypeBuilder<TestPanel>& t) {
        t.field("offsetMin", &TestPanel::offsetMin)
            .field("alpha", &TestPanel::alpha)
            .field("label", &TestPanel::label);
    }
};

inline void registerAnimTestTypes(TypeRegistry& types) {
    registerAnimComponents(types);
    types.add<TestPanel>("TestPanel");
    // The offsets go through direct member access, the alpha through the field table, so the
    // tests run both paths.
    animatableProperties().add(types, "TestPanel", "offsetMin", &TestPanel::offsetMin);
    animatableProperties().add(types, "TestPanel", "alpha");
}

// Collects warning and error lines while it lives.
class LogCapture {
public:
    LogCapture()
        : sink_([this](log::Level level, std::string_view line) {
              if (level != log::Level::Info)
                  lines.emplace_back(line);
          }) {}
    int count(std::string_view fragment) const {
        int n = 0;
        for (const std::string& l : lines)
            if (l.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<std::string> lines;

private:
    log::ScopedSink sink_;
};

struct NoRefs final : RefResolver {
    GameObject* resolve(std::string_view) const override { return nullptr; }
};

// Gives `object` an Animator running `controller` (a document or a file name), set before the
// component wakes, as content loading does.
inline Animator& addAnimator(GameObject& object, const Json& controller) {
    auto made = std::make_unique<Animator>();
    made->controller = FieldTraits<AnimControllerRef>::fromJson(controller, NoRefs{});
    return static_cast<Animator&>(object.addComponent(std::move(made)));
}

}  // namespace kw::test
