// The crowd side of the navigation world: agents joining and leaving, planned paths handed
// to the crowd piecewise, arrival, and positions written back to the objects.
#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/nav/nav_world_impl.h"

namespace kw {

using namespace navdetail;

// Runs agents through a Detour crowd. An attached agent waits with pendingAdd set until
// joinAndReplace gives it a slot; plan searches a polygon route and hands the crowd its first
// chunk, topUp extends that corridor as the agent advances, and writeBack copies positions to the
// transforms and detects arrival. Between crowd steps, coast can move objects on by their last
// velocity. The shared state is NavAgent::State, where written is the last position put on the
// transform, so that a larger difference counts as a teleport. The pathEnd is kept in mesh space,
// requested and destination in world space.
bool NavWorld::Impl::reaches(const NavAgent& a, glm::vec3 end, glm::vec3 target) const {
    // The larger radius counts, plus half a cell: radius 0.5, build radius 0.4 and cells of 0.2
    // give 0.5 + 0.1 = 0.6 units of horizontal slack.
    float tolerance = std::max(a.radius, settings.agentRadius) + settings.cellSize * 0.5f;
    return distanceXZ(end, target) <= tolerance &&
           std::abs(toWorld(end).y - target.y) <= std::max(a.height, settings.agentHeight);
}

dtCrowdAgentParams NavWorld::Impl::paramsFor(const NavAgent& a, bool moving) const {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.radius, 0.0f, settings.maxAgentRadius);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // The floors here and on the next line keep a tiny or zero radius from shrinking the ranges to
    // nothing. A radius of 0.5 gives an optimization range of 15 units.
    p.collisionQueryRange = std::max(p.radius, 0.25f) * settings.collisionRangeScale;
    p.pathOptimizationRange = std::max(p.radius, 0.5f) * 30.0f;
    p.separationWeight = 0;
    // Standing agents only need to be seen by the others; steering them is wasted work.
    p.updateFlags = 0;
    if (moving) {
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
        if (a.avoidance != AvoidanceQuality::None)
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    // Low to High map to crowd presets 0 to 3. None would give -1 and is clamped to 0, which has
    // no effect because its avoidance flag is left off.
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::max(0, static_cast<int>(a.avoidance) - 1));
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

void NavWorld::Impl::applyParams(NavAgent& a) {
    NavAgent::State& s = a.state_;
    bool moving = s.hasTarget && !s.arrived;
    dtCrowdAgentParams p = paramsFor(a, moving);
    // Compares the clamped values actually handed over, not the raw fields, so the crowd is only
    // called on a real change. Starting or finishing a walk shows up here through updateFlags.
    if (s.appliedSpeed == p.maxSpeed && s.appliedRadius == p.radius &&
        s.appliedHeight == p.height && s.appliedAccel == p.maxAcceleration &&
        s.appliedAvoidance == a.avoidance && s.appliedFlags == p.updateFlags)
        return;
    crowd->updateAgentParameters(s.crowdIndex, &p);
    s.appliedSpeed = p.maxSpeed;
    s.appliedRadius = p.radius;
    s.appliedHeight = p.height;
    s.appliedAccel = p.maxAcceleration;
    s.appliedAvoidance = a.avoidance;
    s.appliedFlags = p.updateFlags;
}

// Into the crowd at the object's position; false if the crowd is full.
bool NavWorld::Impl::join(NavAgent& a) {
    NavAgent::State& s = a.state_;
    glm::vec3 pos = a.transform().position();
    dtCrowdAgentParams p = paramsFor(a, false);
    int idx = crowd->addAgent(ptr(toMesh(pos)), &p);
    if (idx < 0) {
        // An agent that came with pendingAdd keeps it on this path, so joinAndReplace tries it
        // again later; warnedFull stops those retries from repeating the message.
        if (!warnedFull)
            log::error("navigation crowd is full ({} agents); {} and later ones wait",
                       settings.maxAgents, a.gameObject().path());
        warnedFull = true;
        return false;
    }
    s.crowdIndex = idx;
    s.pendingAdd = false;
    // Makes the object's current position the baseline, so the next teleport check sees no
    // movement.
    s.written = pos;
    s.appliedSpeed = p.maxSpeed;
    s.appliedRadius = p.radius;
    s.appliedHeight = p.height;
    s.appliedAccel = p.maxAcceleration;
    s.appliedAvoidance = a.avoidance;
    s.appliedFlags = p.updateFlags;
    return true;
}

// Gives up only the crowd slot. Target and route stay in the state, and callers that want them
// gone must clear them.
void NavWorld::Impl::leave(NavAgent& a) {
    if (a.state_.crowdIndex >= 0 && crowd)
        crowd->removeAgent(a.state_.crowdIndex);
    a.state_.crowdIndex = -1;
}

// Leaves requested and destination as they were; with hasTarget false, plan does not treat the old
// request as a repeat.
void NavWorld::Impl::clearPath(NavAgent& a) {
    NavAgent::State& s = a.state_;
    s.route.clear();
    s.hasTarget = false;
    s.hasPath = false;
    s.arrived = false;
    if (s.crowdIndex >= 0)
        crowd->resetMoveTarget(s.crowdIndex);
}

// The return value says that some path was laid, even a partial one; whether it really gets to the
// target is kept separately in hasPath.
bool NavWorld::Impl::plan(NavAgent& a, glm::vec3 target) {
    NavAgent::State& s = a.state_;
    if (!ready()) {
        s.hasPath = false;
        return false;
    }
    dtCrowdAgent* ag = s.crowdIndex >= 0 ? crowd->getEditableAgent(s.crowdIndex) : nullptr;
    // The crowd cannot steer an agent that is off the mesh, so any older path is dropped as well.
    if (ag && ag->state != DT_CROWDAGENT_STATE_WALKING) {
        clearPath(a);
        return false;
    }
    // Same destination, unchanged mesh, or a whole path whose polygons all still exist:
    // the answer stands (the movement loops of units set the same point again and again).
    if (ag && s.hasTarget && glm::dot(target - s.requested, target - s.requested) < 1e-8f) {
        s.hasPath = reaches(a, s.pathEnd, target);  // the radius may have changed
        if (s.arrived)
            return true;
        bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID ||
                         ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        if (following && s.planVersion == version)
            return true;
        if (following && s.hasPath && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            ag->corridor.isValid(ag->corridor.getPathCount(), query, &filter) && routeValid(s)) {
            // Recording the new version lets the next identical request pass the cheap version
            // test instead of checking every polygon again.
            s.planVersion = version;
            return true;
        }
    }

    glm::vec3 startPos;
    dtPolyRef startRef = 0;
    // The crowd already tracks the polygon under the agent, so no search is needed while that
    // polygon exists.
    if (ag && query->isValidPolyRef(ag->corridor.getFirstPoly(), &filter)) {
        startRef = ag->corridor.getFirstPoly();
        startPos = vec(ag->npos);
    } else if (ag) {
        // The polygon is gone, for instance after a tile was rebuilt. The agent is placed on the
        // nearest one, and its corridor must restart there before a new path can be attached.
        startRef = nearest(toWorld(vec(ag->npos)), placementExtents(), startPos);
        if (startRef)
            ag->corridor.reset(startRef, ptr(startPos));
    } else {
        // An agent still waiting for a slot is planned from its object's position, so the caller
        // gets an answer at once; joinAndReplace plans again after the join.
        startRef = nearest(a.transform().position(), placementExtents(), startPos);
    }
    glm::vec3 endPos;
    dtPolyRef endRef = startRef ? nearest(target, extents(), endPos) : 0;
    int n = 0;
    dtStatus status = DT_FAILURE;
    if (endRef)
        status = query->findPath(startRef, endRef, ptr(startPos), ptr(endPos), &filter, path.data(),
                                 &n, kMaxPath);
    // All failures end here: no start polygon, no polygon near the target, or a failed or empty
    // search. The request is stored after clearPath, but hasTarget stays false, so asking again
    // runs a new search.
    if (!endRef || dtStatusFailed(status) || n == 0) {
        clearPath(a);
        s.requested = target;
        return false;
    }
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT);
    glm::vec3 pathEnd = endPos;
    // A partial result ends at the polygon closest to the target, so the end point is pulled onto
    // that polygon.
    if (partial) {
        float at[3];
        query->closestPointOnPoly(path[static_cast<size_t>(n - 1)], ptr(endPos), at, nullptr);
        pathEnd = vec(at);
    }
    s.requested = target;
    s.destination = toWorld(endPos);
    s.pathEnd = pathEnd;
    // A partial path is walked to its end and no further, so that the crowd does not keep
    // searching again for a place it cannot reach.
    s.targetPoly = partial ? path[static_cast<size_t>(n - 1)] : endRef;
    s.hasTarget = true;
    s.arrived = false;
    s.planVersion = version;
    s.hasPath = reaches(a, pathEnd, target);
    // The whole route is kept, including the chunk given to the crowd below, because topUp finds
    // its place by looking up the corridor's last polygon in it.
    s.route.assign(path.begin(), path.begin() + n);
    s.routeCursor = 0;
    if (ag) {
        // This call marks the target as requested, which would start the crowd's own search. The
        // corridor and the VALID state are therefore set after it, so the crowd follows the path
        // found here.
        crowd->requestMoveTarget(s.crowdIndex, static_cast<dtPolyRef>(s.targetPoly),
                                 ptr(partial ? pathEnd : endPos));
        // The target is the final point even when the corridor holds just the first kChunk
        // polygons; topUp supplies the rest.
        ag->corridor.setCorridor(ptr(partial ? pathEnd : endPos), path.data(), std::min(n, kChunk));
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->partial = false;
    }
    return true;
}

bool NavWorld::Impl::routeValid(const NavAgent::State& s) const {
    // Polygons before the cursor are already behind the corridor, so losing them does not spoil
    // the path.
    for (size_t i = s.routeCursor; i < s.route.size(); ++i)
        if (!query->isValidPolyRef(static_cast<dtPolyRef>(s.route[i]), &filter))
            return false;
    return true;
}

// Extends a corridor that stops short of the target. It relies on the corridor's last polygon
// being found in the route at or after routeCursor.
void NavWorld::Impl::topUp(NavAgent::State& s, dtCrowdAgent& ag) {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || s.route.empty())
        return;
    const uint64_t last = ag.corridor.getLastPoly();
    if (last == s.targetPoly)
        return;
    size_t j = s.routeCursor;
    while (j < s.route.size() && s.route[j] != last)
        ++j;
    // True both when the last polygon was not found (j equals the size) and when it is the route's
    // final entry, since neither leaves anything to append.
    if (j + 1 >= s.route.size()) {
        // The crowd planned a corridor of its own, or the route (as long as a corridor
        // can be) ends short of the target: the crowd finds the rest.
        s.route.clear();
        return;
    }
    s.routeCursor = j;
    // The crowd searches again once a second for a corridor that ends short of its
    // target; this one ends short on purpose.
    ag.targetReplanTime = 0;
    const int count = ag.corridor.getPathCount();
    if (count >= kRefillBelow)
        return;
    // The new corridor is built in the shared scratch buffer: the polygons still ahead, then route
    // entries after j, since j is already the last one held. With 5 left and a chunk of 32, say,
    // it grows to at most 37. The buffer must have room for kRefillBelow - 1 + kChunk entries.
    const dtPolyRef* have = ag.corridor.getPath();
    std::copy(have, have + count, path.begin());
    int n = count;
    for (size_t k = j + 1; k < s.route.size() && n < count + kChunk; ++k)
        path[static_cast<size_t>(n++)] = static_cast<dtPolyRef>(s.route[k]);
    ag.corridor.setCorridor(ag.corridor.getTarget(), path.data(), n);
}

void NavWorld::Impl::joinAndReplace() {
    for (NavAgent* a : agents) {
        NavAgent::State& s = a->state_;
        if (s.pendingAdd) {
            // A full crowd skips this agent only; it stays pending.
            if (!join(*a))
                continue;
            if (s.hasTarget) {
                // Cleared so that plan searches afresh from the joined position rather than taking
                // the stored request for a repeat.
                s.hasTarget = false;
                plan(*a, s.requested);
            }
            continue;
        }
        if (s.crowdIndex < 0)
            continue;
        glm::vec3 pos = a->transform().position();
        // The crowd's own moves are recorded in written, so a large gap means something else moved
        // the object.
        glm::vec3 d = pos - s.written;
        if (glm::dot(d, d) <= kTeleportDistanceSq)
            continue;
        // Placed by game code: start again from there.
        bool had = s.hasTarget;
        glm::vec3 target = s.requested;
        // Leaving and joining again puts the agent into the crowd at the new position. As
        // hasTarget stays set on arrival, an agent moved away after arriving walks back to its
        // destination.
        leave(*a);
        s.hasTarget = false;
        if (join(*a) && had)
            plan(*a, target);
    }
}

void NavWorld::Impl::writeBack(float dt) {
    for (NavAgent* a : agents) {
        NavAgent::State& s = a->state_;
        if (s.crowdIndex < 0)
            continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(s.crowdIndex);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING)
            continue;
        if (s.hasTarget && !s.arrived) {
            glm::vec3 pos = vec(ag->npos);
            float left = distanceXZ(pos, s.pathEnd);
            // Passing the end during this step counts too: the crowd brakes late and
            // would otherwise walk past and turn back.
            glm::vec3 from = toMesh(s.written);
            float along = 0;
            // Measures from the path's end to the segment walked since the last write. At 3.5
            // units per second and a step of 0.1, an agent covers 0.35 units and could jump over a
            // small arrival circle.
            float passSq = dtDistancePtSegSqr2D(ptr(s.pathEnd), ptr(from), ag->npos, along);
            if (left <= std::max(a->stoppingDistance, kArriveDistance) ||
                passSq <= kArriveDistance * kArriveDistance) {
                s.arrived = true;
                crowd->resetMoveTarget(s.crowdIndex);
                // With a small stopping distance the agent is set exactly on the path's end, and
                // its corridor must move to the matching polygon. With a larger one it stays where
                // it stopped.
                if (a->stoppingDistance <= kArriveDistance) {
                    dtVcopy(ag->npos, ptr(s.pathEnd));
                    ag->corridor.reset(static_cast<dtPolyRef>(s.targetPoly), ptr(s.pathEnd));
                }
                // Clears the actual and the planned velocities, so the agent does not drift on and
                // velocity() reports zero.
                dtVset(ag->vel, 0, 0, 0);
                dtVset(ag->nvel, 0, 0, 0);
                dtVset(ag->dvel, 0, 0, 0);
            }
        }
        glm::vec3 pos = toWorld(vec(ag->npos));
        Transform& t = a->transform();
        if (pos != s.written) {
            t.setPosition(pos);
            // Read back from the transform, because the teleport check compares against what the
            // transform returns, which rounding may make differ from pos.
            s.written = t.position();
        }
        face(*a, vec(ag->vel), dt);
    }
}

void NavWorld::Impl::face(NavAgent& a, glm::vec3 v, float dt) {
    // Below this speed the direction is too unsteady to turn toward.
    if (a.angularSpeed <= 0 || std::hypot(v.x, v.z) <= 0.05f)
        return;
    Transform& t = a.transform();
    float want = std::atan2(v.x, v.z);
    float have = yawOf(t.rotation());
    // Wraps to the shorter way round: wanting 170 degrees while at -170 gives 340, which becomes
    // -20.
    float diff = std::remainder(want - have, 2.0f * glm::pi<float>());
    float step = glm::radians(a.angularSpeed) * dt;
    // The turn is capped per step, 2.4 degrees at 120 degrees per second and a dt of 0.02. The
    // rotation is rebuilt from yaw alone, so pitch and roll are lost.
    t.setRotation(glm::angleAxis(have + std::clamp(diff, -step, step), glm::vec3(0, 1, 0)));
}

void NavWorld::Impl::coast(float dt) {
    for (NavAgent* a : agents) {
        NavAgent::State& s = a->state_;
        if (s.crowdIndex < 0 || !s.hasTarget || s.arrived)
            continue;
        const dtCrowdAgent* ag = crowd->getAgent(s.crowdIndex);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING)
            continue;
        glm::vec3 v(ag->vel[0], 0, ag->vel[2]);
        Transform& t = a->transform();
        // Extrapolates from the last written position and leaves the crowd's own position alone;
        // the next writeBack replaces the guess. Updating written keeps this from looking like a
        // teleport.
        t.setPosition(s.written + v * dt);
        s.written = t.position();
        face(*a, v, dt);
    }
}

void NavWorld::attach(NavAgent& agent) {
    NavAgent::State& s = agent.state_;
    // Starts from a blank state, so no target survives from an earlier enabling. The crowd slot
    // comes later, in joinAndReplace.
    s = NavAgent::State{};
    s.world = this;
    s.pendingAdd = true;
    impl_->agents.push_back(&agent);
}

void NavWorld::detach(NavAgent& agent) {
    // Must come before the state is reset, since it needs crowdIndex to free the slot.
    impl_->leave(agent);
    auto& list = impl_->agents;
    list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
    agent.state_ = NavAgent::State{};
}

bool NavWorld::plan(NavAgent& agent, glm::vec3 target) {
    return impl_->plan(agent, target);
}

void NavWorld::resetPath(NavAgent& agent) {
    impl_->clearPath(agent);
}

float NavWorld::remainingDistance(const NavAgent& agent) const {
    const NavAgent::State& s = agent.state_;
    if (!s.hasTarget || s.arrived)
        return 0;
    // Not in the crowd yet, so there are no corners to follow and the straight distance stands in.
    if (s.crowdIndex < 0)
        return distanceXZ(agent.transform().position(), s.pathEnd);
    const dtCrowdAgent* ag = impl_->crowd->getAgent(s.crowdIndex);
    glm::vec3 at = vec(ag->npos);
    float sum = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        glm::vec3 c = vec(&ag->cornerVerts[static_cast<size_t>(i) * 3]);
        sum += distanceXZ(at, c);
        at = c;
    }
    // The crowd knows only the next few corners. If the last is not the path's end, the rest is
    // added as a straight line: legs of 3 and 4 with the end 10 further give 17.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += distanceXZ(at, s.pathEnd);
    return sum;
}

glm::vec3 NavWorld::velocity(const NavAgent& agent) const {
    if (agent.state_.crowdIndex < 0)
        return glm::vec3(0.0f);
    return vec(impl_->crowd->getAgent(agent.state_.crowdIndex)->vel);
}

bool NavWorld::onMesh(const NavAgent& agent) const {
    if (!ready())
        return false;
    // A crowd member is judged by its crowd state; one still waiting is judged by searching for
    // mesh near its object.
    if (agent.state_.crowdIndex >= 0)
        return impl_->crowd->getAgent(agent.state_.crowdIndex)->state ==
               DT_CROWDAGENT_STATE_WALKING;
    glm::vec3 out;
    return impl_->nearest(agent.transform().position(), impl_->placementExtents(), out) != 0;
}

}  // namespace kw
