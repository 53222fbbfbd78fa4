// The persistent key-value settings of the player: ints, floats and strings in one file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kw {

// Where a store keeps its text. The store always hands over the whole text, so a medium needs
// only to replace what it holds at once: a file (the default), or the browser's storage.
class SettingsMedium {
public:
    virtual ~SettingsMedium() = default;
    // The text held, or none when nothing is; `problem` tells why something held cannot be read.
    virtual std::optional<std::string> read(std::string& problem) = 0;
    // Replaces the text held, whole; false (the old text kept) with the reason in `problem`.
    virtual bool write(const std::string& text, std::string& problem) = 0;
    // Keeps text that is not a store out of the way, so that the store starts empty; logs where.
    virtual void setAside(const std::string& reason) = 0;
    // For messages: the file's path, or the storage key.
    virtual std::string name() const = 0;
};

// Every change is written to disk at once, atomically: the whole store goes to a temporary file
// in the same folder, which is flushed to the device and then renamed over the old file, and the
// folder itself is flushed. A crash at any point leaves either the old file or the new one, and
// a change that a setter has returned from is never lost. The store is small and changes rarely
// (a few keys at a wave start), so the cost of a write per change is acceptable.
//
// A file that cannot be read as a store (cut short, not JSON, wrong shape) is renamed to
// "<name>.damaged-<n>", a warning is logged and the store starts empty; the next write creates a
// fresh file. If a write fails (disk full, folder not writable) the change is kept in memory, a
// warning is logged, and save(), the next change or the destructor tries again.
//
// A key holds one type at a time: setting a value of another type replaces the old value, and
// reading a key as another type than it holds gives the default.
class SettingsStore {
public:
    // Opens (or prepares to create) the store at `file`.
    explicit SettingsStore(std::filesystem::path file);
    // Opens the store kept by `medium`; path() is then empty.
    explicit SettingsStore(std::unique_ptr<SettingsMedium> medium);
    // Opens the store at defaultPath().
    SettingsStore();
    // A change whose write failed gets one more try.
    ~SettingsStore() { save(); }
    // One store per file: two copies would overwrite each other's changes.
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_DATA_HOME/kingsward/settings.json, else $HOME/.local/share/kingsward/settings.json,
    // else "settings.json" in the working folder when neither variable is set.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    bool hasKey(std::string_view key) const;
    using Value = std::variant<int32_t, float, std::string>;
    // The value under `key` whatever its type, or none (tools such as the console).
    const Value* find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the store if a change has not reached the disk yet. True when the file is current.
    bool save();

    size_t size() const { return values_.size(); }

private:
    void load();
    void set(std::string_view key, Value value);
    bool write();

    std::filesystem::path path_;
    std::unique_ptr<SettingsMedium> medium_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace kw
