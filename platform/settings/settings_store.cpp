// Loading, damage recovery and atomic writing of the settings file.
#include "platform/settings/settings_store.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace kw {
namespace fs = std::filesystem;
using nlohmann::json;

// The file is one JSON object with a section per type, so that 3 and 3.0 keep their types:
//   {"format": 1, "ints": {"Music": 1}, "floats": {"NormalTimer": 312.5},
//    "strings": {"AccountName": "ada"}}
// Floats that JSON cannot hold are written as "nan", "inf" and "-inf". Other top-level members
// are ignored.
namespace {

// Written as the file's "format" member; parseStore looks only at the three sections.
constexpr int kFormat = 1;

// Reads errno as it is now, so it has to run before any other call that may change it.
std::string errnoText() {
    return std::strerror(errno);
}

json floatToJson(float value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Widening to double is exact, so a float comes back from the file as the same float.
    return static_cast<double>(value);
}

std::optional<float> floatFromJson(const json& j) {
    // Takes whole numbers too: a hand-edited 3 in the floats section loads as 3.0.
    if (j.is_number())
        return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan")
            return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf")
            return std::numeric_limits<float>::infinity();
        if (s == "-inf")
            return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// Parses the file's text; an empty result with a reason when the text is not a store.
template <typename Map>
std::optional<std::string> parseStore(const std::string& text, Map& out) {
    // With exceptions off, bad text gives a discarded value instead of a throw.
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded())
        return "not JSON (or cut short)";
    if (!root.is_object())
        return "not a JSON object";
    // The pointer leads into root and is null for a missing section, which is allowed and simply
    // adds nothing.
    auto section = [&](const char* name) -> const json* {
        auto it = root.find(name);
        return it == root.end() ? nullptr : &*it;
    };
    const json* ints = section("ints");
    const json* floats = section("floats");
    const json* strings = section("strings");
    // The shape of all sections is checked before the first entry goes into out.
    for (const json* s : {ints, floats, strings}) {
        if (s && !s->is_object())
            return "a section is not an object";
    }
    // True while no earlier section has used the key. Ints come first and need no check, provided
    // the caller passes an empty map, as load does.
    auto claim = [&](const std::string& key) { return out.find(key) == out.end(); };
    if (ints) {
        for (const auto& [key, value] : ints->items()) {
            // 3.0 counts as a float in this library and is refused here.
            if (!value.is_number_integer())
                return "int \"" + key + "\" is not an integer";
            // Read as int64_t, an unsigned number above its range would wrap into range.
            if (value.is_number_unsigned() &&
                value.template get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()})
                return "int \"" + key + "\" is out of range";
            const auto n = value.template get<int64_t>();
            // Catches numbers that are too low, such as -2147483649; 2147483648 was already
            // refused by the unsigned check.
            if (n < std::numeric_limits<int32_t>::min() ||
                n > std::numeric_limits<int32_t>::max()) {
                return "int \"" + key + "\" is out of range";
            }
            out.emplace(key, static_cast<int32_t>(n));
        }
    }
    if (floats) {
        for (const auto& [key, value] : floats->items()) {
            auto f = floatFromJson(value);
            if (!f)
                return "float \"" + key + "\" is not a number";
            if (!claim(key))
                return "key \"" + key + "\" holds two types";
            out.emplace(key, *f);
        }
    }
    if (strings) {
        for (const auto& [key, value] : strings->items()) {
            if (!value.is_string())
                return "string \"" + key + "\" is not a string";
            if (!claim(key))
                return "key \"" + key + "\" holds two types";
            out.emplace(key, value.template get<std::string>());
        }
    }
    // No reason means success. After a failure out may hold the entries read so far, so the caller
    // has to clear it.
    return std::nullopt;
}

// Renames a damaged file to the first free "<name>.damaged-<n>".
void moveAside(const fs::path& file, const std::string& reason) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path target = file;
        target += ".damaged-" + std::to_string(n);
        // A taken name is skipped because rename would replace that file, and with it an earlier
        // damaged copy.
        if (fs::exists(target, ec))
            continue;
        fs::rename(file, target, ec);
        if (ec)
            break;
        log::warning("settings file {} is damaged ({}); moved it to {} and started empty",
                     file.string(), reason, target.string());
        return;
    }
    // Reached when a rename failed, with the cause in ec, or when all 999 names were taken, with
    // ec clear.
    log::warning(
        "settings file {} is damaged ({}) and could not be moved aside ({}); started "
        "empty, the next change replaces it",
        file.string(), reason, ec ? ec.message() : "no free name");
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked, so done moves on by what was taken and the loop
        // sends the rest. A signal before any byte was written (EINTR) is just retried. On false,
        // errno still holds the cause.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The store as a file, replaced atomically: the whole text goes to a temporary file in the same
// folder, which is flushed to the device and renamed over the old file, and the folder itself
// is flushed.
class FileMedium final : public SettingsMedium {
public:
    explicit FileMedium(fs::path file) : path_(std::move(file)) {}

    // Nothing with an empty problem means there is no file yet, the normal first start. Nothing
    // with a problem means something is there that cannot be used, and load logs it.
    std::optional<std::string> read(std::string& problem) override {
        std::error_code ec;
        if (fs::is_directory(path_, ec)) {
            // Opening a folder succeeds; only its reading fails. It is not set aside: a folder
            // is nothing this store wrote.
            problem = "is a folder; changes are kept in memory";
            return std::nullopt;
        }
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            if (fs::exists(path_, ec))
                problem = "cannot be read";
            return std::nullopt;
        }
        // The iterators read the stream's buffer directly, past the stream's own error handling,
        // so a failed read can surface here as an exception.
        try {
            return std::string((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure& e) {
            problem = std::string("cannot be read (") + e.what() + ")";
            return std::nullopt;
        }
    }

    bool write(const std::string& text, std::string& problem) override {
        std::error_code ec;
        // A bare file name has an empty parent path, which could be neither created nor opened for
        // the flush below.
        const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
        // The result is not checked: if the folder is still missing, opening the temporary file
        // fails and reports it.
        fs::create_directories(folder, ec);
        fs::path temp = path_;
        // The process id keeps two running programs from writing into the same temporary file.
        temp += ".tmp-" + std::to_string(::getpid());

        auto fail = [&](const char* step) {
            // The error text is taken before unlink, which may change errno.
            problem = std::string(step) + ": " + errnoText();
            ::unlink(temp.c_str());
            return false;
        };

        // Only the owner may read or write the file, and the mode stays with it through the
        // rename. O_TRUNC empties a leftover of the same name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail("create temporary file");
        if (!writeAll(fd, text)) {
            // close may overwrite errno, so the cause of the failed write is kept across it.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail("write");
        }
        // Must come before the rename: otherwise a power cut could leave the new name on a file
        // whose data never reached the device.
        if (::fsync(fd) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail("flush");
        }
        if (::close(fd) != 0)
            return fail("close");
        if (::rename(temp.c_str(), path_.c_str()) != 0)
            return fail("rename");
        // Flush the folder too, so the rename itself survives a power cut.
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The new file is already in place, so failing to open or flush the folder does not make
        // the write a failure.
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

    void setAside(const std::string& reason) override { moveAside(path_, reason); }

    std::string name() const override { return path_.string(); }

private:
    fs::path path_;
};

}  // namespace

// The medium gets its own copy of path_, so path_ must be declared before medium_ in the class,
// since members are initialised in that order.
SettingsStore::SettingsStore(fs::path file)
    : path_(std::move(file)), medium_(std::make_unique<FileMedium>(path_)) {
    load();
}

SettingsStore::SettingsStore(std::unique_ptr<SettingsMedium> medium) : medium_(std::move(medium)) {
    load();
}

SettingsStore::SettingsStore() : SettingsStore(defaultPath()) {}

fs::path SettingsStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as not set. With neither variable the file lies in
    // the working directory.
    if (xdg && *xdg)
        return fs::path(xdg) / "kingsward" / "settings.json";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".local" / "share" / "kingsward" / "settings.json";
    return "settings.json";
}

// Replaces whatever is in memory. dirty_ stays false even after a damaged file, so save() writes
// nothing until a value changes.
void SettingsStore::load() {
    values_.clear();
    dirty_ = false;
    std::string problem;
    const std::optional<std::string> text = medium_->read(problem);
    if (!text) {
        if (!problem.empty())
            log::warning("settings file {} {}; started empty", medium_->name(), problem);
        return;
    }
    if (auto reason = parseStore(*text, values_)) {
        values_.clear();
        medium_->setAside(*reason);
    }
}

void SettingsStore::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Type and value must both match: int 1 and float 1.0 differ, so the key changes its type.
        // NaN never equals itself, so setting it again writes again.
        if (it->second == value)
            return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
    // The result is not passed on. After a failure dirty_ stays true, and the next change or
    // save() tries again.
    write();
}

void SettingsStore::setInt(std::string_view key, int32_t value) {
    set(key, value);
}
void SettingsStore::setFloat(std::string_view key, float value) {
    set(key, value);
}
void SettingsStore::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

int32_t SettingsStore::getInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    // A value of another type is not converted: asking for an int where a float 3.0 is stored
    // gives the default.
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// Looks at the key alone, so a getter of another type can still return its default when this is
// true.
bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    values_.erase(it);
    dirty_ = true;
    write();
}

void SettingsStore::deleteAll() {
    if (values_.empty())
        return;
    values_.clear();
    dirty_ = true;
    write();
}

// True when nothing is pending; otherwise it retries the write that failed earlier.
bool SettingsStore::save() {
    return !dirty_ || write();
}

bool SettingsStore::write() {
    // Started as objects so that an unused section is written as {}. A plain json value would be
    // null, which parseStore refuses as a section.
    json ints = json::object();
    json floats = json::object();
    json strings = json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            ints[key] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            // Left to the library, NaN and infinities would be written as null, and the next load
            // would set the whole file aside as damaged.
            floats[key] = floatToJson(*f);
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    const json root = {
        {"format", kFormat}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
    // Text that is not valid UTF-8 is written with replacement characters rather than failing
    // every later write.
    const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    std::string problem;
    if (!medium_->write(text, problem)) {
        log::warning("settings file {} not written ({}); the change is kept in memory",
                     medium_->name(), problem);
        return false;
    }
    // Cleared only once the medium has taken the whole text, so dirty_ means that memory is ahead
    // of the file.
    dirty_ = false;
    return true;
}

}  // namespace kw
