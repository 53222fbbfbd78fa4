// Local storage through the page's JavaScript.
#include "platform/settings/web_settings_medium.h"

#include <cstdlib>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/core/log.h"

// Functions of the page, in JavaScript (C names).

// A copy of the item's text on the module's heap (the caller frees it), or null when the item
// is absent; "\x01" alone when storage cannot be reached at all (a page whose storage is off).
EM_JS(char*, kw_storage_get, (const char* key), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        if (text == null)  // absent (clang-format would split a strict ===)
            return 0;
        var size = lengthBytesUTF8(text) + 1;
        var copy = _malloc(size);
        stringToUTF8(text, copy, size);
        return copy;
    } catch (e) {
        var marker = _malloc(2);
        HEAPU8[marker] = 1;
        HEAPU8[marker + 1] = 0;
        return marker;
    }
});

// 1 when stored; 0 when the browser refused (storage full or switched off).
EM_JS(int, kw_storage_set, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, kw_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

namespace kw {

WebSettingsMedium::WebSettingsMedium(std::string key) : key_(std::move(key)) {}

std::optional<std::string> WebSettingsMedium::read(std::string& problem) {
    char* text = kw_storage_get(key_.c_str());
    if (!text)
        return std::nullopt;
    std::string copy = text;
    std::free(text);
    if (copy == "\x01") {
        problem = "cannot be read (the page has no storage)";
        return std::nullopt;
    }
    return copy;
}

bool WebSettingsMedium::write(const std::string& text, std::string& problem) {
    if (kw_storage_set(key_.c_str(), text.c_str()))
        return true;
    problem = "the browser refused to store it";
    return false;
}

void WebSettingsMedium::setAside(const std::string& reason) {
    std::string ignored;
    const std::optional<std::string> text = read(ignored);
    for (int n = 1; n < 1000 && text; ++n) {
        const std::string aside = key_ + ".damaged-" + std::to_string(n);
        char* taken = kw_storage_get(aside.c_str());
        if (taken) {
            std::free(taken);
            continue;
        }
        if (!kw_storage_set(aside.c_str(), text->c_str()))
            break;
        kw_storage_remove(key_.c_str());
        log::warning("settings in {} are damaged ({}); moved them to {} and started empty", key_,
                     reason, aside);
        return;
    }
    kw_storage_remove(key_.c_str());
    log::warning("settings in {} are damaged ({}); dropped them and started empty", key_, reason);
}

}  // namespace kw
