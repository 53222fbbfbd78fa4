// The King's health on the resource bar.
#include "match/king_health_text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

// Polls the King's hit points on every update and rewrites the bar's text only when the shown
// whole number changes. start fills in references left empty, then updates once itself.
void KingHealthText::describe(TypeBuilder<KingHealthText>& t) {
    t.field("king", &KingHealthText::king).field("text", &KingHealthText::text);
}

void KingHealthText::start() {
    if (!text)
        text = gameObject().getComponent<Text>();
    if (!king)
        if (GameObject* root = engine().find("King"))
            king = root->getComponent<BaseBehaviour>();
    update();
}

void KingHealthText::update() {
    Text* out = text.get();
    if (!out)
        return;
    const BaseBehaviour* k = king.get();
    // Rounding up makes 0.2 read 1; an overkill of -3.5 is held at 0, which leaves -1 free to mean
    // no King.
    const int hp = k ? std::max(0, static_cast<int>(std::ceil(k->Hitpoint()))) : -1;
    if (hp == shown_)
        return;
    shown_ = hp;
    out->text = hp < 0 ? std::string("-") : fmt::format("{}", hp);
}

}  // namespace kw
