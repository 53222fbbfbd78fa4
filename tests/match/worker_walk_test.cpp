// Workers walk to their mine spots on the navigation mesh, leave the crowd once there, and a
// spot the mesh cannot reach still gets its worker.
#include "match_fixture.h"

#include <cmath>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"

namespace kw::test {
namespace {

class WorkerWalkTest : public MatchTest {
protected:
    NavWorld& nav() { return *engine().system<NavWorld>(); }
    // Runs frames until the first worker brings its first ore; the frames it took.
    int untilFirstTick(int limit) {
        const int ore = bank().wood;
        int frames = 0;
        while (bank().wood == ore && frames < limit) {
            engine().step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(WorkerWalkTest, AWorkerWalksInTheCrowdAndLeavesItOnItsSpot) {
    const int before = nav().agentsInCrowd();
    startMatch();
    WorkerBehaviour& worker = *workers().at(0);
    NavAgent* agent = worker.agent.get();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent, worker.gameObject().getComponent<NavAgent>());
    EXPECT_TRUE(agent->hasPath()) << "the path is planned when the worker starts";
    GameObject& spot = *worker.mineral;
    EXPECT_LT(glm::distance(agent->destination(), spot.transform().position()), 0.25f);
    engine().step();
    EXPECT_EQ(nav().agentsInCrowd(), before + 1) << "a walking worker is in the crowd";

    const int frames = untilFirstTick(600);
    ASSERT_LT(frames, 600) << "the worker never arrived";
    EXPECT_EQ(worker.transform().position(), spot.transform().position());
    EXPECT_EQ(worker.transform().parent(), &spot.transform());
    EXPECT_FALSE(agent->enabled()) << "a working worker leaves the crowd";
    engine().step();
    EXPECT_EQ(nav().agentsInCrowd(), before);
    EXPECT_TRUE(worker.animation->getBool("fightning"));
}

TEST_F(WorkerWalkTest, AWorkerWalksAroundWhatBlocksTheStraightLine) {
    // A wall across the straight line from the spawn point to the first spot, open at its ends.
    GameObject& spawner = object("/WorkerSpawner");
    GameObject& wall = engine().createObject("Wall", &spawner);
    wall.transform().setLocalPosition({-6, 0, 7});
    NavSurface& block = wall.addComponent<NavSurface>();
    block.size = {14, 3, 1};
    block.walkable = false;
    ASSERT_TRUE(nav().rebuild()) << nav().buildInfo().error;
    const glm::vec3 from = spawner.transform().position();
    const glm::vec3 to = object("/WorkerSpawner/MineSpot1").transform().position();
    const glm::vec3 line = glm::normalize(to - from);

    startMatch();
    WorkerBehaviour& worker = *workers().at(0);
    float widest = 0;
    const int ore = bank().wood;
    for (int frame = 0; frame < 900 && bank().wood == ore; ++frame) {
        engine().step();
        const glm::vec3 off = worker.transform().position() - from;
        widest = std::max(widest, std::abs(off.x * line.z - off.z * line.x));
    }
    EXPECT_GT(bank().wood, ore) << "the worker never got round the wall";
    EXPECT_EQ(worker.transform().position(), to);
    // The wall reaches 7 units to the side of the line at its crossing.
    EXPECT_GT(widest, 3.0f) << "it walked through the wall";
}

TEST_F(WorkerWalkTest, ASpotTheMeshCannotReachStillGetsItsWorker) {
    GameObject& spot = object("/WorkerSpawner/MineSpot1");
    spot.transform().setLocalPosition({-300, 0, 14});  // far off every surface
    startMatch();
    WorkerBehaviour& worker = *workers().at(0);
    EXPECT_EQ(worker.mineral.get(), &spot);
    EXPECT_EQ(worker.transform().position(), spot.transform().position());
    EXPECT_FALSE(worker.agent->enabled());
    EXPECT_EQ(bank().wood, 80 + bank().WoodIncome()) << "it mines where it was put, at once";
    engine().advance(10.1);
    EXPECT_EQ(bank().wood, 80 + 2 * bank().WoodIncome());
}

}  // namespace
}  // namespace kw::test
