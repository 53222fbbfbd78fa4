// A sign that is shown until the first time it is closed or left, and never again.
#pragma once

#include <string_view>

#include "platform/core/component_type.h"

namespace kw {

// Remembers in the settings store, under "shouldPromoSignBeVisible", that its object has been
// hidden once: −1 there keeps the object hidden from its start on.
class NeverShowMeAgain : public Component {
public:
    static constexpr std::string_view kKey = "shouldPromoSignBeVisible";
    static constexpr int kNeverAgain = -1;

    static void describe(TypeBuilder<NeverShowMeAgain>& t);

    void start() override;
    void onDisable() override;
};

}  // namespace kw
