// Finding the armour panels around a showcase entry and showing the one its armour names.
#include "units/tooltips.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

namespace kw {

// Connects a showcase entry to a shared set of armour panels. At start it walks up two parents to
// the tooltip and caches its seven panels; DisplayTooltip then matches the entry's armour text
// against fixed names and activates the matching panel. Lookup relies on position in the
// hierarchy, so reordering children changes what is found.
void Tooltips::describe(TypeBuilder<Tooltips>& t) {
    t.field("tooltip", &Tooltips::tooltip)
        .field("tooltipMediumArmor", &Tooltips::tooltipMediumArmor)
        .field("tooltipHeavyArmor", &Tooltips::tooltipHeavyArmor)
        .field("tooltipLightArmor", &Tooltips::tooltipLightArmor)
        .field("tooltipFortifiedArmor", &Tooltips::tooltipFortifiedArmor)
        .field("tooltipHeroArmor", &Tooltips::tooltipHeroArmor)
        .field("tooltipUnarmored", &Tooltips::tooltipUnarmored)
        .field("tooltipInvulnerable", &Tooltips::tooltipInvulnerable)
        .field("target", &Tooltips::target)
        .field("targetArmor", &Tooltips::targetArmor)
        .operation("DisplayTooltip", &Tooltips::DisplayTooltip);
}

void Tooltips::start() {
    GameObject* parent = gameObject().parent();
    GameObject* grandparent = parent ? parent->parent() : nullptr;
    GameObject* panel =
        grandparent && grandparent->childCount() > 1 ? grandparent->child(1) : nullptr;
    tooltip = panel;
    // The tooltip reference is already stored here, so with too few panels DisplayTooltip can
    // still open the tooltip, while the panel references remain unassigned.
    if (!panel || panel->childCount() < 7) {
        log::warning("{}: no armour tooltip with seven panels beside the list",
                     gameObject().path());
        return;
    }
    // This order must follow the tooltip's children: child 1 is Heavy and child 2 is Light. The
    // name table in DisplayTooltip is ordered differently, which is harmless there because it
    // matches by name.
    Ref<GameObject>* panels[] = {&tooltipMediumArmor,    &tooltipHeavyArmor, &tooltipLightArmor,
                                 &tooltipFortifiedArmor, &tooltipHeroArmor,  &tooltipUnarmored,
                                 &tooltipInvulnerable};
    for (int i = 0; i < 7; ++i)
        *panels[i] = panel->child(i);
}

void Tooltips::DisplayTooltip(std::string /*text*/) {
    GameObject& self = gameObject();
    // Looked up on each call, so the text matched is what the entry shows now, not what it showed
    // at start.
    targetArmor = self.childCount() > 1 ? self.child(1)->getComponent<Text>() : nullptr;
    if (GameObject* panel = tooltip.get())
        panel->setActive(true);
    const std::string armor = targetArmor ? targetArmor->text : std::string();
    const std::pair<const char*, Ref<GameObject>*> byName[] = {
        {"Medium", &tooltipMediumArmor},       {"Light", &tooltipLightArmor},
        {"Heavy", &tooltipHeavyArmor},         {"Unarmored", &tooltipUnarmored},
        {"Hero", &tooltipHeroArmor},           {"Invulnerable", &tooltipInvulnerable},
        {"Fortified", &tooltipFortifiedArmor},
    };
    // The match is exact and case-sensitive. Without one, no panel is activated and target keeps
    // its previous value.
    for (const auto& [name, panel] : byName) {
        if (armor == name) {
            if (GameObject* shown = panel->get())
                shown->setActive(true);
            target = *panel;
            return;
        }
    }
}

}  // namespace kw
