// The three currencies as the interface shows them: one picture and tint each, the same on the
// resource bar, beside every price and beside the messages that spend or earn them.
#pragma once

#include <glm/vec4.hpp>

#include "platform/ui/picture.h"

namespace kw {

enum class Currency {
    Gold,
    Ore,
    Diamonds,
};

struct CurrencyLook {
    const char* picture;
    glm::vec4 color;
};

// Gold is a coin, ore a lump of rock, diamonds a cut gem: told apart by shape as well as tint.
constexpr CurrencyLook lookOf(Currency c) {
    switch (c) {
        case Currency::Gold:
            return {"coin", {1.0f, 0.84f, 0.3f, 1.0f}};
        case Currency::Ore:
            return {"ore", {0.88f, 0.62f, 0.44f, 1.0f}};
        case Currency::Diamonds:
            return {"gem", {0.55f, 0.8f, 1.0f, 1.0f}};
    }
    return {"coin", {1.0f, 1.0f, 1.0f, 1.0f}};
}

}  // namespace kw
