// A headless match for the shops and windows of the match screens: the camera moved to a screen
// the way a swipe moves it, and taps on widgets through the console's pointer.
#pragma once

#include "match_fixture.h"

#include "match/king_upgrades.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace kw::test {

class ShopTest : public MatchTest {
protected:
    // The camera goes to a screen as a swipe sends it, and the screen's panels follow it.
    void showScreen(const char* swipeTrigger) {
        animator("/Main Camera").setTrigger(swipeTrigger);
        flow().CameraMoveTime(1.5f);
        engine().advance(1.3);
    }
    void toKingScreen() {
        showScreen("SwipeUp");
        ASSERT_EQ(object("/Main Camera").transform().position(), flow().kingCameraPos);
    }
    void toWorkerScreen() {
        showScreen("SwipeRight");
        ASSERT_EQ(object("/Main Camera").transform().position(), flow().workerCameraPos);
    }
    // The free worker's ticks would add ore between two purchases; the shops are tested on the
    // ore they are given alone.
    void stopMining() {
        for (WorkerBehaviour* w : workers())
            engine().destroy(w->gameObject());
        engine().step();
    }
    // Sets the ore through the ledger, so that every shop refreshes its marks.
    void setOre(int ore) {
        if (ore >= bank().wood)
            bank().AddWood(ore - bank().wood);
        else
            bank().PayWood(bank().wood - ore);
    }

    KingUpgrades& shop() { return *object("KingOverlay").getComponent<KingUpgrades>(); }
    BaseBehaviour& king() { return *object("/King").getComponent<BaseBehaviour>(); }
    Button& button(const std::string& path) { return *object(path).getComponent<Button>(); }
};

}  // namespace kw::test
