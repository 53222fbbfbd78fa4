// The panic key: while P is held the object runs to its home and is removed on arrival.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"
#include "platform/core/routine.h"

namespace kw {

class NavAgent;

// Not an ability: it casts nothing and waits for no target. At start the object becomes a
// child of `home`; every frame in which the key P is held it sets its animator's "run" flag
// and sends its agent to home, and `Walking` removes the object once it stands on the agent's
// destination while that destination is still home (a unit whose own walk took over after the
// key was let go is not removed wherever it next stops). While the key is held the unit's own
// walking routine is stopped, or a minion would be sent back to its waypoint several times a
// second; letting go starts it again. A unit removed this way leaves the match
// as cleanly as a unit that was never there: a minion no longer counts toward the wave (it pays no
// bounty and the last one ends the wave), and the info panel lets go of it.
//
// Without a home, or with a home that is the object itself or one of its children, the
// component does nothing (the content is reported once). A unit that has died stays where it
// fell: the key no longer moves it and a run already under way ends.
class Panic : public Component {
public:
    Ref<NavAgent> agent;
    Ref<GameObject> home;

    static void describe(TypeBuilder<Panic>& t);

    void start() override;
    void update() override;
    void onDestroy() override;
    Routine Walking();

private:
    bool homeUsable();
    bool alive() const;
    void leaveTheMatch();
    void resumeOwnWalk();

    RoutineHandle walking_;  // one run at a time, however many frames the key is held
    glm::vec3 runTo_{0.0f};  // home as placed on the mesh when the key last sent the agent
    bool running_ = false;
    bool holdsWalk_ = false;  // the unit's own walking routine is stopped for the run
    bool warned_ = false;
};

}  // namespace kw
