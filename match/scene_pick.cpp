// Picks the scene object under a screen point for taps and drags.
#include "match/scene_pick.h"

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace kw {

GameObject* pickSceneObject(Engine& engine, glm::vec2 screenPoint, std::vector<RaycastHit>& hits) {
    PhysicsWorld* world = engine.system<PhysicsWorld>();
    Camera* camera = Camera::main(engine);
    if (!world || !camera)
        return nullptr;
    const Ray ray = camera->screenPointToRay(screenPoint);
    world->raycastAll(ray, camera->farClipPlane, hits);
    const RaycastHit* nearest = nullptr;
    for (const RaycastHit& hit : hits) {
        const Collider& c = *hit.collider;
        if (c.isTrigger && c.layer != kPickLayer)
            continue;
        // Results come in creation order, so the first of equal distances wins.
        if (!nearest || hit.distance < nearest->distance)
            nearest = &hit;
    }
    return nearest ? &nearest->collider->gameObject() : nullptr;
}

}  // namespace kw
