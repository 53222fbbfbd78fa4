// Handlers of the match screen's buttons: buying workers and worker upgrades.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class ResourceHandler;
class TextAnimation;

// Sits on the button it serves. For the buy-worker button the first child holds the label and
// the second child an image with a further image inside, which are greyed out at the maximum.
// The in-match menu's other actions (settings, surrender, return) are added with that menu.
class MenuButtonActions : public Component {
public:
    Ref<ResourceHandler> resourceHandler;
    Ref<TextAnimation> mainTextAnimation;

    static void describe(TypeBuilder<MenuButtonActions>& t);

    void start() override;
    // Buys one worker for the ledger's worker cost while there is room; at the maximum the
    // button is disabled and marked "MAXED".
    void BuyWorker();
    // Raises the ore of every worker tick by one for the upgrade cost, paid in gold and in ore.
    void BuyWorkerUpgrade();

private:
    void lookUp();
    void push(const std::string& text);
    void markMaxed();
};

}  // namespace kw
