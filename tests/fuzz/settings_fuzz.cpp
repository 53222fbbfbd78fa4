// The settings file as the game reads it at start: any text either loads or is set aside, and
// what the store writes back loads again to the same keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    std::size_t keys = 0;
    {
        kw::SettingsStore store(std::make_unique<Memory>(text, written));
        keys = store.size();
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
