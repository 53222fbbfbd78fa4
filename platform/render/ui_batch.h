// Turns widget trees into one list of textured quads in drawing order, clipped on the CPU, so the
// whole interface is a single draw from a single atlas.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/text_layout.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"

namespace kw {

class Canvas;
class Engine;
class GameObject;
class Image;
class Text;
struct AtlasIcon;
class UiAtlas;

// A Text widget as the last addTree or addCanvases drew it, kept while recording is on: its
// glyphs are the indices [firstIndex, endIndex), drawn after everything listed before them.
struct DrawnText {
    const GameObject* object = nullptr;
    float fontSize = 0.0f;  // canvas pixels, as drawn
    size_t firstIndex = 0;
    size_t endIndex = 0;
};

struct UiVertex {
    glm::vec2 position{0.0f};  // canvas pixels (or billboard pixels), y up
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

class UiBatch {
public:
    explicit UiBatch(const UiAtlas& atlas) : atlas_(atlas) {}

    void clear() {
        vertices_.clear();
        indices_.clear();
        texts_.clear();
    }
    // Keeps a DrawnText for every Text widget drawn from now on (readability checks read them);
    // off by default, so drawing a frame keeps nothing extra.
    void recordTexts(bool on) { recordTexts_ = on; }
    const std::vector<DrawnText>& texts() const { return texts_; }
    // A quad cut to `clip` (its texture coordinates cut with it); nothing when fully outside or
    // fully transparent.
    void addQuad(const ScreenRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                 const ScreenRect& clip);
    void addImage(const Image& image, const ScreenRect& rect, glm::vec4 color,
                  const ScreenRect& clip);
    // Text with its markup read: a span's colour replaces `color` but for its alpha, which
    // multiplies; italic glyphs lean. It grows by the text scale as far as its box holds it
    // (layoutScaledText).
    void addText(std::string_view text, float fontSize, TextAlignment alignment,
                 const ScreenRect& rect, glm::vec4 color, const ScreenRect& clip);

    // Draws every widget of a tree, depth first, later on top: groups multiply alpha, ClipRects
    // cut their subtrees, a button that is not interactable is dimmed with everything below it
    // (or framed, when its look says it is the chosen one of a pair). `rect` is the root's
    // rectangle (the canvas or a billboard's).
    void addTree(const GameObject& root, const ScreenRect& rect, GroupState group,
                 const ScreenRect& clip);
    // Every active root Canvas of the engine, in the order the pointer router hit-tests them
    // (ascending sorting order, then hierarchy order): what is drawn on top is what is hit.
    void addCanvases(const Engine& engine);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Six indices a quad; a slanted glyph cut by a clip edge may take more.
    size_t quadCount() const { return indices_.size() / 6; }
    const UiAtlas& atlas() const { return atlas_; }
    // The player's text size (platform/ui/text_scale.h) for the texts added from now on.
    void setTextScale(float scale) { textScale_ = scale; }
    float textScale() const { return textScale_; }

private:
    // A quad whose points move right by slant * (y - baseline), cut to `clip` as a polygon of
    // up to eight corners.
    void addSlantedQuad(const ScreenRect& rect, float baseline, float slant, glm::vec2 uvMin,
                        glm::vec2 uvMax, glm::vec4 color, const ScreenRect& clip);
    // A nine-sliced picture over `rect`.
    void addSliced(const AtlasIcon& icon, const ScreenRect& rect, glm::vec4 color,
                   const ScreenRect& clip);
    // A Text widget: its plate, its glyphs (recorded when recording is on) and its icon.
    void addTextWidget(const GameObject& object, const Text& text, const ScreenRect& rect,
                       float alpha, bool dim, const ScreenRect& clip);
    // A rectangle's outline, `width` pixels inside its edges.
    void addFrame(const ScreenRect& rect, float width, glm::vec4 color, const ScreenRect& clip);
    // `dim`: drawn as a button not in use (a dimmed button above).
    void walk(const GameObject& object, const ScreenRect& parent, GroupState group, bool root,
              ScreenRect clip, bool dim);

    const UiAtlas& atlas_;
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    TextLayout layout_;
    float textScale_ = 1.0f;
    std::vector<Canvas*> canvases_;
    std::vector<DrawnText> texts_;
    bool recordTexts_ = false;
    std::vector<int> pathA_, pathB_;
};

}  // namespace kw
