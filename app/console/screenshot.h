// The console's screenshot command, for builds that have the renderer.
#pragma once

namespace kw {

class GameRuntime;

// Sets the runtime's screenshot hook: the first screenshot opens a hidden window (SDL's offscreen
// driver when there is no display) and later ones reuse it.
void installScreenshot(GameRuntime& runtime);

}  // namespace kw
