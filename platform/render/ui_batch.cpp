// Widget trees to quads.
#include "platform/render/ui_batch.h"

#include <algorithm>
#include <array>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/world_billboard.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clip_rect.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kw {

// Cuts the quad to the clip on the CPU and takes texture coordinates at the corners that remain,
// so a half-hidden glyph is cut off rather than squeezed. With a rect from x 0 to 100, u from 0 to
// 1 and a clip ending at 25, the right corners move to x 25 and get u 0.25.
void UiBatch::addQuad(const ScreenRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                      const ScreenRect& clip) {
    if (color.a <= 0.0f)
        return;
    glm::vec2 lo = glm::max(rect.min, clip.min), hi = glm::min(rect.max, clip.max);
    // Passing this test also means the rect has a width and a height, so uvAt never divides by
    // zero.
    if (lo.x >= hi.x || lo.y >= hi.y)
        return;
    glm::vec2 size = rect.size();
    auto uvAt = [&](glm::vec2 p) { return uvMin + (uvMax - uvMin) * ((p - rect.min) / size); };
    // Taken before the corners are appended, because indices count from the start of the shared
    // vertex list. The corners go round from the lower left, and the two triangles share the
    // diagonal from corner 0 to corner 2.
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back({lo, uvAt(lo), color});
    vertices_.push_back({{hi.x, lo.y}, uvAt({hi.x, lo.y}), color});
    vertices_.push_back({hi, uvAt(hi), color});
    vertices_.push_back({{lo.x, hi.y}, uvAt({lo.x, hi.y}), color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
}

// Shears the quad sideways around the baseline, which itself stays put. With baseline 10 and slant
// 0.2, a corner at y 30 moves 4 to the right and one at y 5 moves 1 to the left. The leaned shape
// is no longer a rectangle, so it needs a polygon clip instead of the min and max of addQuad.
void UiBatch::addSlantedQuad(const ScreenRect& rect, float baseline, float slant, glm::vec2 uvMin,
                             glm::vec2 uvMax, glm::vec4 color, const ScreenRect& clip) {
    if (slant == 0.0f) {
        addQuad(rect, uvMin, uvMax, color, clip);
        return;
    }
    if (color.a <= 0.0f)
        return;
    auto lean = [&](glm::vec2 p) { return glm::vec2(p.x + slant * (p.y - baseline), p.y); };
    // Sutherland-Hodgman against each side of the clip in turn: a convex quad cut by four lines
    // keeps at most eight corners, so fixed arrays hold every step (the bound on `put` only
    // guards against rounding).
    std::array<glm::vec2, 8> poly{lean(rect.min), lean({rect.max.x, rect.min.y}), lean(rect.max),
                                  lean({rect.min.x, rect.max.y})};
    std::array<glm::vec2, 8> kept;
    size_t count = 4;
    for (int axis = 0; axis < 2; ++axis)
        for (bool upper : {false, true}) {
            float limit = upper ? clip.max[axis] : clip.min[axis];
            auto inside = [&](glm::vec2 p) { return upper ? p[axis] <= limit : p[axis] >= limit; };
            size_t n = 0;
            auto put = [&](glm::vec2 p) {
                if (n < kept.size())
                    kept[n++] = p;
            };
            // Walks the edges from a to b. A corner inside is kept, and an edge that changes sides
            // adds the point where it meets the limit. For limit 10, a at 4 and b at 16 the
            // fraction is 0.5. The two ends lie on different sides, so the divisor is not zero.
            for (size_t k = 0; k < count; ++k) {
                glm::vec2 a = poly[k], b = poly[(k + 1) % count];
                if (inside(a))
                    put(a);
                if (inside(a) != inside(b))
                    put(a + (b - a) * ((limit - a[axis]) / (b[axis] - a[axis])));
            }
            // What is left becomes the input for the next side. Fewer than three corners enclose
            // no area, and leaving here happens before any vertex is appended.
            poly = kept;
            count = n;
            if (count < 3)
                return;
        }
    // Texture coordinates from the upright quad the point leaned from.
    glm::vec2 size = rect.size();
    auto base = static_cast<uint32_t>(vertices_.size());
    for (size_t k = 0; k < count; ++k) {
        glm::vec2 upright{poly[k].x - slant * (poly[k].y - baseline), poly[k].y};
        vertices_.push_back(
            {poly[k], uvMin + (uvMax - uvMin) * ((upright - rect.min) / size), color});
    }
    // The clipped shape is still convex, so a fan from its first corner fills it: five corners
    // give three triangles.
    for (uint32_t k = 1; k + 1 < count; ++k)
        for (uint32_t i : {0u, k, k + 1})
            indices_.push_back(base + i);
}

// Draws an image in one of three ways: a plain rectangle when no sprite is set, a picture
// stretched or fitted to the rect, or a nine-sliced panel.
void UiBatch::addImage(const Image& image, const ScreenRect& rect, glm::vec4 color,
                       const ScreenRect& clip) {
    ScreenRect r = rect;
    const AtlasIcon* icon = image.sprite.empty() ? nullptr : atlas_.icon(image.sprite.name);
    if (!image.sprite.empty() && !icon)
        icon = atlas_.icon("panel");  // a picture the atlas lacks still shows its widget
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (!icon) {
        // A plain rectangle has no picture to distort, so fill can simply shorten it. Both texture
        // corners are the same white texel, which leaves the colour alone to show.
        r.max.x = r.min.x + r.size().x * fill;
        glm::vec2 w = atlas_.whiteUv();
        addQuad(r, w, w, color, clip);
        return;
    }
    if (image.preserveAspect && !icon->sliced) {
        // Atlas icons are drawn in square cells, so the largest centred square keeps their shape:
        // a rect of 200 by 80 gives an 80 by 80 picture in its middle.
        float side = std::min(r.size().x, r.size().y);
        glm::vec2 c = r.center();
        r = {c - glm::vec2(side * 0.5f), c + glm::vec2(side * 0.5f)};
    }
    // Fill cuts the picture from the right, as a bar empties.
    ScreenRect fillClip = clip;
    // Narrowing the clip and not the rect keeps the picture and a panel's corners at their full
    // size. Fill is measured on the fitted square, so it must come after the aspect step.
    fillClip.max.x = std::min(clip.max.x, r.min.x + r.size().x * fill);
    if (!icon->sliced) {
        addQuad(r, icon->uvMin, icon->uvMax, color, fillClip);
        return;
    }
    addSliced(*icon, r, color, fillClip);
}

void UiBatch::addSliced(const AtlasIcon& icon, const ScreenRect& r, glm::vec4 color,
                        const ScreenRect& clip) {
    // Nine pieces: fixed corners, stretched edges and middle.
    float b = std::min({icon.border, r.size().x * 0.5f, r.size().y * 0.5f});
    glm::vec2 texel{1.0f / atlas_.width(), 1.0f / atlas_.height()};
    glm::vec2 ub = glm::vec2(icon.atlasBorder) * texel;
    ub.y = -ub.y;  // the icon's v runs downwards from uvMin (bottom) to uvMax (top)
    float xs[4] = {r.min.x, r.min.x + b, r.max.x - b, r.max.x};
    float ys[4] = {r.min.y, r.min.y + b, r.max.y - b, r.max.y};
    float us[4] = {icon.uvMin.x, icon.uvMin.x + ub.x, icon.uvMax.x - ub.x, icon.uvMax.x};
    float vs[4] = {icon.uvMin.y, icon.uvMin.y + ub.y, icon.uvMax.y - ub.y, icon.uvMax.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                addQuad({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {us[i], vs[j]},
                        {us[i + 1], vs[j + 1]}, color, clip);
}

// Draws bare text without plate, icons or a record in texts_. It lays out into the same layout_
// that addTextWidget uses, so the result lasts only until the next text.
void UiBatch::addText(std::string_view text, float fontSize, TextAlignment alignment,
                      const ScreenRect& rect, glm::vec4 color, const ScreenRect& clip) {
    if (text.empty() || fontSize <= 0)
        return;
    layoutScaledText(atlas_, text, fontSize, textScale_, rect, alignment, layout_);
    for (const PlacedGlyph& g : layout_.glyphs) {
        glm::vec4 c = color;
        // A colour tag replaces the colour but multiplies the alpha, so tagged words fade with the
        // rest: 0.5 in the tag and 0.5 on the text give 0.25.
        if (g.style.colored)
            c = {glm::vec3(g.style.color), g.style.color.a * color.a};
        addSlantedQuad(g.quad, g.baseline, g.slant, g.glyph->uvMin, g.glyph->uvMax, c, clip);
    }
}

namespace {

// A button that cannot be used now: greyed and darkened, so it reads as off against the same
// button in use, while its text stays legible.
glm::vec4 dimmed(glm::vec4 c) {
    // Moves the colour 65% of the way to its own grey, then darkens it to 55%. White becomes 0.55
    // grey; pure red, with a luma of 0.299, ends near (0.30, 0.11, 0.11).
    float luma = glm::dot(glm::vec3(c), glm::vec3(0.299f, 0.587f, 0.114f));
    return {glm::mix(glm::vec3(c), glm::vec3(luma), 0.65f) * 0.55f, c.a};
}

// The text of a button not in use stays lighter than its plate, so that it still reads at 4.5:1.
glm::vec4 dimmedInk(glm::vec4 c) {
    float luma = glm::dot(glm::vec3(c), glm::vec3(0.299f, 0.587f, 0.114f));
    return {glm::mix(glm::vec3(c), glm::vec3(luma), 0.65f) * 0.8f, c.a};
}

constexpr glm::vec4 kChosenFrame{1.0f, 0.84f, 0.3f, 1.0f};
constexpr float kChosenFrameWidth = 5.0f;

}  // namespace

// Lays the text out, makes room for icons on the last line, then appends plate, glyphs and icons
// in that order, so the plate lies beneath the others. The layout is changed in place, so the
// shift has to be done before the bounds and glyphs are read.
void UiBatch::addTextWidget(const GameObject& object, const Text& text, const ScreenRect& rect,
                            float alpha, bool dim, const ScreenRect& clip) {
    if (text.text.empty() || text.fontSize <= 0)
        return;
    // The player's text size grows the text within its box; icons and plate follow that size.
    const float size = layoutScaledText(atlas_, text.text, static_cast<float>(text.fontSize),
                                        textScale_, rect, text.alignment, layout_);
    if (layout_.glyphs.empty())
        return;  // spaces alone: no plate or icons around nothing
    // For plate and icons, which carry colours of their own: the text's alpha is multiplied in so
    // that they fade with it. The ink already starts from the text's colour and takes only the
    // group's alpha.
    auto look = [&](glm::vec4 c) {
        c = dim ? dimmed(c) : c;
        c.a *= alpha * text.color.a;
        return c;
    };
    glm::vec4 ink = dim ? dimmedInk(text.color) : text.color;
    ink.a *= alpha;

    // The icons follow the last line, each a capital's height and a half tall; the line moves
    // over to keep line and icons aligned as the text alone would be.
    const float em = size / atlas_.baseSize();
    const float cap = atlas_.capHeight() * em;
    const float side = cap * 1.45f, gap = cap * 0.3f;
    ScreenRect bounds = layout_.bounds;
    float iconsX = 0.0f, iconsY = 0.0f;
    const bool withIcons = !text.icons.empty();
    if (withIcons) {
        // The width the icons add to the line. A capital of 20 gives a side of 29 and a gap of 6,
        // so two icons need 70. The line then shifts by 0, -35 or -70 for columns 0, 1 and 2.
        const float room = (gap + side) * static_cast<float>(text.icons.size());
        const int column = static_cast<int>(text.alignment) % 3;
        const float shift = column == 0 ? 0.0f : room * (column == 1 ? -0.5f : -1.0f);
        ScreenRect& last = layout_.lines.back();
        // The last line's glyphs are picked out by an exact comparison, so this sum must give the
        // very value the layout stored as their baseline.
        const float baseline = last.min.y + atlas_.descent() * em;
        for (PlacedGlyph& g : layout_.glyphs)
            if (g.baseline == baseline) {
                g.quad.min.x += shift;
                g.quad.max.x += shift;
            }
        // The line's box grows to take in the icons. A centred line from 100 to 200 with room 70
        // becomes 65 to 235; its glyphs end at 165 and the first icon starts at 171, one gap
        // later.
        last.min.x += shift;
        last.max.x += shift + room;
        iconsX = last.max.x - room + gap;
        iconsY = baseline + cap * 0.5f;
        bounds = {glm::min(bounds.min, glm::vec2(last.min.x, iconsY - side * 0.5f)),
                  glm::max(bounds.max, glm::vec2(last.max.x, iconsY + side * 0.5f))};
    }
    if (text.plate.a > 0.0f)
        if (const AtlasIcon* panel = atlas_.icon("panel")) {
            const glm::vec2 pad{cap * 0.9f, cap * 0.35f};
            addSliced(*panel, {bounds.min - pad, bounds.max + pad}, look(text.plate), clip);
        }
    // The recorded range covers the glyphs' indices alone, without plate or icons. Text clipped
    // away entirely adds no indices and gets no record.
    const size_t first = indices_.size();
    for (const PlacedGlyph& g : layout_.glyphs) {
        glm::vec4 c = ink;
        if (g.style.colored)
            c = {glm::vec3(g.style.color), g.style.color.a * ink.a};
        addSlantedQuad(g.quad, g.baseline, g.slant, g.glyph->uvMin, g.glyph->uvMax, c, clip);
    }
    if (recordTexts_ && indices_.size() > first)
        texts_.push_back({&object, size, first, indices_.size()});
    if (!withIcons)
        return;
    // Each place is worked out from k, so a name the atlas lacks leaves a hole and the later icons
    // stay where the room was reserved. An icon without a colour of its own is tinted white before
    // dimming and fading.
    for (size_t k = 0; k < text.icons.size(); ++k) {
        const AtlasIcon* icon = atlas_.icon(text.icons[k].name);
        if (!icon)
            continue;
        const float x = iconsX + static_cast<float>(k) * (gap + side);
        const glm::vec4 tint = k < text.iconColors.size() ? text.iconColors[k] : glm::vec4(1.0f);
        addQuad({{x, iconsY - side * 0.5f}, {x + side, iconsY + side * 0.5f}}, icon->uvMin,
                icon->uvMax, look(tint), clip);
    }
}

// Draws the outline as four strips inside the rect. The side strips stop short of the top and
// bottom ones, so no corner is covered twice, which would show in a translucent colour.
void UiBatch::addFrame(const ScreenRect& rect, float width, glm::vec4 color,
                       const ScreenRect& clip) {
    glm::vec2 w = atlas_.whiteUv();
    const glm::vec2 lo = rect.min, hi = rect.max;
    addQuad({lo, {hi.x, lo.y + width}}, w, w, color, clip);
    addQuad({{lo.x, hi.y - width}, hi}, w, w, color, clip);
    addQuad({{lo.x, lo.y + width}, {lo.x + width, hi.y - width}}, w, w, color, clip);
    addQuad({{hi.x - width, lo.y + width}, {hi.x, hi.y - width}}, w, w, color, clip);
}

// Appends an object's own widgets, then its children, so children lie over their parent. Group,
// clip and dim are passed by value: a change reaches the subtree below but not the siblings.
void UiBatch::walk(const GameObject& object, const ScreenRect& parent, GroupState group, bool root,
                   ScreenRect clip, bool dim) {
    if (!object.activeInHierarchy())
        return;
    ScreenRect rect = parent;
    // The root fills the rectangle the caller gave, and its own WidgetRect is not consulted.
    if (!root)
        if (const WidgetRect* r = object.getComponent<WidgetRect>())
            rect = r->rectIn(parent);
    if (const WidgetGroup* g = object.getComponent<WidgetGroup>())
        group = g->apply(group);
    if (group.alpha <= 0.0f)
        return;  // nothing below can show
    // Clips nest by intersection, so an inner one can only narrow an outer one. It applies to this
    // object's own image and text as well as to its children.
    if (const ClipRect* c = object.getComponent<ClipRect>(); c && c->enabled())
        clip = {glm::max(clip.min, rect.min), glm::min(clip.max, rect.max)};
    if (clip.min.x >= clip.max.x || clip.min.y >= clip.max.y)
        return;
    // A button not interactable dims its whole subtree (its label and price too), or, as the
    // chosen one of a pair, is framed.
    bool chosen = false;
    // The group was applied above, so a button also counts as off when a group around it is. Dim
    // is a flag that stays set further down, so nested buttons that are off are not darkened
    // twice.
    if (const Button* b = object.getComponent<Button>();
        b && b->enabled() && (!b->interactable || !group.interactable)) {
        if (b->offLook == ButtonOffLook::Chosen)
            chosen = true;
        else
            dim = true;
    }
    for (const auto& c : object.components()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            glm::vec4 color = dim ? dimmed(image->color) : image->color;
            color.a *= group.alpha;
            addImage(*image, rect, color, clip);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            addTextWidget(object, *text, rect, group.alpha, dim, clip);
        }
    }
    for (Transform* child : object.transform().children())
        walk(child->gameObject(), rect, group, false, clip, dim);
    // Comes after the children so that the frame lies on top of them. It fades with the group but
    // is not dimmed.
    if (chosen)
        addFrame(rect, kChosenFrameWidth, {glm::vec3(kChosenFrame), kChosenFrame.a * group.alpha},
                 clip);
}

void UiBatch::addTree(const GameObject& root, const ScreenRect& rect, GroupState group,
                      const ScreenRect& clip) {
    walk(root, rect, group, true, clip, false);
}

// Gathers the canvases under all live roots, sorts them back to front and walks each one over the
// whole reference canvas.
void UiBatch::addCanvases(const Engine& engine) {
    canvases_.clear();
    for (GameObject* root : engine.liveRoots())
        root->getComponentsInChildren<Canvas>(canvases_);
    // The walk passes through canvases further down like any other object, so starting again at
    // one that is not a root would draw it twice.
    std::erase_if(canvases_, [](Canvas* c) { return !c->isActiveAndEnabled() || !c->isRoot(); });
    // Hierarchy order: the active scene before the persistent one, then sibling indices.
    auto path = [&engine](const GameObject& o, std::vector<int>& out) {
        // Collects indices from the object up to its root, then the scene, and reverses them. The
        // second child of the third root in the active scene gives {0, 2, 1}. Compared element by
        // element, a parent comes before its children.
        out.clear();
        const GameObject* at = &o;
        for (; at->parent(); at = at->parent())
            out.push_back(at->rootIndex());
        out.push_back(at->rootIndex());
        out.push_back(at->scene() == &engine.activeScene() ? 0 : 1);
        std::reverse(out.begin(), out.end());
    };
    // Sorting order decides first and the hierarchy path only breaks ties. A higher order is
    // walked later and so lies on top.
    std::stable_sort(canvases_.begin(), canvases_.end(), [&](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        path(a->gameObject(), pathA_);
        path(b->gameObject(), pathB_);
        return pathA_ < pathB_;
    });
    for (Canvas* c : canvases_)
        walk(c->gameObject(), kReferenceCanvasRect, GroupState{}, true, kReferenceCanvasRect,
             false);
}

}  // namespace kw
