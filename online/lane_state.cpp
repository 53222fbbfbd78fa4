// Writing and reading back the texts of the lane-state packet.
#include "online/lane_state.h"

#include <cmath>

#include <fmt/format.h>

namespace kw::lane {

namespace {

constexpr std::string_view kTeams[] = {"Human",   "Orc",    "Nature",        "Undead",
                                       "Prophet", "Random", "Not yet chosen"};
// Longer texts are not numbers this packet writes; they are refused before being looked at.
constexpr size_t kLongestNumber = 24;

// A plain decimal: an optional minus, digits, and an optional point with digits. No exponent,
// no sign of plus, no spaces: the sender writes none of them.
std::optional<double> decimal(std::string_view text, bool allowNegative) {
    if (text.empty() || text.size() > kLongestNumber)
        return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        if (!allowNegative)
            return std::nullopt;
        negative = true;
        i = 1;
    }
    double value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        size_t fraction = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction) {
            value += (text[i] - '0') * scale;
            scale /= 10;
        }
        if (fraction == 0)
            return std::nullopt;
    }
    if (i != text.size() || value > kLargestShown)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> wholeCount(std::string_view text) {
    std::optional<double> v = decimal(text, false);
    if (!v || std::floor(*v) != *v)
        return std::nullopt;
    return v;
}

// Splits at the first `separator`; nothing when it is missing.
std::optional<std::pair<std::string_view, std::string_view>> split(std::string_view text,
                                                                   std::string_view separator) {
    size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(text.substr(0, at), text.substr(at + separator.size()));
}

// A value read back, written with at most three decimals so that a long fraction cannot widen
// the panel.
std::string shown(double v) {
    v = std::round(v * 1000) / 1000;
    if (std::floor(v) == v)
        return fmt::format("{}", static_cast<int64_t>(v));
    return fmt::format("{}", v);
}

}  // namespace

std::string number(float value) {
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15f)
        return fmt::format("{}", static_cast<int64_t>(value));
    return fmt::format("{}", value);
}

std::optional<std::string> team(std::string_view text) {
    for (std::string_view t : kTeams)
        if (text == t)
            return std::string(t);
    return std::nullopt;
}

std::optional<std::string> count(std::string_view text) {
    std::optional<double> v = wholeCount(text);
    if (!v)
        return std::nullopt;
    return shown(*v);
}

std::optional<std::string> countPair(std::string_view text) {
    auto parts = split(text, "/");
    if (!parts)
        return std::nullopt;
    std::optional<double> a = wholeCount(parts->first);
    std::optional<double> b = wholeCount(parts->second);
    if (!a || !b)
        return std::nullopt;
    return shown(*a) + "/" + shown(*b);
}

std::optional<std::string> health(std::string_view text) {
    auto parts = split(text, "/");
    if (!parts)
        return std::nullopt;
    std::optional<double> hp = decimal(parts->first, true);
    std::optional<double> max = decimal(parts->second, false);
    if (!hp || !max || std::floor(*hp) != *hp)
        return std::nullopt;
    return shown(*hp) + "/" + shown(*max);
}

std::optional<std::string> damage(std::string_view text) {
    auto parts = split(text, " + ");
    if (!parts)
        return std::nullopt;
    std::optional<double> base = decimal(parts->first, false);
    std::optional<double> bonus = decimal(parts->second, true);
    if (!base || !bonus)
        return std::nullopt;
    return shown(*base) + " + " + shown(*bonus);
}

std::optional<std::string> regeneration(std::string_view text) {
    constexpr std::string_view kSuffix = "/Second";
    if (text.size() < kSuffix.size() || text.substr(text.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    std::optional<double> v = decimal(text.substr(0, text.size() - kSuffix.size()), false);
    if (!v)
        return std::nullopt;
    return shown(*v) + std::string(kSuffix);
}

}  // namespace kw::lane
