// A headless match on the build screen, driven by pointer events: cards dragged onto slots, taps
// on cards, units and the ground; on the shipped roster or on the practice one.
#pragma once

#include <functional>
#include <string>

#include "match/click_handler.h"
#include "match/legionnaire_list.h"
#include "match/slot.h"
#include "match_fixture.h"
#include "platform/core/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"

namespace kw::test {

class BuildTest : public MatchTest {
protected:
    static std::string card(int i) {
        return fmt::format("/Main UI/Build Overlay/Cards/Fronts/{}/Card", i);
    }
    static std::string silhouette(int i) {
        return fmt::format("/Main UI/Build Overlay/Cards/Silhouettes/{}/Image", i);
    }
    static std::string price(int i) {
        return fmt::format("/Main UI/Build Overlay/Prices/Price{}", i);
    }
    static std::string slotPath(int n) { return fmt::format("/BuildGrid/Slot{}", n); }

    void pick(const std::string& operation) {
        ASSERT_EQ(run("call TeamChanger.ChangeTeam." + operation), (Json{{"ok", true}}));
    }
    // The Humans picked free at the start, and the first build phase open.
    void startBuilding() {
        pick("changeToHuman");
        startMatch();
        engine().step();
    }

    LegionnaireList& overlay() {
        return *object("/Main UI/Build Overlay").getComponent<LegionnaireList>();
    }
    ClickHandler& panel() { return *object("/ClickHandler").getComponent<ClickHandler>(); }
    Slot& slot(int n) { return *object(slotPath(n)).getComponent<Slot>(); }
    Slot& slotAt(const std::string& path) { return *object(path).getComponent<Slot>(); }
    Image& image(const std::string& path) { return *object(path).getComponent<Image>(); }
    GameObject* unitOn(Slot& s) {
        GameObject* item = s.Item();
        return item && !item->isPendingDestroy() ? item : nullptr;
    }
    bool cardBlocksRays(int i) {
        auto* group = object(card(i)).getComponent<WidgetGroup>();
        return !group || group->blocksRaycasts;
    }
    glm::vec2 cardOffset(int i) { return object(card(i)).getComponent<WidgetRect>()->offsetMin; }

    void dragCardTo(int i, const std::string& to) {
        EXPECT_EQ(run(fmt::format("drag-object \"{}\" \"{}\"", card(i), to)), (Json{{"ok", true}}));
    }
    // A drag by hand: `beforeRelease` runs with the card held over `to`.
    void dragCardHolding(int i, glm::vec2 to, const std::function<void()>& beforeRelease) {
        const glm::vec2 from = *runtime->screenPointOf(object(card(i)));
        engine().input().pointerPress(from);
        engine().step();
        for (int f = 1; f <= 10; ++f) {
            engine().input().pointerMove(from + (to - from) * (static_cast<float>(f) / 10.0f));
            engine().step();
        }
        beforeRelease();
        engine().input().pointerRelease(to);
        engine().step();
    }
    glm::vec2 screenOf(const std::string& path) { return *runtime->screenPointOf(object(path)); }
    void tapCard(int i) { tap(card(i)); }
    // Empty road in front of the grid, away from every panel.
    void tapGround() { EXPECT_EQ(run("tap 1300 700"), (Json{{"ok", true}})); }

    // Places the unit of card `i` on slot `n` and checks that it stands there.
    GameObject& place(int i, int n) {
        dragCardTo(i, slotPath(n));
        engine().step();
        GameObject* unit = unitOn(slot(n));
        EXPECT_NE(unit, nullptr) << "card " << i << " on slot " << n;
        return *unit;
    }
    // The minions still walking after a wave ended by hand, so that no tap lands on one.
    void clearMinions() {
        GameObject& alive = object("/MinionsAlive");
        for (int i = 0; i < alive.childCount(); ++i)
            engine().destroy(*alive.child(i));
        engine().step();
    }
    std::vector<std::string> shownPictures() {
        std::vector<std::string> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(image(card(i)).sprite.name);
        return out;
    }
};

// The practice roster in place of the shipped one: small teams with round prices and deep
// upgrade trees, so that tests of the overlay, the grid and the panel can count gold exactly
// while the real roster's numbers are tuned. The swap happens before the setup menu is used,
// as nothing holds the team changer but its name.
class PracticeBuildTest : public BuildTest {
protected:
    void SetUp() override { open(); }
    void open(uint64_t seed = 7) {
        BuildTest::open(seed);
        GameObject* shipped = engine().findAny("/TeamChanger");
        ASSERT_NE(shipped, nullptr);
        engine().destroy(*shipped);
        engine().step();
        const GameObject* practice = engine().findTemplate("Practice TeamChanger");
        ASSERT_NE(practice, nullptr);
        engine().instantiate(*practice).setName("TeamChanger");
        engine().step();
        ASSERT_EQ(engine().findAny("/TeamChanger"), engine().find("TeamChanger"));
    }
};

}  // namespace kw::test
