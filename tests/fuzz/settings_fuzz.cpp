// The settings file as the game reads it at start: any text either loads or is set aside, an int
// that loads holds the file's own number, and what the store writes back loads again to the same
// keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Holds the text in memory, as a file would.
class Memory final : public kw::SettingsMedium {
public:
    Memory(std::optional<std::string> text, std::string& written)
        : text_(std::move(text)), written_(written) {}
    std::optional<std::string> read(std::string&) override { return text_; }
    bool write(const std::string& text, std::string&) override {
        written_ = text;
        text_ = text;
        return true;
    }
    void setAside(const std::string&) override { text_.reset(); }
    std::string name() const override { return "settings.json"; }

private:
    std::optional<std::string> text_;
    std::string& written_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kw::log::ScopedSink quiet([](kw::log::Level, std::string_view) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string written;
    std::size_t keys = 0;  // after the change below
    {
        kw::SettingsStore store(std::make_unique<Memory>(text, written));
        const auto file = nlohmann::json::parse(text, nullptr, false);
        if (file.is_object() && file.contains("ints") && file["ints"].is_object()) {
            for (const auto& [key, value] : file["ints"].items()) {
                const auto* held = store.find(key);
                const auto* n = held ? std::get_if<int32_t>(held) : nullptr;
                if (!n)
                    continue;
                // Compared by hand: the library's == would wrap an unsigned number as a cast does.
                KW_FUZZ_CHECK(value.is_number_integer());
                KW_FUZZ_CHECK(value.is_number_unsigned()
                                  ? *n >= 0 && value.get<uint64_t>() == static_cast<uint64_t>(*n)
                                  : value.get<int64_t>() == *n);
            }
        }
        // A key of the input's own text, read as every type, then a change that writes.
        const std::string key = text.substr(0, 16);
        (void)store.getInt(key);
        (void)store.getFloat(key);
        (void)store.getString(key);
        store.setInt("fuzz.written", 7);
        keys = store.size();
        KW_FUZZ_CHECK(store.save());
    }
    std::string again;
    kw::SettingsStore reread(std::make_unique<Memory>(written, again));
    KW_FUZZ_CHECK(reread.size() == keys);
    KW_FUZZ_CHECK(reread.getInt("fuzz.written") == 7);
    return 0;
}
