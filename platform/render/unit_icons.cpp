// The icons of the unit panel and the showcase: armour types (shields and walls, by weight),
// damage types (the weapon or force that deals them) and ability kinds (what the ability does).
#include "platform/render/icon_shapes.h"

namespace kw::icons {

namespace {

using V = glm::vec2;
using Poly = std::vector<V>;

// The middle of the drawing cell. Points and sizes below are in cell units, 0 to 128 each way,
// with y growing upwards.
constexpr V kC{64.0f, 64.0f};

// Both sizes are half sizes: arm 48 and width 16 about kC reach from 16 to 112 with bars 32 thick.
// Distances are negative inside a shape, so a union is the smaller one.
float cross(V p, V c, float arm, float width) {
    return unite(roundedBox(p, c, {width, arm}, 3), roundedBox(p, c, {arm, width}, 3));
}
// A kite shield, point down, scaled about the cell's centre.
Poly kite(float scale, V at = kC) {
    Poly v = {{64, 6}, {112, 52}, {112, 116}, {16, 116}, {16, 52}};
    // Each corner's offset from kC is scaled, then moved to at. With 0.5 and (64, 60) the point
    // (64, 6) becomes (64, 31) and the top edge drops from y 116 to 86.
    for (V& q : v)
        q = at + (q - kC) * scale;
    return v;
}
// An arrowhead at `tip`, pointing along `dir`.
float head(V p, V tip, V dir, float length, float half) {
    // dir may have any length but zero, since it is normalised here. For tip (64, 122), dir (0,
    // 1), length 28 and half 14, the base corners are (50, 94) and (78, 94).
    const V d = glm::normalize(dir), n{-d.y, d.x};
    const V back = tip - d * length;
    return polygon(p, {tip, back + n * half, back - n * half});
}
// Head and shoulders, for the figures of Illusions.
float figure(V p, float x) {
    return unite(circle(p, {x, 88}, 17), roundedBox(p, {x, 42}, {26, 30}, 14));
}
// A falling flame, its tail up and to the right.
float flame(V p, V c) {
    return unite(circle(p, c, 13), polygon(p, {c + V(26, 30), c + V(12, -9), c + V(-9, 10)}));
}

// Pairs one distance function with the fill from lit(), so an icon of several parts has to merge
// them into a single distance first.
NamedShape flatShape(const char* name, std::function<float(V)> d) {
    return {name, {std::move(d), lit()}};
}

}  // namespace

// Appends to out and leaves what it already holds. Each lambda takes a point of the cell and
// returns its distance to the icon. The results of kite and star are captured, so they are built
// once here and not again for each point.
void addUnitIcons(std::vector<NamedShape>& out) {
    // ---- armour: from nothing worn to walls ----
    out.push_back(flatShape("armour/Unarmored", [](V p) {
        float shirt =
            unite(roundedBox(p, {64, 86}, {52, 14}, 7), roundedBox(p, {64, 50}, {30, 44}, 6));
        // The neck circle reaches down to y 90, 10 units below the top of the sleeves, which makes
        // the collar.
        return cut(shirt, circle(p, {64, 104}, 14));
    }));
    out.push_back(
        flatShape("armour/Light", [](V p) { return cut(circle(p, kC, 56), ring(p, kC, 36, 5)); }));
    out.push_back(flatShape("armour/Medium", [s = kite(1.0f)](V p) {
        return cut(polygon(p, s), line(p, {64, 22}, {64, 104}, 4));
    }));
    out.push_back(flatShape("armour/Heavy", [](V p) {
        float tower = roundedBox(p, kC, {44, 58}, 10);
        // The grooves end 8 units inside the tower's edges (x 20 to 108, y 6 to 122), so a rim
        // holds the four panels together.
        return cut(tower, unite(line(p, {64, 14}, {64, 114}, 5), line(p, {28, 76}, {100, 76}, 5)));
    }));
    out.push_back(flatShape("armour/Fortified", [](V p) {
        float tower = roundedBox(p, {64, 48}, {40, 42}, 3);
        float merlons =
            std::min({roundedBox(p, {32, 102}, {10, 14}, 2), roundedBox(p, {64, 102}, {10, 14}, 2),
                      roundedBox(p, {96, 102}, {10, 14}, 2)});
        // The gate's box goes down to y 0, below the tower's foot at 6, so the opening cuts right
        // through the bottom edge. The arch is a circle of the same half width, 14.
        float gate = unite(circle(p, {64, 32}, 14), roundedBox(p, {64, 16}, {14, 16}, 0));
        return cut(unite(tower, merlons), gate);
    }));
    // The star's centre is given twice, to star and to starDistance; the two have to agree, here
    // and in the icons below.
    out.push_back(flatShape("armour/Hero", [s = kite(1.0f), st = star({64, 70}, 32, 13, 5)](V p) {
        return cut(polygon(p, s), starDistance(p, st, {64, 70}));
    }));
    out.push_back(flatShape("armour/Invulnerable", [s = kite(0.5f, {64, 60})](V p) {
        return unite(ring(p, kC, 54, 6), polygon(p, s));
    }));

    // ---- damage: what strikes ----
    out.push_back(flatShape("damage/Normal", [](V p) {
        // A broadsword held across, so it is not taken for the panel's upright melee sword.
        float blade = unite(line(p, {42, 42}, {104, 104}, 9), head(p, {120, 120}, {1, 1}, 22, 9));
        float guard = line(p, {24, 58}, {58, 24}, 6);
        float grip = unite(line(p, {16, 16}, {40, 40}, 5), circle(p, {12, 12}, 8));
        return std::min({blade, guard, grip});
    }));
    out.push_back(flatShape("damage/Piercing", [](V p) {
        float shaft = line(p, {26, 26}, {94, 94}, 5);
        // The head is 34 long along the diagonal, so its base lies at about (94, 94), where the
        // shaft ends.
        float tip = head(p, {118, 118}, {1, 1}, 34, 18);
        float feathers = std::min({line(p, {30, 30}, {12, 38}, 4), line(p, {30, 30}, {38, 12}, 4),
                                   line(p, {42, 42}, {24, 50}, 4), line(p, {42, 42}, {50, 24}, 4)});
        return std::min({shaft, tip, feathers});
    }));
    out.push_back(
        flatShape("damage/Magic", [a = star(kC, 60, 14, 4), b = star({104, 104}, 20, 6, 4)](V p) {
            return unite(starDistance(p, a, kC), starDistance(p, b, {104, 104}));
        }));
    out.push_back(flatShape("damage/Siege", [](V p) {
        // A hurled boulder with the streaks of its flight behind it.
        float rock =
            polygon(p, {{62, 46}, {96, 40}, {120, 66}, {114, 104}, {82, 122}, {50, 108}, {42, 74}});
        float crack = unite(line(p, {60, 92}, {80, 80}, 3), line(p, {80, 80}, {84, 56}, 3));
        float streaks = std::min({line(p, {8, 44}, {34, 58}, 5), line(p, {14, 16}, {44, 42}, 5),
                                  line(p, {44, 8}, {58, 34}, 5)});
        return unite(cut(rock, crack), streaks);
    }));
    out.push_back(flatShape("damage/Chaos", [s = star(kC, 62, 30, 7)](V p) {
        return cut(starDistance(p, s, kC), circle(p, {70, 58}, 16));
    }));

    // ---- abilities ----
    out.push_back(flatShape("ability/None", [](V p) { return ring(p, kC, 42, 7); }));
    // The two half planes keep the ring above y 74 or right of x 94. At its top (64, 110) their
    // smaller value is -36 and the point stays; at its bottom (64, 58) it is 16 and the point is
    // dropped.
    out.push_back(flatShape("ability/Quest", [](V p) {
        // A question mark: the King's spell is still to be chosen.
        float hook = std::max(ring(p, {64, 84}, 26, 9), std::min(74 - p.y, 64 - p.x + 30));
        float stem = unite(line(p, {88, 78}, {64, 56}, 9), line(p, {64, 56}, {64, 42}, 9));
        return std::min({hook, stem, circle(p, {64, 16}, 10)});
    }));
    out.push_back(flatShape("ability/AttackspeedAura", [](V p) {
        float drum = cut(roundedBox(p, {64, 50}, {42, 28}, 8), line(p, {18, 50}, {110, 50}, 3));
        float sticks = unite(line(p, {28, 114}, {54, 82}, 5), line(p, {100, 114}, {74, 82}, 5));
        return unite(drum, sticks);
    }));
    out.push_back(flatShape("ability/BounceAttack", [](V p) {
        float zigzag = std::min({line(p, {12, 28}, {42, 92}, 6), line(p, {42, 92}, {74, 34}, 6),
                                 line(p, {74, 34}, {98, 84}, 6)});
        // The direction (16, 34) is the step from the last line's end (98, 84) to the tip, so
        // moving one means changing the other.
        return unite(zigzag, head(p, {114, 118}, {16, 34}, 34, 16));
    }));
    out.push_back(flatShape("ability/BuffRandomUnit", [](V p) {
        float arrow = unite(polygon(p, {{64, 104}, {96, 68}, {32, 68}}),
                            roundedBox(p, {64, 46}, {12, 24}, 2));
        return unite(ring(p, kC, 56, 5), arrow);
    }));
    out.push_back(flatShape("ability/ChanceOnHitAttackspeed", [](V p) {
        return std::min({line(p, {24, 100}, {56, 64}, 8), line(p, {56, 64}, {24, 28}, 8),
                         line(p, {66, 100}, {98, 64}, 8), line(p, {98, 64}, {66, 28}, 8)});
    }));
    out.push_back(flatShape("ability/ChanceOnHitSummon", [](V p) {
        float wings = unite(polygon(p, {{64, 58}, {6, 100}, {22, 62}}),
                            polygon(p, {{64, 58}, {122, 100}, {106, 62}}));
        float body = unite(circle(p, {64, 60}, 13), polygon(p, {{54, 52}, {74, 52}, {64, 20}}));
        return unite(wings, body);
    }));
    out.push_back(flatShape("ability/CommandAura", [](V p) {
        float pole = line(p, {30, 8}, {30, 120}, 4);
        // The notch opens at x 112, 2 units beyond the flag's edge, so no thin strip is left
        // across the swallowtail.
        float flag = cut(polygon(p, {{34, 118}, {110, 118}, {110, 62}, {34, 62}}),
                         polygon(p, {{112, 120}, {112, 60}, {86, 90}}));
        return unite(pole, flag);
    }));
    out.push_back(flatShape("ability/Coupdegrace", [](V p) {
        float skull = unite(circle(p, {64, 74}, 40), roundedBox(p, {64, 34}, {24, 18}, 4));
        float holes = std::min({circle(p, {48, 74}, 11), circle(p, {80, 74}, 11),
                                polygon(p, {{64, 62}, {57, 48}, {71, 48}})});
        return cut(skull, holes);
    }));
    out.push_back(flatShape("ability/Crit", [s = star(kC, 62, 28, 8)](V p) {
        float mark = unite(roundedBox(p, {64, 78}, {6, 20}, 3), circle(p, {64, 44}, 6));
        return cut(starDistance(p, s, kC), mark);
    }));
    out.push_back(flatShape("ability/DamageBlock", [s = kite(1.0f)](V p) {
        // Unlike the slit of armour/Medium, this one runs past the shield's sides at 16 and 112
        // and cuts it in two.
        return cut(polygon(p, s), line(p, {8, 72}, {120, 72}, 6));
    }));
    out.push_back(flatShape("ability/DamageCone", [](V p) {
        float cone = polygon(p, {{12, 64}, {118, 114}, {118, 14}});
        // Both rings are centred on the cone's apex, so the gaps are arcs 58 and 84 units away
        // from it.
        return cut(cut(cone, ring(p, {12, 64}, 58, 4)), ring(p, {12, 64}, 84, 4));
    }));
    out.push_back(flatShape("ability/DamageOverTime", [](V p) {
        float flask = std::min({circle(p, {64, 46}, 36), roundedBox(p, {64, 92}, {12, 18}, 3),
                                roundedBox(p, {64, 112}, {19, 6}, 2)});
        return cut(flask, unite(circle(p, {52, 40}, 8), circle(p, {76, 58}, 6)));
    }));
    out.push_back(flatShape("ability/DoubleStrike", [](V p) {
        return std::min({line(p, {18, 18}, {108, 108}, 6), line(p, {110, 18}, {20, 108}, 6),
                         line(p, {22, 46}, {46, 22}, 5), line(p, {82, 22}, {106, 46}, 5)});
    }));
    out.push_back(flatShape("ability/GreaterHeal", [](V p) {
        return unite(cross(p, {56, 56}, 40, 14), cross(p, {104, 104}, 16, 6));
    }));
    out.push_back(flatShape("ability/Heal", [](V p) { return cross(p, kC, 48, 16); }));
    out.push_back(flatShape("ability/HealingAura",
                            [](V p) { return unite(cross(p, kC, 28, 10), ring(p, kC, 54, 5)); }));
    // The first figure is filled. The second becomes a line: abs(d) - 4 is negative only where d
    // is within 4 of zero, on either side of the outline.
    out.push_back(flatShape("ability/Illusions",
                            [](V p) { return unite(figure(p, 46), std::abs(figure(p, 84)) - 4); }));
    out.push_back(flatShape("ability/LeadershipAura", [](V p) {
        float base = roundedBox(p, {64, 30}, {50, 14}, 4);
        float spikes = std::min({polygon(p, {{14, 40}, {44, 40}, {20, 104}}),
                                 polygon(p, {{44, 40}, {84, 40}, {64, 112}}),
                                 polygon(p, {{84, 40}, {114, 40}, {108, 104}})});
        return cut(unite(base, spikes), circle(p, {64, 30}, 7));
    }));
    out.push_back(flatShape("ability/Lifesteal", [](V p) {
        // At y 64 the circle reaches sqrt(36*36 - 16*16), about 32, to either side of x 64. The
        // triangle's lower corners sit right there, so the drop's sides run on without a step.
        float drop = unite(circle(p, {64, 48}, 36), polygon(p, {{64, 122}, {96, 64}, {32, 64}}));
        return cut(drop, circle(p, {50, 42}, 9));
    }));
    out.push_back(flatShape("ability/MindControl", [](V p) {
        // The two circles overlap from y 42 to 86. The circle of radius 22 cut out below spans
        // just that height, so the white falls into a left and a right part around the pupil.
        float lens = std::max(circle(p, {64, 10}, 76), circle(p, {64, 118}, 76));
        return unite(cut(lens, circle(p, kC, 22)), circle(p, kC, 11));
    }));
    out.push_back(flatShape("ability/Necromancy", [](V p) {
        float stone = unite(roundedBox(p, {64, 54}, {32, 38}, 0), circle(p, {64, 90}, 32));
        float mark = unite(line(p, {64, 56}, {64, 100}, 4), line(p, {50, 84}, {78, 84}, 4));
        return unite(cut(stone, mark), roundedBox(p, {64, 12}, {54, 6}, 2));
    }));
    out.push_back(flatShape("ability/Panic", [](V p) {
        float sign = polygon(p, {{64, 120}, {122, 14}, {6, 14}});
        float mark = unite(roundedBox(p, {64, 70}, {7, 24}, 3), circle(p, {64, 32}, 7));
        return cut(sign, mark);
    }));
    out.push_back(flatShape("ability/RainOfFire", [](V p) {
        return std::min({flame(p, {30, 30}), flame(p, {62, 64}), flame(p, {92, 28})});
    }));
    out.push_back(flatShape("ability/ShieldWall", [](V p) {
        float wall =
            std::min({roundedBox(p, {30, 60}, {20, 42}, 6), roundedBox(p, {64, 64}, {20, 48}, 6),
                      roundedBox(p, {98, 60}, {20, 42}, 6)});
        // Neighbouring shields overlap from x 44 to 50 and from 78 to 84. The slits at 47 and 81
        // run down the middle of those overlaps and part the shields again.
        return cut(wall, unite(line(p, {47, 8}, {47, 120}, 3), line(p, {81, 8}, {81, 120}, 3)));
    }));
    out.push_back(flatShape("ability/Smite", [](V p) {
        return unite(polygon(p, {{78, 124}, {32, 60}, {66, 60}}),
                     polygon(p, {{54, 70}, {98, 70}, {42, 4}}));
    }));
    out.push_back(flatShape("ability/Splash", [](V p) {
        float drops = 1e9f;
        for (int i = 0; i < 6; ++i) {
            // Sixths of a turn: drop 0 is centred on (112, 64), drop 1 on about (88, 106).
            const float a = glm::two_pi<float>() * i / 6.0f;
            drops = std::min(drops, circle(p, kC + V(std::cos(a), std::sin(a)) * 48.0f, 10));
        }
        return std::min({drops, circle(p, kC, 22), ring(p, kC, 34, 3)});
    }));
    out.push_back(flatShape("ability/SplitOnDeath", [](V p) {
        // The max with p.x - 54 keeps only what is left of x 54, and the next line what is right
        // of 74, leaving a gap of 20 units between the halves.
        float left = std::max(circle(p, {54, 64}, 42), p.x - 54);
        float right = std::max(circle(p, {74, 64}, 42), 74 - p.x);
        return unite(left, right);
    }));
    out.push_back(flatShape("ability/SplitShot", [](V p) {
        float shafts = std::min({line(p, {64, 12}, {64, 96}, 4), line(p, {64, 12}, {28, 88}, 4),
                                 line(p, {64, 12}, {100, 88}, 4)});
        // The outer heads take their shafts' own steps as directions, as (28, 88) less (64, 12) is
        // (-36, 76), so each head lies in line with its shaft.
        float heads =
            std::min({head(p, {64, 122}, {0, 1}, 28, 14), head(p, {22, 100}, {-36, 76}, 28, 14),
                      head(p, {106, 100}, {36, 76}, 28, 14)});
        return unite(shafts, heads);
    }));
    out.push_back(flatShape("ability/Stomp", [](V p) {
        float hoof =
            unite(roundedBox(p, {64, 58}, {22, 36}, 9), roundedBox(p, {64, 14}, {58, 5}, 2));
        // A point must be on the ring, above y 18 and more than 34 units from x 64. The ring's top
        // (64, 60) gives 34 for the last and is dropped; (104, 37) gives -6 and stays.
        float waves = std::max({ring(p, {64, 14}, 46, 4), 18 - p.y, 34 - std::abs(p.x - 64)});
        return unite(hoof, waves);
    }));
    out.push_back(
        flatShape("ability/Stun", [a = star({28, 96}, 16, 7, 5), b = star({64, 112}, 16, 7, 5),
                                   c = star({100, 96}, 16, 7, 5)](V p) {
            return std::min({circle(p, {64, 40}, 30), starDistance(p, a, {28, 96}),
                             starDistance(p, b, {64, 112}), starDistance(p, c, {100, 96})});
        }));
    out.push_back(flatShape("ability/Summon", [](V p) {
        return std::min({roundedBox(p, {64, 42}, {28, 22}, 20), circle(p, {32, 78}, 12),
                         circle(p, {53, 96}, 12), circle(p, {75, 96}, 12),
                         circle(p, {96, 78}, 12)});
    }));
    out.push_back(flatShape("ability/SuperiorHealingAura", [](V p) {
        return std::min({cross(p, kC, 22, 8), ring(p, kC, 42, 4), ring(p, kC, 58, 4)});
    }));
    out.push_back(flatShape("ability/Thorns", [s = star(kC, 60, 40, 12)](V p) {
        // The hole's radius of 26 is well inside the star's inner radius of 40, which leaves a
        // closed band under the spikes.
        return cut(starDistance(p, s, kC), circle(p, kC, 26));
    }));
}

}  // namespace kw::icons
