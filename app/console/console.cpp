// The console's commands.
#include "app/console/console.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/console/bot.h"
#include "app/runtime/frame_stepper.h"
#include "platform/core/content_loader.h"
#include "platform/ui/text_field.h"

namespace kw {

namespace {

// A command that cannot be carried out; its message is the answer's "error".
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A path that names no object (yet): `wait` keeps waiting for it, every other command fails.
struct NoObjectError : CommandError {
    using CommandError::CommandError;
};

// Narrows the view without copying, so the result points into the caller's text. The carriage
// return is dropped only at the back, which is where std::getline leaves it when a script has CRLF
// line ends.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Removes one pair of quotes and no more: inner quotes and backslashes stay as they are, and so do
// spaces just inside the quotes. A lone quote mark is shorter than two characters and comes back
// unchanged, which also keeps the size - 2 from wrapping.
std::string_view unquote(std::string_view s) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Words split on spaces; a double-quoted word may hold spaces.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size())
            break;
        // A quote counts only at the start of a word. The line a "b c" d gives three words: a, b c
        // and d. In a"b c" the quote is an ordinary character and the space still splits. An empty
        // pair of quotes gives an empty word, which counts as an argument.
        if (s[i] == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos)
                throw CommandError("unterminated quote");
            out.emplace_back(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = s.find(' ', i);
            if (end == std::string_view::npos)
                end = s.size();
            out.emplace_back(s.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

// A day of frames at most for the commands that run frames: beyond, the frame count would not
// fit and no script needs it.
constexpr double kMaxRunSeconds = 86400;

// Shared by advance, advance-real and wait. Zero is allowed. The upper bound is written as a
// negated <=, so a NaN, for which every comparison is false, would be refused as well.
void checkRunLength(double seconds) {
    if (seconds < 0)
        throw CommandError("SECONDS must not be negative");
    if (!(seconds <= kMaxRunSeconds))
        throw CommandError(fmt::format("SECONDS must be at most {}", kMaxRunSeconds));
}

double number(std::string_view text, const char* what) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer must reach the end of the text, so "5s" is refused although from_chars reads
    // the 5. The isfinite test is needed because from_chars accepts "inf" and "nan" as numbers.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        throw CommandError(fmt::format("{} must be a number, not '{}'", what, text));
    return v;
}

// Refuses "2.5", where reading stops at the dot, an empty word, and a value that does not fit an
// int, for which from_chars reports an error. Negative numbers pass, so callers that need a lower
// bound test it themselves.
int integer(std::string_view text, const char* what) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw CommandError(fmt::format("{} must be a whole number, not '{}'", what, text));
    return v;
}

// The three views point into the text given to splitTarget, which must outlive the Target.
struct Target {
    std::string_view path, component, member;
};

// "PATH.Component.member": the last two dots split off the component and the member.
Target splitTarget(std::string_view text) {
    text = trim(text);
    size_t last = text.rfind('.');
    // Searching from the right lets a path hold dots of its own: /Root/Tower.v2.Health.hp gives
    // the path /Root/Tower.v2, the component Health and the member hp. With the last dot at index
    // 0, last - 1 would wrap round and search the whole text again, so that case is ruled out
    // first.
    size_t middle = last == std::string_view::npos || last == 0 ? std::string_view::npos
                                                                : text.rfind('.', last - 1);
    if (middle == std::string_view::npos || middle == 0)
        throw CommandError(fmt::format("expected PATH.Component.name, got '{}'", text));
    // Only the path loses its quotes; the component and the member are taken literally.
    return {unquote(text.substr(0, middle)), text.substr(middle + 1, last - middle - 1),
            text.substr(last + 1)};
}

// Splits "TARGET VALUE" where VALUE is JSON and TARGET has at least two dots.
std::pair<std::string_view, Json> splitValue(std::string_view rest, bool valueRequired) {
    // Each space is tried in turn as the border, and the first one with two dots before it and
    // valid JSON after it wins. For /Root/Big Tower.Health.hp 3 the first space has no dots before
    // it, so the second is taken. A value with spaces inside, such as {"x": 1}, stays whole for
    // the same reason.
    rest = trim(rest);
    for (size_t pos = rest.find(' '); pos != std::string_view::npos;
         pos = rest.find(' ', pos + 1)) {
        std::string_view text = rest.substr(0, pos);
        if (std::count(text.begin(), text.end(), '.') < 2)
            continue;
        // The last argument turns parse exceptions off: bad JSON comes back as a discarded value,
        // which here only means that the border lies further right.
        Json value = Json::parse(rest.substr(pos + 1), nullptr, false);
        if (value.is_discarded())
            continue;
        if (jsonDeeperThan(value, kMaxJsonDepth))
            throw CommandError(fmt::format("the value nests deeper than {} levels", kMaxJsonDepth));
        return {text, std::move(value)};
    }
    if (valueRequired)
        throw CommandError("expected PATH.Component.field followed by a JSON value");
    // Reached only when the value is optional, as for call: the whole text is then the target and
    // the argument list is empty.
    return {rest, Json::array()};
}

// Lets field conversion look up objects with the console's own path rules. A failed lookup is
// rethrown as FieldError, because CommandError is private to this source file and code outside it
// cannot catch it by name. NoObjectError derives from CommandError, so it is converted too.
class ConsoleResolver final : public RefResolver {
public:
    explicit ConsoleResolver(std::function<GameObject&(std::string_view)> find)
        : find_(std::move(find)) {}
    GameObject* resolve(std::string_view text) const override {
        try {
            return &find_(text);
        } catch (const CommandError& e) {
            throw FieldError(e.what());
        }
    }

private:
    std::function<GameObject&(std::string_view)> find_;
};

Json vec(glm::vec3 v) {
    return FieldTraits<glm::vec3>::toJson(v);
}

}  // namespace

// Turns one line into one answer and keeps failures of a command from ending the session: anything
// derived from std::exception becomes an "error" object. The views handed on point into the given
// line, which must live until the call returns.
Json Console::execute(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() == '#')
        return nullptr;
    size_t space = line.find(' ');
    std::string_view name = line.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? "" : trim(line.substr(space + 1));
    try {
        // The std::exception handler must stay last. Placed earlier it would also take
        // CommandError and put "failed:" in front of messages that are already written for the
        // user.
        return command(name, rest);
    } catch (const CommandError& e) {
        return {{"error", e.what()}};
    } catch (const FieldError& e) {
        return {{"error", e.what()}};
    } catch (const ContentError& e) {
        return {{"error", e.what()}};
    } catch (const std::exception& e) {
        return {{"error", fmt::format("{} failed: {}", name, e.what())}};
    }
}

Json Console::command(std::string_view name, std::string_view rest) {
    Engine& engine = runtime_.engine();
    Json ok = {{"ok", true}};
    // Checks the word count before a command reads its arguments, so the indexing after it stays
    // in range. Commands whose last part is JSON or a path with spaces work on the raw rest
    // instead, since splitting into words would break those apart.
    auto args = [&](size_t min, size_t max) {
        std::vector<std::string> w = words(rest);
        if (w.size() < min || w.size() > max)
            throw CommandError(fmt::format("{}: wrong number of arguments", name));
        return w;
    };

    if (name == "seed") {
        auto w = args(1, 1);
        uint64_t seed = 0;
        // Parsed here rather than with integer() because a seed covers the full unsigned 64-bit
        // range. For an unsigned type from_chars accepts no minus sign, so "-1" is an error and
        // does not wrap round.
        auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), seed);
        if (ec != std::errc() || end != w[0].data() + w[0].size())
            throw CommandError("seed must be a whole number");
        engine.random().setSeed(seed);
        return ok;
    }
    if (name == "scene") {
        auto w = args(1, 1);
        int index = -1;
        auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), index);
        // The word is an index only if all of it reads as an int: "3" selects by index, "3rd" by
        // name. A number too large for an int is also tried as a name.
        bool isIndex = ec == std::errc() && end == w[0].data() + w[0].size();
        auto load = isIndex ? engine.loadScene(index) : engine.loadScene(w[0]);
        // A load may have failed at once or may fail during the frame that is run for it, so
        // failed() is asked both before and after the step. No frame runs for a load that has
        // already failed.
        if (!load->failed())
            engine.step();
        if (load->failed())
            throw CommandError(load->error());
        return ok;
    }
    if (name == "step") {
        // The vector from args() is a temporary, but it lives to the end of this full expression,
        // so the view passed to integer() stays valid while it is read.
        int frames = integer(args(1, 1)[0], "FRAMES");
        if (frames < 0)
            throw CommandError("FRAMES must not be negative");
        engine.step(frames);
        return ok;
    }
    if (name == "advance") {
        double seconds = number(args(1, 1)[0], "SECONDS");
        checkRunLength(seconds);
        engine.advance(seconds);
        return ok;
    }
    if (name == "advance-real") {
        // The window's frames for SECONDS of real time, at the game's speed; answers the game
        // seconds they ran.
        double seconds = number(args(1, 1)[0], "SECONDS");
        checkRunLength(seconds);
        const double before = engine.clock().time;
        // The number of frames is fixed from the real seconds before the first one runs. How far
        // the game clock moved is measured as a difference, since it depends on the game's speed,
        // and then rounded to hundredths: 1.2345 is answered as 1.23.
        for (long frames = FrameStepper::framesIn(seconds); frames > 0; --frames)
            FrameStepper::runFrame(engine);
        return {{"value", std::round((engine.clock().time - before) * 100) / 100}};
    }
    if (name == "wait") {
        // wait PATH.Component.field JSON SECONDS: runs frames until the field reads JSON, at
        // most SECONDS of frames, and answers the seconds it took. Scripts wait for the game's
        // own state instead of guessing how long a wave, a menu or an answer of the server
        // takes.
        size_t space = rest.rfind(' ');
        if (space == std::string_view::npos)
            throw CommandError("wait: expected PATH.Component.field JSON SECONDS");
        double seconds = number(trim(rest.substr(space + 1)), "SECONDS");
        checkRunLength(seconds);
        auto [text, expected] = splitValue(rest.substr(0, space), true);
        // The small subtraction absorbs rounding in the division: a time of exactly three frames
        // may come out as 3.0000000001, which would otherwise round up to four. With 0 seconds the
        // limit is 0, and the field is read once without running a frame.
        const int limit = static_cast<int>(std::ceil(seconds / Clock::kFrameSeconds - 1e-6));
        // An object that is not there yet (the next scene has not opened) is waited for; if it
        // never comes, the answer names it.
        std::string missing;
        // The copy text = text is there because a lambda cannot capture a structured binding
        // before C++20. Only NoObjectError is swallowed: a missing component or an unknown field
        // cannot be told from a typing error, so it ends the wait at once.
        auto read = [this, text = text, &missing]() -> Json {
            try {
                // Cleared on each read, so that an object which turns up late and then never
                // reaches the value is reported with its current value and not as missing.
                missing.clear();
                return get(text);
            } catch (const NoObjectError& e) {
                missing = e.what();
                return nullptr;
            }
        };
        int frames = 0;
        // Read before the first step, so a field that already holds the value answers 0 without
        // moving the game on.
        Json now = read();
        for (; now != expected && frames < limit; ++frames) {
            engine.step();
            now = read();
        }
        // Tested before the general message, because a missing object reads as null and would
        // otherwise be reported as a field that "is still null".
        if (now != expected && !missing.empty())
            throw CommandError(fmt::format("wait: {} after {} s", missing, seconds));
        if (now != expected)
            throw CommandError(
                fmt::format("wait: {} is still {} after {} s", text, now.dump(), seconds));
        return {{"value", std::round(frames * Clock::kFrameSeconds * 100) / 100}};
    }
    if (name == "tap") {
        auto w = args(2, 2);
        tap({number(w[0], "X"), number(w[1], "Y")});
        return ok;
    }
    if (name == "tap-object") {
        if (rest.empty())
            throw CommandError("tap-object: expected a PATH");
        // All of the rest is the path, so names with spaces work here without quotes, unlike in
        // drag-object, where two paths must be told apart.
        tap(screenPoint(unquote(rest)));
        return ok;
    }
    if (name == "where") {
        // where PATH: the canvas point a tap-object on PATH would press, so that a driver of a
        // real window (mouse events from outside the game) can aim where the console aims.
        if (rest.empty())
            throw CommandError("where: expected a PATH");
        const glm::vec2 at = screenPoint(unquote(rest));
        return {{"value", {std::round(at.x * 100) / 100, std::round(at.y * 100) / 100}}};
    }
    if (name == "drag") {
        auto w = args(4, 5);
        // FRAMES counts only the moves between press and release. With the default of 10 the whole
        // gesture runs 12 frames.
        int frames = w.size() == 5 ? integer(w[4], "FRAMES") : 10;
        if (frames < 1)
            throw CommandError("FRAMES must be at least 1");
        drag({number(w[0], "X1"), number(w[1], "Y1")}, {number(w[2], "X2"), number(w[3], "Y2")},
             frames);
        return ok;
    }
    if (name == "drag-object") {
        auto w = args(2, 2);
        // Both points are worked out before the pointer goes down, so an object that moves during
        // the drag is not followed. If either object has no screen point, the command fails before
        // any input is sent.
        drag(screenPoint(w[0]), screenPoint(w[1]), 10);
        return ok;
    }
    if (name == "swipe") {
        auto w = args(1, 1);
        // Strokes of 400 pixels through the upper screen, clear of the build overlay.
        struct Stroke {
            const char* name;
            glm::vec2 from, to;
        };
        // The names give the direction of the pointer, in coordinates whose y grows upwards: "up"
        // goes from y 450 to y 850.
        const Stroke strokes[] = {{"up", {960, 450}, {960, 850}},
                                  {"down", {960, 850}, {960, 450}},
                                  {"left", {1160, 650}, {760, 650}},
                                  {"right", {760, 650}, {1160, 650}}};
        for (const Stroke& s : strokes)
            if (w[0] == s.name) {
                drag(s.from, s.to, 6);
                return ok;
            }
        throw CommandError("swipe: expected up, down, left or right");
    }
    if (name == "type") {
        // type PATH "TEXT": the text field's text replaced as the player's typing would, so its
        // shown text and its change listeners follow (a `set` of the field is taken as it is).
        rest = trim(rest);
        // Tries the openings of a string from right to left. With /Root/Name "Bob " the last space
        // before a quote is the one inside the text; a lone quote mark is not valid JSON, so the
        // search moves on to the space before "Bob. The test pos > 0 keeps pos - 1 from wrapping
        // and the path from being empty.
        for (size_t pos = rest.rfind(" \""); pos != std::string_view::npos && pos > 0;
             pos = rest.rfind(" \"", pos - 1)) {
            Json value = Json::parse(rest.substr(pos + 1), nullptr, false);
            if (!value.is_string())
                continue;
            auto* field = object(rest.substr(0, pos)).getComponent<TextField>();
            if (!field)
                throw CommandError("type: the object has no TextField");
            field->setText(value.get<std::string>());
            return ok;
        }
        throw CommandError("type: expected PATH followed by a JSON string");
    }
    if (name == "key") {
        auto w = args(1, 1);
        // Press and release each get a frame of their own, so the engine runs one frame with the
        // key down before it goes up.
        engine.input().keyPress(w[0]);
        engine.step();
        engine.input().keyRelease(w[0]);
        engine.step();
        return ok;
    }
    if (name == "get")
        return {{"value", get(rest)}};
    if (name == "set") {
        auto [text, value] = splitValue(rest, true);
        return set(text, value);
    }
    if (name == "call") {
        auto [text, value] = splitValue(rest, false);
        if (!value.is_array())
            throw CommandError("call: the arguments must be a JSON array");
        // A null result becomes a plain ok. That covers a started routine, for which call()
        // returns null, as well as an operation whose result is null.
        Json result = call(text, value);
        if (result.is_null())
            return ok;
        return {{"value", result}};
    }
    if (name == "find-tag") {
        auto w = args(1, 1);
        // No match is not an error: the answer is then an empty array.
        Json paths = Json::array();
        for (GameObject* o : engine.findAllWithTag(w[0]))
            paths.push_back(o->path());
        return {{"value", paths}};
    }
    if (name == "dump") {
        if (!rest.empty())
            return {{"value", dump(object(unquote(rest)))}};
        Json roots = Json::array();
        // Without a path each live root is dumped with its whole subtree, so the answer grows with
        // the scene.
        for (GameObject* root : engine.liveRoots())
            roots.push_back(dump(*root));
        return {{"value", roots}};
    }
    if (name == "pref") {
        std::vector<std::string> w = words(rest);
        SettingsStore& store = runtime_.settings();
        if (w.size() == 2 && w[0] == "get") {
            const SettingsStore::Value* v = store.find(w[1]);
            // A key that is not stored answers null, which a script can tell from the error given
            // for a malformed command.
            if (!v)
                return {{"value", nullptr}};
            return std::visit(
                [](const auto& x) -> Json {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, float>)
                        return {{"value", FieldTraits<float>::toJson(x)}};
                    else
                        return {{"value", x}};
                },
                *v);
        }
        // At least three words, not exactly three, because a JSON string with spaces splits into
        // more. The words serve only to recognise the form and to give the key; the value is taken
        // from the raw text, where its quotes are still in place.
        if (w.size() >= 3 && w[0] == "set") {
            std::string_view afterSet = trim(rest.substr(rest.find("set") + 3));
            std::string_view valueText = trim(afterSet.substr(afterSet.find(' ')));
            Json value = Json::parse(valueText, nullptr, false);
            if (value.is_discarded())
                throw CommandError("pref set: the value must be JSON");
            // The spelling of the number picks the stored type: 5 is stored as an int and 5.0 as a
            // float. The range is tested on 64 bits before narrowing, so 2147483648 is refused and
            // not wrapped to a negative number.
            if (value.is_number_integer()) {
                int64_t i = value.get<int64_t>();
                if (i < INT32_MIN || i > INT32_MAX)
                    throw CommandError("pref set: integers are 32-bit");
                store.setInt(w[1], static_cast<int32_t>(i));
            } else if (value.is_number_float()) {
                store.setFloat(w[1], value.get<float>());
            } else if (value.is_string()) {
                store.setString(w[1], value.get<std::string>());
            } else {
                throw CommandError("pref set: the value must be an integer, a number or a string");
            }
            return ok;
        }
        throw CommandError("pref: expected 'get KEY' or 'set KEY JSON'");
    }
    if (name == "screenshot") {
        // screenshot FILE [WIDTH HEIGHT]: the current frame, offscreen, as a PNG.
        auto w = args(1, 3);
        // args(1, 3) lets two words through, which would be a width without a height.
        if (w.size() == 2)
            throw CommandError("screenshot: give both WIDTH and HEIGHT, or neither");
        glm::ivec2 size{1920, 1080};
        if (w.size() == 3)
            size = {integer(w[1], "WIDTH"), integer(w[2], "HEIGHT")};
        // The hook is set by installScreenshot, which the program calls only when it is built with
        // the renderer.
        if (!runtime_.screenshotHook())
            throw CommandError("screenshot: this console was built without the renderer");
        runtime_.screenshotHook()(w[0], size);
        return ok;
    }
    if (name == "bot") {
        // bot [difficulty=D] [team=T] [strategy=S] [waves=N] [seed=N]: plays a whole match.
        Bot bot(runtime_, parseBotOptions(words(rest)));
        return bot.play();
    }
    if (name == "quit") {
        // Only sets a flag. The answer is still returned and printed; the reading loop asks for
        // the flag before it takes another line.
        quit_ = true;
        return ok;
    }
    throw CommandError(fmt::format("unknown command '{}'", name));
}

// Common lookup for the commands that take a path. It returns a live reference or throws, so
// callers need no null test. Quotes are removed here too, because the type command passes its path
// as it was written.
GameObject& Console::object(std::string_view path) const {
    Engine& engine = runtime_.engine();
    path = unquote(path);
    if (path.empty())
        throw CommandError("expected a PATH");
    GameObject* found = nullptr;
    // The prefix is nine characters long and is cut off before the lookup. Templates are searched
    // only when it is given; a failed lookup does not fall back to the scene.
    if (path.rfind("template:", 0) == 0) {
        found = engine.findTemplate(path.substr(9));
    } else if (path.front() == '/') {
        found = engine.findAny(path);
    } else {
        // A bare name goes to find() first and to findAny() only when that gives nothing, so a
        // match from find() takes precedence.
        found = engine.find(path);
        if (!found)
            found = engine.findAny(path);
    }
    // Thrown as its own type so that wait can tell an object that may still appear from the other
    // errors.
    if (!found)
        throw NoObjectError(fmt::format("no object '{}'", path));
    return *found;
}

Json Console::get(std::string_view text) const {
    Target t = splitTarget(text);
    GameObject& o = object(t.path);
    // GameObject and Transform are answered here, before the component lookup, so these two names
    // always mean the object's own state.
    if (t.component == "GameObject") {
        if (t.member == "name")
            return o.name();
        if (t.member == "tag")
            return o.tag();
        if (t.member == "active")
            return o.activeSelf();
        if (t.member == "activeInHierarchy")
            return o.activeInHierarchy();
        if (t.member == "childCount")
            return o.childCount();
        throw CommandError(fmt::format("GameObject has no '{}'", t.member));
    }
    if (t.component == "Transform") {
        const Transform& tr = o.transform();
        if (t.member == "position")
            return vec(tr.position());
        if (t.member == "localPosition")
            return vec(tr.localPosition());
        // Read as Euler angles, whereas set() passes its JSON through the quaternion's field
        // conversion.
        if (t.member == "rotation")
            return vec(tr.eulerAngles());
        if (t.member == "localScale")
            return vec(tr.localScale());
        throw CommandError(fmt::format("Transform has no '{}'", t.member));
    }
    Component* c = o.getComponent(t.component);
    if (!c)
        throw CommandError(fmt::format("{} has no component {}", o.path(), t.component));
    const ComponentType* type = runtime_.engine().typeOf(*c);
    const FieldInfo* f = type->field(t.member);
    if (!f)
        throw CommandError(fmt::format("{} has no field '{}'", t.component, t.member));
    return type->get(*c, *f);
}

Json Console::set(std::string_view text, const Json& value) {
    Target t = splitTarget(text);
    GameObject& o = object(t.path);
    ConsoleResolver resolver([this](std::string_view p) -> GameObject& { return object(p); });
    // Converts only when called, so the value is read as a vector just for the members that are
    // vectors. In the GameObject and Transform branches conversion comes before the setter, and a
    // value that is refused leaves the object as it was.
    auto readVec = [&] { return FieldTraits<glm::vec3>::fromJson(value, resolver); };
    if (t.component == "GameObject") {
        if (t.member == "active") {
            o.setActive(FieldTraits<bool>::fromJson(value, resolver));
        } else if (t.member == "name") {
            o.setName(FieldTraits<std::string>::fromJson(value, resolver));
        } else if (t.member == "tag") {
            o.setTag(FieldTraits<std::string>::fromJson(value, resolver));
        } else {
            throw CommandError(fmt::format("GameObject has no settable '{}'", t.member));
        }
        return {{"ok", true}};
    }
    if (t.component == "Transform") {
        Transform& tr = o.transform();
        if (t.member == "position") {
            tr.setPosition(readVec());
        } else if (t.member == "localPosition") {
            tr.setLocalPosition(readVec());
        } else if (t.member == "rotation") {
            tr.setRotation(FieldTraits<glm::quat>::fromJson(value, resolver));
        } else if (t.member == "localScale") {
            tr.setLocalScale(readVec());
        } else {
            throw CommandError(fmt::format("Transform has no '{}'", t.member));
        }
        return {{"ok", true}};
    }
    Component* c = o.getComponent(t.component);
    if (!c)
        throw CommandError(fmt::format("{} has no component {}", o.path(), t.component));
    const ComponentType* type = runtime_.engine().typeOf(*c);
    const FieldInfo* f = type->field(t.member);
    if (!f)
        throw CommandError(fmt::format("{} has no field '{}'", t.component, t.member));
    type->set(*c, *f, value, resolver);
    return {{"ok", true}};
}

Json Console::call(std::string_view text, const Json& args) {
    Target t = splitTarget(text);
    GameObject& o = object(t.path);
    Component* c = o.getComponent(t.component);
    if (!c)
        throw CommandError(fmt::format("{} has no component {}", o.path(), t.component));
    const ComponentType* type = runtime_.engine().typeOf(*c);
    ConsoleResolver resolver([this](std::string_view p) -> GameObject& { return object(p); });
    // Operations are looked up before routines, so an operation hides a routine of the same name.
    if (const OperationInfo* op = type->operation(t.member))
        return op->call(*c, args, resolver);
    // Routines take no arguments here: with a non-empty array the call falls through to the "no
    // operation" error. A started routine is not waited for, as no frames are run; a script
    // follows with step or wait.
    if (type->routine(t.member) && args.empty()) {
        if (!c->startRoutine(t.member))
            throw CommandError(fmt::format("{} cannot run routines while inactive", o.path()));
        return nullptr;
    }
    throw CommandError(fmt::format("{} has no operation '{}'", t.component, t.member));
}

// Builds the JSON for the object and then calls itself for each child, so the nesting follows the
// depth of the hierarchy. The position given is the local one, which can differ from what get
// answers for Transform.position.
Json Console::dump(GameObject& o) const {
    Json out = {{"name", o.name()},
                {"tag", o.tag()},
                {"active", o.activeSelf()},
                {"position", vec(o.transform().localPosition())}};
    Json components = Json::array();
    for (const auto& c : o.components()) {
        const ComponentType* type = runtime_.engine().typeOf(*c);
        // A component whose type the engine does not know keeps its place in the list as "?" and
        // does not make the whole dump fail.
        components.push_back(type ? type->dump(*c) : Json{{"type", "?"}});
    }
    out["components"] = components;
    Json children = Json::array();
    for (Transform* child : o.transform().children())
        children.push_back(dump(child->gameObject()));
    out["children"] = children;
    return out;
}

// The step between press and release makes them fall in different frames; the second step lets the
// game handle the release before the command answers.
void Console::tap(glm::vec2 at) {
    Engine& engine = runtime_.engine();
    engine.input().pointerPress(at);
    engine.step();
    engine.input().pointerRelease(at);
    engine.step();
}

void Console::drag(glm::vec2 from, glm::vec2 to, int frames) {
    Engine& engine = runtime_.engine();
    engine.input().pointerPress(from);
    engine.step();
    for (int i = 1; i <= frames; ++i) {
        // Moves in equal parts and lands exactly on the target: from x 0 to x 100 in 4 frames the
        // pointer visits 25, 50, 75 and 100. Starting at i = 1 avoids repeating the press point,
        // and the float cast avoids an integer division that would give 0 until the last step.
        engine.input().pointerMove(from + (to - from) * (static_cast<float>(i) / frames));
        engine.step();
    }
    engine.input().pointerRelease(to);
    engine.step();
}

// Shared by tap-object, where and drag-object, so all three aim at the same point. An object
// without a screen point is an error, and no input is sent for it.
glm::vec2 Console::screenPoint(std::string_view path) const {
    GameObject& o = object(path);
    std::optional<glm::vec2> at = runtime_.screenPointOf(o);
    if (!at)
        throw CommandError(fmt::format("{} is not on the screen", o.path()));
    return *at;
}

}  // namespace kw
