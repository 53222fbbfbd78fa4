// The mercenaries' portraits on the send cards: a head (or a whole small creature) each, told
// apart by outline first (ears, horns, tusks, legs, wings), with the eyes cut out.
#include "platform/render/icon_shapes.h"

namespace kw::icons {

namespace {

using V = glm::vec2;

// Builds each portrait as one signed-distance function by joining simple shapes with min and
// carving holes with cut, then appends it to the caller's list under its name. Coordinates are
// cell pixels, 0 to 128 with y up, and most faces are symmetric about x = 64. The order of joining
// and cutting decides the picture: a part joined after a cut fills the hole again where the two
// overlap.
float eyes(V p, float y, float apart, float size) {
    return unite(circle(p, {64 - apart, y}, size), circle(p, {64 + apart, y}, size));
}
// A pair of shapes mirrored about the cell's middle.
template <class F>
float mirrored(V p, F&& f) {
    // The shape is described for one side and sampled at the point and at its reflection, so a
    // point at x = 98 also tests x = 30.
    return unite(f(p), f(V(128.0f - p.x, p.y)));
}

// The shade rises with height, from 0.72 at the bottom through 0.86 at mid-cell to 1.0 at the top.
NamedShape portrait(const char* name, std::function<float(V)> d) {
    return {name, {std::move(d), lit(0.72f, 1.0f)}};
}

}  // namespace

void addMercenaryPictures(std::vector<NamedShape>& out) {
    out.push_back(portrait("merc/Gnoll", [](V p) {
        float head = unite(circle(p, {64, 64}, 32), roundedBox(p, {64, 34}, {16, 22}, 8));
        float ears = mirrored(p, [](V q) { return polygon(q, {{34, 80}, {50, 92}, {30, 122}}); });
        float mane = mirrored(p, [](V q) { return polygon(q, {{34, 56}, {40, 84}, {18, 70}}); });
        // At the centre of the left eye, (50, 70), the head gives about -17 and the eyes -6; cut
        // takes max(-17, 6) = 6, which is outside, so the eye is a hole.
        return cut(std::min({head, ears, mane}), eyes(p, 70, 14, 6));
    }));
    // Drawn in profile, facing right, so nothing is mirrored: one eye, two separate horns and a
    // snout reaching x = 118.
    out.push_back(portrait("merc/Kobold", [](V p) {
        float head = unite(circle(p, {56, 64}, 26), roundedBox(p, {88, 54}, {30, 12}, 10));
        float horns = unite(polygon(p, {{40, 82}, {52, 88}, {30, 116}}),
                            polygon(p, {{60, 88}, {72, 86}, {66, 118}}));
        return cut(unite(head, horns),
                   unite(circle(p, {62, 70}, 6), line(p, {80, 46}, {114, 46}, 2)));
    }));
    out.push_back(portrait("merc/Wolf", [](V p) {
        float head = unite(circle(p, {64, 70}, 30), polygon(p, {{44, 58}, {84, 58}, {64, 8}}));
        float ears = mirrored(p, [](V q) { return polygon(q, {{36, 82}, {56, 96}, {34, 124}}); });
        return cut(unite(head, ears), eyes(p, 70, 13, 5));
    }));
    out.push_back(portrait("merc/Goblin", [](V p) {
        float head = roundedBox(p, {64, 60}, {26, 32}, 18);
        float ears = mirrored(p, [](V q) { return polygon(q, {{40, 74}, {42, 52}, {2, 86}}); });
        float nose = polygon(p, {{58, 60}, {70, 60}, {64, 36}});
        return cut(unite(unite(head, ears), nose),
                   unite(eyes(p, 70, 12, 6), line(p, {52, 36}, {76, 36}, 2)));
    }));
    out.push_back(portrait("merc/Spider", [](V p) {
        float body = unite(circle(p, {64, 58}, 24), circle(p, {64, 90}, 14));
        // Four strokes become eight legs by mirroring. Their inner ends lie inside the body's
        // larger circle, so no gap shows; width is a half-thickness, making each leg 8 pixels
        // thick.
        float legs = mirrored(p, [](V q) {
            return std::min({line(q, {48, 70}, {14, 104}, 4), line(q, {44, 62}, {8, 70}, 4),
                             line(q, {44, 52}, {10, 36}, 4), line(q, {50, 42}, {24, 10}, 4)});
        });
        return cut(unite(body, legs), eyes(p, 92, 6, 4));
    }));
    out.push_back(portrait("merc/Bandit", [](V p) {
        float hood = unite(polygon(p, {{64, 124}, {104, 70}, {24, 70}}), circle(p, {64, 58}, 40));
        float face = circle(p, {64, 58}, 26);
        float mask = roundedBox(p, {64, 62}, {30, 9}, 4);
        // The face opening is cut before the mask is joined, or it would remove the mask as well.
        // The mask spans x 34 to 94, wider than the opening, so it meets the hood on both sides.
        return unite(cut(hood, face), cut(mask, eyes(p, 62, 12, 4)));
    }));
    out.push_back(portrait("merc/Harpy", [](V p) {
        float wings = mirrored(p, [](V q) {
            // polygon() needs a convex outline with its corners in turning order; keep both when
            // moving these points.
            return polygon(q, {{52, 70}, {4, 112}, {6, 60}, {30, 40}});
        });
        float head = circle(p, {64, 84}, 16);
        float body = roundedBox(p, {64, 46}, {12, 26}, 10);
        float talons = unite(line(p, {56, 20}, {50, 6}, 3), line(p, {72, 20}, {78, 6}, 3));
        return cut(std::min({wings, head, body, talons}), eyes(p, 86, 6, 4));
    }));
    out.push_back(portrait("merc/Skeleton", [](V p) {
        float skull = unite(circle(p, {64, 76}, 38), roundedBox(p, {64, 32}, {22, 20}, 3));
        // The three slits are 4 pixels wide and divide the jaw, x 42 to 86, into four teeth of 8
        // pixels each.
        float holes = std::min({eyes(p, 78, 15, 11), polygon(p, {{64, 66}, {58, 54}, {70, 54}}),
                                line(p, {52, 14}, {52, 30}, 2), line(p, {64, 14}, {64, 30}, 2),
                                line(p, {76, 14}, {76, 30}, 2)});
        return cut(skull, holes);
    }));
    out.push_back(portrait("merc/Raider", [](V p) {
        // Taking the max with 54 - y keeps only the part of the circle above y = 54, which makes a
        // dome.
        float helm = std::max(circle(p, {64, 54}, 40), 54 - p.y);
        float face = roundedBox(p, {64, 40}, {32, 28}, 10);
        float horns = mirrored(p, [](V q) { return polygon(q, {{26, 70}, {36, 82}, {6, 118}}); });
        float guard = roundedBox(p, {64, 52}, {5, 26}, 2);
        return unite(cut(unite(unite(helm, face), horns), eyes(p, 44, 16, 7)), guard);
    }));
    out.push_back(portrait("merc/Troll", [](V p) {
        float head = roundedBox(p, {64, 66}, {34, 40}, 20);
        float nose = roundedBox(p, {64, 56}, {8, 24}, 6);
        float tusks = mirrored(p, [](V q) { return polygon(q, {{40, 34}, {50, 30}, {36, 64}}); });
        float hair = polygon(p, {{40, 100}, {88, 100}, {64, 126}});
        // Nose and tusks are joined after the cut, so they stay solid where they cross the mouth.
        return unite(
            cut(std::min({head, hair}), unite(eyes(p, 78, 16, 7), line(p, {46, 30}, {82, 30}, 3))),
            unite(nose, tusks));
    }));
    out.push_back(portrait("merc/HillOgre", [](V p) {
        float head = roundedBox(p, {64, 58}, {46, 42}, 16);
        float ears = mirrored(p, [](V q) { return circle(q, {16, 64}, 12); });
        float fangs = mirrored(p, [](V q) { return polygon(q, {{44, 28}, {54, 28}, {49, 44}}); });
        float mouth = roundedBox(p, {64, 30}, {26, 6}, 3);
        // The fangs come after the cut for the same reason: the mouth spans y 24 to 36, and they
        // rise through it from y = 28.
        return unite(cut(unite(head, ears), unite(eyes(p, 70, 18, 7), mouth)), fangs);
    }));
    out.push_back(portrait("merc/Juggernaut", [](V p) {
        float helm = roundedBox(p, {64, 58}, {40, 48}, 8);
        // The spikes start at y = 104, 2 pixels below the helm's top edge at 106, so they join it
        // without a gap.
        float spikes = std::min({polygon(p, {{40, 104}, {56, 104}, {48, 126}}),
                                 polygon(p, {{56, 104}, {72, 104}, {64, 128}}),
                                 polygon(p, {{72, 104}, {88, 104}, {80, 126}})});
        float visor = roundedBox(p, {64, 66}, {30, 5}, 2);
        float vents = std::min({line(p, {48, 22}, {48, 42}, 3), line(p, {64, 22}, {64, 42}, 3),
                                line(p, {80, 22}, {80, 42}, 3)});
        return cut(unite(helm, spikes), unite(visor, vents));
    }));
}

}  // namespace kw::icons
