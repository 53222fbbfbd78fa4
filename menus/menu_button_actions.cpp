// Worker purchases: each tests the balance first and pays through the ledger afterwards.
#include "menus/menu_button_actions.h"

#include <fmt/format.h>

#include "match/resource_handler.h"
#include "menus/text_animation.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kw {

void MenuButtonActions::describe(TypeBuilder<MenuButtonActions>& t) {
    t.field("resourceHandler", &MenuButtonActions::resourceHandler)
        .field("mainTextAnimation", &MenuButtonActions::mainTextAnimation)
        .operation("BuyWorker", &MenuButtonActions::BuyWorker)
        .operation("BuyWorkerUpgrade", &MenuButtonActions::BuyWorkerUpgrade);
}

void MenuButtonActions::start() {
    lookUp();
}

void MenuButtonActions::lookUp() {
    Engine& e = engine();
    GameObject* mainUI = e.findWithTag("MainUI");
    GameObject* panel = mainUI ? mainUI->findChild("ResourcePanel") : nullptr;
    resourceHandler = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    GameObject* line = e.findWithTag("TextAnimation");
    GameObject* mainText = line ? line->findChild("MainText") : nullptr;
    mainTextAnimation = mainText ? mainText->getComponent<TextAnimation>() : nullptr;
}

void MenuButtonActions::push(const std::string& text) {
    if (mainTextAnimation)
        mainTextAnimation->pushText(text);
}

void MenuButtonActions::BuyWorker() {
    if (!resourceHandler)
        lookUp();
    ResourceHandler* bank = resourceHandler.get();
    if (!bank)
        return;
    if (bank->gold >= bank->workerCost && bank->workers < bank->maxWorkers) {
        push(fmt::format("Bought a worker for {}", bank->workerCost));
        bank->AddWorker();
        bank->PayGold(bank->workerCost);
    } else if (bank->gold < bank->workerCost) {
        push("Not enough gold");
    }
    if (bank->workers >= bank->maxWorkers)
        markMaxed();
}

void MenuButtonActions::markMaxed() {
    GameObject& self = gameObject();
    if (Button* button = self.getComponent<Button>())
        button->interactable = false;
    if (GameObject* frame = self.child(1)) {
        if (Image* outer = frame->getComponent<Image>()) {
            glm::vec4 faded = outer->color;
            faded.a = 0.5f;
            outer->color = faded;
            if (GameObject* inside = frame->child(0)) {
                if (Image* inner = inside->getComponent<Image>())
                    inner->color = faded;
            }
        }
    }
    if (GameObject* label = self.child(0)) {
        if (Text* text = label->getComponent<Text>())
            text->text = "MAXED";
    }
    push("Max workers reached");
}

void MenuButtonActions::BuyWorkerUpgrade() {
    if (!resourceHandler)
        lookUp();
    ResourceHandler* bank = resourceHandler.get();
    if (!bank)
        return;
    const int cost = bank->upgradeCost;
    const bool goldShort = bank->gold < cost;
    const bool oreShort = bank->wood < cost;
    if (goldShort && oreShort) {
        push("Not enough gold and ore");
        return;
    }
    if (goldShort) {
        push("Not enough gold");
        return;
    }
    if (oreShort) {
        push("Not enough ore");
        return;
    }
    push(fmt::format("Upgraded workers for {} gold and ore", cost));
    bank->AddWoodIncome();
    bank->PayGold(cost);
    bank->PayWood(cost);
    bank->AddUpgradeCost();
}

}  // namespace kw
