// The King's health on the resource bar, so the build screen shows it without a swipe up.
#pragma once

#include <string>

#include "platform/core/component_type.h"

namespace kw {

class BaseBehaviour;
class Text;

// On the bar's text: writes the King's hit points, rounded up so that a King still standing
// never reads 0, and "-" while the scene has no King. The text is rewritten only when the
// number changes.
class KingHealthText : public Component {
public:
    Ref<BaseBehaviour> king;  // the root object "King" when left empty
    Ref<Text> text;

    static void describe(TypeBuilder<KingHealthText>& t);

    void start() override;
    void update() override;

private:
    int shown_ = -1;
};

}  // namespace kw
