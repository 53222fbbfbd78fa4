// The mouse-driven tile grid: its layout from the portal, and a tile's hover and tower.
#include "match/grid_spawner.h"
#include "match/tile_select.h"
#include "match_fixture.h"
#include "platform/ui/image.h"

namespace kw::test {
namespace {

using TileGridTest = MatchTest;

TEST_F(TileGridTest, TheGridLaysOutItsTilesFromThePortalWithTheGap) {
    // The grid starts at an offset of (10, 1, 10) from this position: (100, 0, 50) becomes (110,
    // 1, 60). The portal must therefore exist before the frame that lays out the tiles.
    engine().createObject("Portal").transform().setPosition({100, 0, 50});
    GameObject& tile = engine().createObject("Tile Template");
    tile.setActive(false);
    GameObject& spawner = engine().createObject("Tiles");
    auto& grid = spawner.addComponent<gridSpawner>();
    grid.tile = tile;
    grid.gridWidth = 3;
    grid.gridHeight = 2;
    grid.tileGap = 0.5f;
    engine().step();
    // Both sizes already include the gap of 0.5, so they are the full step from one tile to the
    // next.
    EXPECT_FLOAT_EQ(grid.tileWidth, 12.5f);
    EXPECT_FLOAT_EQ(grid.tileHeight, 6.5f);
    EXPECT_EQ(grid.startPos, glm::vec3(110, 1, 60));
    struct Expect {
        int x, z;
        glm::vec3 at;
    };
    // The first index moves x up by 12.5 and the second moves z down by 6.5, so tile 0 | 2 lies at
    // 60 - 13 = 47. The width of 3 counts along z and the height of 2 along x, which is why there
    // is a tile 0 | 2 but no tile 2 | 0.
    const Expect tiles[] = {{0, 0, {110, 1, 60}},
                            {0, 2, {110, 1, 47}},
                            {1, 0, {122.5f, 1, 60}},
                            {1, 1, {122.5f, 1, 53.5f}},
                            {1, 2, {122.5f, 1, 47}}};
    for (const Expect& t : tiles) {
        GameObject* made = engine().findAny(fmt::format("Tile {} | {}", t.x, t.z));
        ASSERT_NE(made, nullptr) << t.x << " " << t.z;
        EXPECT_EQ(made->transform().position(), t.at);
    }
    EXPECT_EQ(engine().findAny("Tile 2 | 0"), nullptr) << "two rows only";
}

TEST_F(TileGridTest, ATileLightsUnderThePointerAndTakesOneTowerWhilePressed) {
    GameObject& turret = engine().createObject("Turret");
    turret.setActive(false);
    GameObject& tile = engine().createObject("Tile 0 | 0");
    auto& image = tile.addComponent<Image>();
    image.color = {0.2f, 0.6f, 0.2f, 1};
    auto& select = tile.addComponent<tileSelect>();
    select.turret = turret;
    engine().step();
    const glm::vec4 start = image.color;

    select.onPointerEnter({});
    EXPECT_EQ(image.color, glm::vec4(1, 0, 0, 1));
    engine().step();
    EXPECT_EQ(tile.childCount(), 0) << "hovering alone builds nothing";
    // The press is not released, so it still holds when the pointer enters again below, and a
    // second tower would be possible if the tile did not remember its first.
    engine().input().pointerPress({10, 10});
    engine().step();
    engine().step();
    ASSERT_EQ(tile.childCount(), 1);
    EXPECT_EQ(tile.child(0)->name(), "Turret");
    EXPECT_TRUE(select.hasTower);
    select.onPointerExit({});
    EXPECT_EQ(image.color, start);
    select.onPointerEnter({});
    engine().step();
    EXPECT_EQ(tile.childCount(), 1) << "one tower per tile";
}

}  // namespace
}  // namespace kw::test
