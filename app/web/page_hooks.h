// What the page (and the browser tests that drive it) may ask the running game, besides the
// touches, clicks and keys it feeds: the console's answers, where an object is on the page,
// typed text from the page's own input element, and frame counts.
#pragma once

#include <cstdint>

namespace kw {

class Console;
class GameRuntime;
class WebCanvas;

struct PageCounters {
    uint64_t stepped = 0;         // simulation frames
    uint64_t drawn = 0;           // animation frames drawn
    double stepMilliseconds = 0;  // in the simulation frames
    double drawMilliseconds = 0;  // in the drawing calls
};

// The page's game, or null before it has started.
GameRuntime* pageRuntime();
Console* pageConsole();
WebCanvas* pageCanvas();
PageCounters* pageCounters();

}  // namespace kw
