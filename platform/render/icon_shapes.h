// Signed-distance shapes the interface atlas draws its icons from, in a 128-pixel cell with y up
// (negative distance inside), and the icon sets drawn with them.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

namespace kw::icons {

inline constexpr float kCell = 128.0f;

// One shape: signed distance (negative inside, in cell pixels) and the grey it is drawn in
// (the Image colour tints it).
struct Shape {
    std::function<float(glm::vec2)> distance;
    std::function<float(glm::vec2)> shade;
};

inline float circle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}
inline float roundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
    glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Distance to a convex polygon, its corners listed in either turning order (y up).
inline float polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = 1e9f;
    bool leftOfAll = true, rightOfAll = true;  // inside lies on one side of every edge
    for (size_t i = 0; i < v.size(); ++i) {
        glm::vec2 a = v[i], b = v[(i + 1) % v.size()];
        glm::vec2 e = b - a, w = p - a;
        float t = std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::length(w - e * t));
        const float side = e.x * w.y - e.y * w.x;
        leftOfAll = leftOfAll && side >= 0;
        rightOfAll = rightOfAll && side <= 0;
    }
    return leftOfAll || rightOfAll ? -d : d;
}
inline std::vector<glm::vec2> star(glm::vec2 c, float outer, float inner, int points) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = glm::half_pi<float>() + glm::pi<float>() * i / points;
        float r = i % 2 ? inner : outer;
        v.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}
// Distance to the segment a-b.
inline float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 e = b - a;
    float t = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.0f, 1.0f);
    return glm::length(p - a - e * t);
}
// A star is not convex: inside when inside any of its triangles from the centre, and as far
// from its outline as from the nearest outer edge (the triangles' shared sides are no edge, so
// no seam shows along them).
inline float starDistance(glm::vec2 p, const std::vector<glm::vec2>& v, glm::vec2 c) {
    bool inside = false;
    float edge = 1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec2 a = v[i], b = v[(i + 1) % v.size()];
        inside = inside || polygon(p, {c, a, b}) <= 0.0f;
        edge = std::min(edge, segment(p, a, b));
    }
    return inside ? -edge : edge;
}

// The parts of a shape: together, the first less the second, a band along an outline.
inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float cut(float a, float b) {
    return std::max(a, -b);
}
inline float ring(glm::vec2 p, glm::vec2 c, float r, float width) {
    return std::abs(circle(p, c, r)) - width;
}
inline float line(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width) {
    return segment(p, a, b) - width;
}
inline float starShape(glm::vec2 p, glm::vec2 c, float outer, float inner, int points) {
    return starDistance(p, star(c, outer, inner, points), c);
}

// Lighter towards the top, as if lit from above.
inline std::function<float(glm::vec2)> lit(float low = 0.8f, float high = 1.0f) {
    return [=](glm::vec2 p) { return low + (high - low) * (p.y / kCell); };
}

struct NamedShape {
    const char* name;
    Shape shape;
};

// One icon per armour type ("armour/Heavy"), damage type ("damage/Siege") and ability kind
// ("ability/Crit", and "ability/None").
void addUnitIcons(std::vector<NamedShape>& out);
// One picture per mercenary kind of the send list ("merc/Gnoll").
void addMercenaryPictures(std::vector<NamedShape>& out);

}  // namespace kw::icons
