// Pieces the summoning spells share: where the portal is, and how a summoned unit is placed.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/engine.h"

namespace kw::spell {

inline const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// The position of the minions' portal, where summons look; the origin if the scene has none.
inline glm::vec3 portalPosition(const Engine& engine) {
    const GameObject* portal = engine.find("portal 1");
    return portal ? portal->transform().position() : glm::vec3(0.0f);
}

// Places a summoned unit as the summoners do: at `at` with no rotation but facing the
// portal, under the caster's parent, with the template's own name and the caster's side. A
// copy tagged otherwise would fight its summoner, and a "Minion" copy would lower the count of
// minions left at its death without ever having been counted.
inline GameObject& summonUnit(Engine& engine, const GameObject& original, glm::vec3 at,
                              glm::vec3 portal, const GameObject& caster) {
    GameObject& copy = engine.instantiate(original, at, kNoRotation, caster.parent());
    glm::vec3 towards = portal;
    towards.y = at.y;
    if (glm::vec3 d = towards - at; d.x * d.x + d.z * d.z > 1e-10f)
        copy.transform().lookAt(towards);
    copy.setName(original.name());
    if (copy.tag() != caster.tag())
        copy.setTag(caster.tag());
    copy.setActive(true);
    return copy;
}

}  // namespace kw::spell
