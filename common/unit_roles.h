// How a scene object is recognised as a legionnaire, a minion or the King.
#pragma once

#include <string_view>

namespace kw {

// Units are told apart by tag; the King is the object named "King" and carries the legionnaire
// tag, so that minions treat it as an enemy. A mind-controlled minion is retagged a legionnaire.
inline constexpr std::string_view kLegionnaireTag = "Legionnaire";
inline constexpr std::string_view kMinionTag = "Minion";
inline constexpr std::string_view kKingName = "King";

constexpr bool isLegionnaire(std::string_view tag) {
    return tag == kLegionnaireTag;
}
constexpr bool isMinion(std::string_view tag) {
    return tag == kMinionTag;
}
constexpr bool isKing(std::string_view name) {
    return name == kKingName;
}

}  // namespace kw
