// The headless console: one command per line in, one JSON object per line out.
#pragma once

#include <string>
#include <string_view>

#include "app/runtime/game_runtime.h"

namespace kw {

// Commands (coordinates in the 1920x1080 reference canvas, origin bottom left):
//   seed N | scene NAME|INDEX | step FRAMES | advance SECONDS (game time)
//   advance-real SECONDS (the window's frames for that much real time, at the game's speed)
//   wait PATH.Component.field JSON SECONDS (frames until the field reads JSON, at most SECONDS)
//   tap X Y | tap-object PATH | where PATH (the canvas point tap-object PATH would press)
//   drag X1 Y1 X2 Y2 [FRAMES] | drag-object FROM TO
//   swipe up|down|left|right | key NAME | type PATH "TEXT"
//   get PATH.Component.field | set PATH.Component.field JSON
//   call PATH.Component.Operation [JSON-ARRAY-OF-ARGUMENTS] | find-tag TAG | dump [PATH]
//   pref get KEY | pref set KEY JSON | screenshot FILE [WIDTH HEIGHT] | quit
//   bot [difficulty=D] [team=T] [strategy=sensible|cheapest] [waves=N] [seed=N]
// PATH is "/Root/Child" from the scene root, or a bare name found as the engine finds it; a
// path with spaces may be quoted where two paths follow each other. The pseudo components
// "GameObject" (name, tag, active, activeInHierarchy) and "Transform" (position,
// localPosition, rotation, localScale) reach an object's own state.
class Console {
public:
    explicit Console(GameRuntime& runtime) : runtime_(runtime) {}

    // Runs one line. Blank lines and lines starting with '#' give a null answer (no output).
    Json execute(std::string_view line);
    bool quitRequested() const { return quit_; }

private:
    Json command(std::string_view name, std::string_view rest);
    GameObject& object(std::string_view path) const;
    Json get(std::string_view text) const;
    Json set(std::string_view text, const Json& value);
    Json call(std::string_view text, const Json& args);
    Json dump(GameObject& object) const;
    void tap(glm::vec2 at);
    void drag(glm::vec2 from, glm::vec2 to, int frames);
    glm::vec2 screenPoint(std::string_view path) const;

    GameRuntime& runtime_;
    bool quit_ = false;
};

}  // namespace kw
