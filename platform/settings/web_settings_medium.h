// The settings store's text in the browser's local storage, for the game in a web page.
#pragma once

#include <memory>
#include <string>

#include "platform/settings/settings_store.h"

namespace kw {

// The whole store is one item of the page's local storage, replaced whole by each write (a
// single setItem, which the browser applies at once or not at all), and read back on the next
// visit. Text that is not a store is moved to "<key>.damaged-<n>", as the file is moved aside.
class WebSettingsMedium final : public SettingsMedium {
public:
    explicit WebSettingsMedium(std::string key = "kingsward.settings");

    std::optional<std::string> read(std::string& problem) override;
    bool write(const std::string& text, std::string& problem) override;
    void setAside(const std::string& reason) override;
    std::string name() const override { return "local storage item " + key_; }

private:
    std::string key_;
};

}  // namespace kw
