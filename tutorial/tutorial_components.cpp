// The tutorial subsystem's component classes.
#include "tutorial/tutorial_components.h"

#include "tutorial/backto_build_tutorial.h"
#include "tutorial/build_tutorial.h"
#include "tutorial/building_completed_tutorial.h"
#include "tutorial/buy_worker_tutorial.h"
#include "tutorial/click_anywhere_tutorial.h"
#include "tutorial/completed_wave_tutorial.h"
#include "tutorial/difficulty_tutorial.h"
#include "tutorial/failed_tutorial.h"
#include "tutorial/infobar_tutorial.h"
#include "tutorial/king_buy_spell_tutorial.h"
#include "tutorial/king_screen_tutorial.h"
#include "tutorial/king_spell_tutorial.h"
#include "tutorial/king_start_tutorial.h"
#include "tutorial/multi_p_screen_tutorial.h"
#include "tutorial/never_show_me_again.h"
#include "tutorial/next_wave_info_tutorial.h"
#include "tutorial/next_wave_tutorial.h"
#include "tutorial/return_to_main_menu.h"
#include "tutorial/send_tutorial.h"
#include "tutorial/spell_info_tutorial.h"
#include "tutorial/stats_info_tutorial.h"
#include "tutorial/swipeand_end.h"
#include "tutorial/team_tutorial.h"
#include "tutorial/tutorial_info_text.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_press_link.h"
#include "tutorial/tutorial_start.h"
#include "tutorial/types_info_tutorial.h"
#include "tutorial/unit_info_tutorial.h"
#include "tutorial/upgrade_tutorial.h"
#include "tutorial/worker_info_tutorial.h"
#include "tutorial/worker_tutorial.h"

namespace kw {

// Adds the tutorial classes to the registry, each under a string equal to its class name. A new
// step class needs its header included above and a line here.
void registerTutorialComponents(TypeRegistry& types) {
    // TutorialManager is the first name added and stands for the whole batch: once it is found, a
    // repeated call adds nothing. Registering that name elsewhere beforehand would make this
    // function skip all the others.
    if (types.find("TutorialManager"))
        return;
    types.add<TutorialManager>("TutorialManager");
    types.add<TutorialPressLink>("TutorialPressLink");
    // Not a step: it derives from Component directly, so it has no order and never joins the
    // manager's list.
    types.add<NeverShowMeAgain>("NeverShowMeAgain");
    types.add<BacktoBuildTutorial>("BacktoBuildTutorial");
    types.add<BuildTutorial>("BuildTutorial");
    types.add<BuildingCompletedTutorial>("BuildingCompletedTutorial");
    types.add<BuyWorkerTutorial>("BuyWorkerTutorial");
    types.add<ClickAnywhereTutorial>("ClickAnywhereTutorial");
    types.add<CompletedWaveTutorial>("CompletedWaveTutorial");
    types.add<DifficultyTutorial>("DifficultyTutorial");
    // The sequence of these lines is not the order of play, which goes by the steps' `order`
    // fields. InfobarTutorial, added next, runs before this step and reaches it with a jump of 1.
    types.add<FailedTutorial>("FailedTutorial");
    types.add<InfobarTutorial>("InfobarTutorial");
    types.add<KingBuySpellTutorial>("KingBuySpellTutorial");
    types.add<KingScreenTutorial>("KingScreenTutorial");
    types.add<KingSpellTutorial>("KingSpellTutorial");
    types.add<KingStartTutorial>("KingStartTutorial");
    types.add<MultiPScreenTutorial>("MultiPScreenTutorial");
    types.add<NextWaveInfoTutorial>("NextWaveInfoTutorial");
    types.add<NextWaveTutorial>("NextWaveTutorial");
    types.add<ReturnToMainMenu>("ReturnToMainMenu");
    types.add<SendTutorial>("SendTutorial");
    // Its base, OreGiftTutorial, has no line here: that class has a protected constructor and no
    // describe() of its own, and serves just to share the press and the payment.
    types.add<SpellInfoTutorial>("SpellInfoTutorial");
    types.add<StatsInfoTutorial>("StatsInfoTutorial");
    types.add<SwipeandEnd>("SwipeandEnd");
    types.add<TeamTutorial>("TeamTutorial");
    types.add<TutorialInfoText>("TutorialInfoText");
    types.add<TutorialStart>("TutorialStart");
    types.add<TypesInfoTutorial>("TypesInfoTutorial");
    types.add<UnitInfoTutorial>("UnitInfoTutorial");
    types.add<UpgradeTutorial>("UpgradeTutorial");
    types.add<WorkerInfoTutorial>("WorkerInfoTutorial");
    types.add<WorkerTutorial>("WorkerTutorial");
}

}  // namespace kw
