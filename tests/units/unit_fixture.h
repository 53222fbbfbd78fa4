// Units on the game's own lane: the match scene with its King, waypoints and navigation, and
// helpers that place test units where a case needs them.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/physics/collider.h"
#include "platform/ui/world_text.h"
#include "tests/match/match_fixture.h"
#include "units/base_behaviour.h"

namespace kw::test {

// An empty stretch of the lane, away from the build grid, the portal and the King.
inline constexpr glm::vec3 kOpenLane{110.0f, 0.0f, 300.0f};

class UnitTest : public MatchTest {
protected:
    // A copy of a test template at `at`, before its start has run: fields set now replace the
    // template's values as a scene's would. Minions go under "MinionsAlive" as the spawner
    // puts them.
    BaseBehaviour& make(const std::string& templateName, glm::vec3 at) {
        GameObject* original = engine().findTemplate(templateName);
        EXPECT_NE(original, nullptr) << templateName;
        GameObject* parent = original->compareTag("Minion") ? &object("/MinionsAlive") : nullptr;
        GameObject& copy = engine().instantiate(*original, at, glm::quat(1, 0, 0, 0), parent);
        return *copy.getComponent<BaseBehaviour>();
    }
    // Same, started.
    BaseBehaviour& place(const std::string& templateName, glm::vec3 at) {
        BaseBehaviour& unit = make(templateName, at);
        engine().step();
        return unit;
    }
    // A unit that stays where it is placed: no walking agent.
    BaseBehaviour& planted(const std::string& templateName, glm::vec3 at) {
        BaseBehaviour& unit = place(templateName, at);
        unit.ownAgent->setEnabled(false);
        return unit;
    }
    BaseBehaviour& king() { return *object("/King").getComponent<BaseBehaviour>(); }

    // The floating texts made so far (under "RandomStuff" once started), newest last.
    std::vector<WorldText*> floatingTexts() {
        std::vector<WorldText*> out;
        object("/RandomStuff").getComponentsInChildren<WorldText>(out, true);
        return out;
    }
    // Kills a unit outright with a Chaos hit from `attacker`.
    static void kill(BaseBehaviour& unit, GameObject* attacker) {
        unit.OnDamage(DamageType::Chaos, 1e7f, attacker);
    }
};

}  // namespace kw::test
