// Draws a frame of the engine's scene and interface with OpenGL ES 3 (a context must be
// current). Game code never sees this: the window and the screenshot tool own a Renderer.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace kw {

class Engine;
struct CanvasMapping;

struct FrameStats {
    int meshGroups = 0;  // instanced draws
    int meshInstances = 0;
    int shadowInstances = 0;  // drawn into the shadow map
    int billboardQuads = 0;
    int uiQuads = 0;
    bool drawn = true;  // false: the frame would have looked as the last one, and was not drawn
};

class Renderer {
public:
    // Compiles the shaders and builds the atlas; null with the reason on failure.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws into the bound framebuffer of `pixels` size: sky, shadowed meshes, billboards and
    // world texts, then every canvas. `seconds` drives the walk and attack motion. With
    // `onlyIfChanged`, a frame that would look exactly as the last one drawn this way (same
    // size, views, instances, billboards and interface) is not drawn at all: a still menu
    // costs no rasterising.
    FrameStats render(Engine& engine, glm::ivec2 pixels, double seconds,
                      bool onlyIfChanged = false);
    // The next frame asked `onlyIfChanged` is drawn whatever it shows.
    void forgetLastFrame();

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
