// Readers of the back-end's answer texts that the main menu scans by their fixed layouts.
#include "menus/answer_text.h"

#include <algorithm>
#include <charconv>

namespace kw::answers {

namespace {

// Reads values out of the answers by cutting them at commas and then going by position or keyword,
// without parsing the JSON. splitAtCommas feeds all the readers, so a comma inside a value would
// split it. Text that does not fit gives empty results or no rating, not an error.
std::string without(std::string s, std::string_view chars) {
    s.erase(std::remove_if(s.begin(), s.end(),
                           [&](char c) { return chars.find(c) != std::string_view::npos; }),
            s.end());
    return s;
}

std::string afterFirstColon(const std::string& s) {
    // Only the first colon separates, so "a:b:c" gives "b:c".
    const size_t colon = s.find(':');
    return colon == std::string::npos ? std::string() : s.substr(colon + 1);
}

}  // namespace

std::vector<std::string> splitAtCommas(std::string_view text) {
    std::vector<std::string> out;
    size_t begin = 0;
    for (;;) {
        const size_t comma = text.find(',', begin);
        // For the last piece comma is npos, and substr cuts the oversized length at the end of the
        // text. Empty pieces are kept: "a,,b" gives three, and an empty text gives one.
        out.emplace_back(text.substr(begin, comma - begin));
        if (comma == std::string_view::npos)
            return out;
        begin = comma + 1;
    }
}

std::string foundPlayerId(std::string_view jsonText) {
    const std::vector<std::string> segments = splitAtCommas(jsonText);
    if (segments.size() < 5)
        return {};
    const std::string& segment = segments[4];
    // The segment reads "id":"<id>"}}} : 5 characters before the id's quote, 4 after it.
    if (segment.size() < 9)
        return {};
    // For "id":"ab12"}}} the size is 14, so 5 characters are taken from offset 5: the opening
    // quote and ab12. Removing the quote leaves ab12.
    return without(segment.substr(5, segment.size() - 9), "\"");
}

void readFriends(std::string_view scriptData, std::vector<std::string>& names,
                 std::vector<std::string>& ids) {
    names.clear();
    ids.clear();
    // {"friendsList":{ opens the list and }}} closes it; an empty list is shorter than both.
    if (scriptData.size() < 19)
        return;
    const std::string body =
        without(std::string(scriptData.substr(16, scriptData.size() - 19)), "\"}");
    for (const std::string& segment : splitAtCommas(body)) {
        // id:{displayName:name -- the id before the first colon, the name after the second.
        const size_t first = segment.find(':');
        const size_t second = first == std::string::npos ? first : segment.find(':', first + 1);
        // Each segment adds one id and one name, so the two lists stay paired by index. With no
        // colon the whole segment becomes the id and the name is empty.
        ids.push_back(segment.substr(0, first));
        names.push_back(second == std::string::npos ? std::string() : segment.substr(second + 1));
    }
}

PlayerLine readPlayerLine(std::string_view jsonText, std::string_view scoreAttribute) {
    PlayerLine line;
    for (const std::string& segment : splitAtCommas(jsonText)) {
        // The score test comes first, so a segment matching both is not read as a rank. Values are
        // appended, so several matching segments are joined.
        if (segment.find(scoreAttribute) != std::string::npos &&
            segment.find("user") == std::string::npos) {
            line.score += afterFirstColon(segment);
        } else if (segment.find("rank") != std::string::npos) {
            line.rank += without(afterFirstColon(segment), "}");
        }
    }
    return line;
}

std::optional<long long> readRating(std::string_view jsonText, std::string_view attribute) {
    std::optional<long long> rating;
    for (const std::string& segment : splitAtCommas(jsonText)) {
        if (segment.find(attribute) == std::string::npos || segment.find("HS") != std::string::npos)
            continue;
        const std::string value = afterFirstColon(segment);
        long long parsed = 0;
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
        // The whole value must be a number in range: 1200 is accepted, 1200} is not. A later valid
        // match replaces an earlier one, and an invalid one leaves it standing.
        if (ec == std::errc() && ptr == end && !value.empty())
            rating = parsed;
    }
    return rating;
}

}  // namespace kw::answers
