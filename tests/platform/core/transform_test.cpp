// Transforms: world and local values through a hierarchy, and re-parenting.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/engine.h"

namespace kw {
namespace {

// Places GameObjects in a small Engine scene and checks their transforms, axis by axis within 1e-4
// because rotation leaves small rounding errors. Each test builds its own Engine, writes a local
// or world value and reads the other side back: world after a local write, local after a change of
// parent, forward after lookAt(). The engine is not stepped here, so a getter has to be right
// straight after a setter.
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST(TransformTest, WorldValuesFollowTheParentChain) {
    Engine e;
    GameObject& root = e.createObject("Root");
    GameObject& child = e.createObject("Child", &root);
    root.transform().setLocalPosition({10, 0, 0});
    root.transform().setLocalEulerAngles({0, 90, 0});
    root.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // +z turned 90 degrees about y points along +x, scaled by 2.
    EXPECT_TRUE(near(child.transform().position(), {12, 0, 0}));

    child.transform().setPosition({0, 5, 0});
    EXPECT_TRUE(near(child.transform().position(), {0, 5, 0}));
    // The child was placed at world x = 0 under a root at x = 10, so moving the root to 0 must
    // carry it to -10.
    root.transform().setLocalPosition({0, 0, 0});
    EXPECT_TRUE(near(child.transform().position(), {-10, 5, 0})) << "cached world is refreshed";
}

TEST(TransformTest, ReparentingKeepsTheWorldPlaceAndChildOrder) {
    Engine e;
    GameObject& a = e.createObject("A");
    GameObject& b = e.createObject("B");
    a.transform().setLocalPosition({5, 0, 0});
    GameObject& c = e.createObject("C");
    c.transform().setLocalPosition({1, 1, 1});
    c.transform().setParent(&a.transform());
    EXPECT_TRUE(near(c.transform().position(), {1, 1, 1}));
    EXPECT_TRUE(near(c.transform().localPosition(), {-4, 1, 1}));
    GameObject& d = e.createObject("D", &a);
    EXPECT_EQ(a.child(0), &c);
    EXPECT_EQ(a.child(1), &d);
    EXPECT_EQ(d.transform().siblingIndex(), 1);
    // With false the local values stay as they are and the world place may jump instead.
    c.transform().setParent(&b.transform(), false);
    EXPECT_TRUE(near(c.transform().localPosition(), {-4, 1, 1}));
    EXPECT_EQ(a.child(0), &d);
    EXPECT_EQ(c.path(), "/B/C");
    // D is a child of A, so this would close a loop; the call has to leave A without a parent.
    a.transform().setParent(&d.transform());
    EXPECT_EQ(a.parent(), nullptr) << "a parent cannot become its own child's child";
}

TEST(TransformTest, LookAtTurnsForwardToTheTarget) {
    Engine e;
    GameObject& o = e.createObject("O");
    o.transform().setPosition({1, 0, 1});
    o.transform().lookAt({1, 0, 11});
    EXPECT_TRUE(near(o.transform().forward(), {0, 0, 1}));
    o.transform().lookAt({-9, 0, 1});
    EXPECT_TRUE(near(o.transform().forward(), {-1, 0, 0}));
}

}  // namespace
}  // namespace kw
