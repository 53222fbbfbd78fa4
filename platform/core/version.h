// The application's version string and the number the back-end's version check compares.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

// The version this build reports: the compile definition KW_APP_VERSION of version.cpp, or
// "0.1.0" when the build gives none.
std::string_view appVersion();

// "major.minor.patch" as major * 100000 + minor * 1000 + patch. Only the first three parts
// count; a part that is missing or is not a whole decimal integer (surrounding spaces and a sign
// allowed, 32-bit range) counts as 0. "1.4.2" gives 104002, "1.5" gives 105000.
constexpr int64_t versionNumber(std::string_view version) {
    auto parsePart = [](std::string_view part) -> int64_t {
        auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!part.empty() && isSpace(part.front()))
            part.remove_prefix(1);
        while (!part.empty() && isSpace(part.back()))
            part.remove_suffix(1);
        bool negative = false;
        if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
            negative = part.front() == '-';
            part.remove_prefix(1);
        }
        if (part.empty())
            return 0;
        int64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return 0;
            value = value * 10 + (c - '0');
            if (value > 2147483648LL)
                return 0;
        }
        if (negative)
            value = -value;
        if (value > 2147483647LL || value < -2147483648LL)
            return 0;
        return value;
    };
    int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t dot = version.find('.');
        if (dot == std::string_view::npos) {
            parts[i] = parsePart(version);
            break;
        }
        parts[i] = parsePart(version.substr(0, dot));
        version.remove_prefix(dot + 1);
    }
    return parts[0] * 100000 + parts[1] * 1000 + parts[2];
}

}  // namespace kw
