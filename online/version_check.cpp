// Turning the version string into the number sent with "checkVersion".
#include "online/version_check.h"

#include <charconv>

namespace kw {

namespace {

int64_t part(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "3beta", "" and numbers too long for the type are not numbers here.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

}  // namespace

int64_t versionId(std::string_view version) {
    int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && !version.empty(); ++i) {
        size_t dot = version.find('.');
        parts[i] = part(version.substr(0, dot));
        version = dot == std::string_view::npos ? std::string_view{} : version.substr(dot + 1);
    }
    return parts[0] * 100000 + parts[1] * 1000 + parts[2];
}

}  // namespace kw
