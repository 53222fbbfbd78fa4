// The match subsystem's component classes.
#include "match/match_components.h"

#include "match/card_face.h"
#include "match/change_team.h"
#include "match/change_team_button.h"
#include "match/click_handler.h"
#include "match/debug_script.h"
#include "match/destroy_after.h"
#include "match/drag_handler.h"
#include "match/game_flow_script.h"
#include "match/game_over_single_player.h"
#include "match/grid_spawner.h"
#include "match/king_health_text.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/minion_spawner.h"
#include "match/portal_rotation.h"
#include "match/random_chooser_script.h"
#include "match/reset_images.h"
#include "match/resource_handler.h"
#include "match/send_handler.h"
#include "match/send_list.h"
#include "match/send_specs.h"
#include "match/show_tooltip_on_background_images.h"
#include "match/slot.h"
#include "match/speed_button.h"
#include "match/tile_select.h"
#include "match/upgrades_script.h"
#include "match/way_points.h"
#include "match/worker_behaviour.h"

namespace kw {

// Adds the match's component classes to the type registry, each paired with the string name by
// which it can then be found. The pass is a flat list that runs once per registry: the first name
// doubles as the mark that the whole list is in. Nothing is created here; the class behind each
// name supplies its own field descriptions and behaviour.
void registerMatchComponents(TypeRegistry& types) {
    // GameFlowScript stands for the entire list, so a second call returns before adding anything
    // twice. This holds only while that name is registered here together with the others;
    // registered elsewhere first, it would make this call skip all of them.
    if (types.find("GameFlowScript"))
        return;
    // The template argument selects the class and the string is its key. The compiler does not
    // compare the two, so a mistyped string still builds.
    types.add<GameFlowScript>("GameFlowScript");
    types.add<ResourceHandler>("ResourceHandler");
    types.add<KingHealthText>("KingHealthText");
    types.add<MinionSpawner>("MinionSpawner");
    types.add<WorkerBehaviour>("WorkerBehaviour");
    types.add<DebugScript>("DebugScript");
    types.add<LegionnaireList>("LegionnaireList");
    types.add<UpgradesScript>("UpgradesScript");
    types.add<SendList>("SendList");
    types.add<KingUpgrades>("KingUpgrades");
    types.add<SendSpecs>("SendSpecs");
    types.add<SendHandler>("SendHandler");
    types.add<GameOverSinglePlayer>("GameOverSinglePlayer");
    types.add<ClickHandler>("ClickHandler");
    types.add<DragHandler>("DragHandler");
    types.add<ResetImages>("ResetImages");
    types.add<CardFace>("CardFace");
    types.add<Slot>("Slot");
    types.add<SpeedButton>("SpeedButton");
    types.add<ShowTooltipOnBackgroundImages>("ShowTooltipOnBackgroundImages");
    types.add<ChangeTeam>("ChangeTeam");
    types.add<ChangeTeamButton>("ChangeTeamButton");
    // The lower-case first letter, here and in tileSelect, is the class's own spelling, and the
    // string repeats it.
    types.add<gridSpawner>("gridSpawner");
    types.add<tileSelect>("tileSelect");
    types.add<DestroyAfter>("DestroyAfter");
    types.add<WayPoints>("WayPoints");
    types.add<RandomChooserScript>("RandomChooserScript");
    types.add<PortalRotation>("PortalRotation");
}

}  // namespace kw
