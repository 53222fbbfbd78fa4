// The five auras on the game's lane: one bonus per kind and unit, different kinds adding up,
// bonuses kept by allies that walk away and taken back from those in range when the holder
// goes, their clocks and effects.
#include <gtest/gtest.h>

#include "abilities/aura.h"
#include "abilities/leadership_aura.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

// One aura kind as the test units carry it: allies have base damage 10, no regeneration of
// their own and the plain attack interval.
struct Kind {
    const char* holder;
    const char* minionHolder;  // the same kind on a minion, where the templates have one
    float BaseBehaviour::*stat;
    float neutral;  // the stat without the aura
    float change;   // what the aura does to it
    bool Buffs::*flag;
    bool realTime;
};

const Kind kKinds[] = {
    {"Test Healing Aura Holder", "Test Healing Aura Minion", &BaseBehaviour::hpReg, 0, 4,
     &Buffs::healingAura, false},
    {"Test Superior Healing Aura Holder", nullptr, &BaseBehaviour::hpReg, 0, 6,
     &Buffs::superiorHealingAura, true},
    {"Test Command Aura Holder", "Test Command Aura Minion", &BaseBehaviour::bonusDamage, 0, 2,
     &Buffs::commandAura, false},
    {"Test Leadership Aura Holder", nullptr, &BaseBehaviour::bonusDamage, 0, 3,
     &Buffs::leadershipAura, true},
    {"Test Attackspeed Aura Holder", nullptr, &BaseBehaviour::bonusAttackSpeedMultiplier, 1, -0.25f,
     &Buffs::attackSpeedAura, true},
};

// Each case gets its own stretch of the lane, further apart than the units' aggro range (10).
glm::vec3 spot(size_t i) {
    return kOpenLane + glm::vec3(0, 0, 25.0f * static_cast<float>(i));
}
// Out of reach of every spot's units.
constexpr glm::vec3 kAway{35, 0, 0};

class AuraTest : public UnitTest {
protected:
    float stat(const BaseBehaviour& u, const Kind& k) { return u.*k.stat; }
    bool flag(BaseBehaviour& u, const Kind& k) { return u.myBuffs.*k.flag; }
    // Holds `u` at one bonus of `k` (or none), flag and stat agreeing.
    void expectBonus(BaseBehaviour& u, const Kind& k, bool given) {
        EXPECT_FLOAT_EQ(stat(u, k), k.neutral + (given ? k.change : 0.0f)) << u.gameObject().name();
        EXPECT_EQ(flag(u, k), given) << u.gameObject().name();
    }
    void moveTo(BaseBehaviour& u, glm::vec3 at) { u.transform().setPosition(at); }
    int auraChildren(BaseBehaviour& u) {
        int n = 0;
        for (Transform* t : u.transform().children())
            n += t->gameObject().name() == "Aura" && !t->gameObject().isPendingDestroy() ? 1 : 0;
        return n;
    }
};

TEST_F(AuraTest, EachKindBuffsItsHolderAndAlliesOnceAndItsRemovalTakesTheBonusBack) {
    // The holder dies (its abilities are removed), or its whole object goes (a wave's end).
    for (bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "holder dies" : "holder's object destroyed");
        open();
        std::vector<std::pair<Ref<BaseBehaviour>, Ref<BaseBehaviour>>> placed;
        for (size_t i = 0; i < std::size(kKinds); ++i) {
            BaseBehaviour& ally = planted("Test Support Ally", spot(i));
            BaseBehaviour& holder = planted(kKinds[i].holder, spot(i) + glm::vec3(2, 0, 0));
            placed.emplace_back(ally, holder);
        }
        engine().advance(9);  // four passes or more
        for (size_t i = 0; i < std::size(kKinds); ++i) {
            SCOPED_TRACE(kKinds[i].holder);
            expectBonus(*placed[i].first, kKinds[i], true);
            expectBonus(*placed[i].second, kKinds[i], true);
        }
        for (auto& [ally, holder] : placed) {
            if (dies)
                kill(*holder, nullptr);
            else
                engine().destroy(holder->gameObject());
        }
        engine().step();
        for (size_t i = 0; i < std::size(kKinds); ++i) {
            SCOPED_TRACE(kKinds[i].holder);
            expectBonus(*placed[i].first, kKinds[i], false);
            if (dies)
                EXPECT_EQ(placed[i].second->gameObject().getComponent<Aura>(), nullptr);
            else
                EXPECT_FALSE(placed[i].second);
        }
        engine().advance(5);  // and nothing brings it back
        for (size_t i = 0; i < std::size(kKinds); ++i)
            expectBonus(*placed[i].first, kKinds[i], false);
    }
}

TEST_F(AuraTest, HoldersOfOneKindDoNotStackAndTheSurvivorRestoresTheBonus) {
    struct Group {
        Ref<BaseBehaviour> ally, first, second;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        BaseBehaviour& ally = planted("Test Support Ally", spot(i));
        BaseBehaviour& first = planted(kKinds[i].holder, spot(i) + glm::vec3(2, 0, 0));
        BaseBehaviour& second = planted(kKinds[i].holder, spot(i) + glm::vec3(-2, 0, 0));
        groups.push_back({ally, first, second});
    }
    engine().advance(6);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        for (BaseBehaviour* u :
             {groups[i].ally.get(), groups[i].first.get(), groups[i].second.get()})
            expectBonus(*u, kKinds[i], true);
    }
    for (Group& g : groups)
        kill(*g.first, nullptr);
    engine().step();
    engine().advance(2.5);  // the survivor's next pass
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        expectBonus(*groups[i].ally, kKinds[i], true);
        expectBonus(*groups[i].second, kKinds[i], true);
    }
}

TEST_F(AuraTest, DifferentKindsAddUpOnOneUnit) {
    BaseBehaviour& ally = planted("Test Support Ally", kOpenLane);
    for (size_t i = 0; i < std::size(kKinds) - 1; ++i)
        planted(kKinds[i].holder, kOpenLane + glm::vec3(i % 2 ? 2 : -2, 0, i < 2 ? 2 : -2));
    engine().advance(6);
    EXPECT_FLOAT_EQ(ally.hpReg, 4 + 6);
    EXPECT_FLOAT_EQ(ally.bonusDamage, 2 + 3);
    EXPECT_TRUE(ally.myBuffs.healingAura && ally.myBuffs.superiorHealingAura);
    EXPECT_TRUE(ally.myBuffs.commandAura && ally.myBuffs.leadershipAura);
}

// A bonus is not taken back when its unit walks out of range; only a removal of the holder
// takes it back, and only from the allies then in the holder's list.
TEST_F(AuraTest, AnAllyThatWalksAwayKeepsTheBonusAndTheHoldersRemovalSparesIt) {
    struct Group {
        Ref<BaseBehaviour> walker, stayer, holder;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        BaseBehaviour& walker = planted("Test Support Ally", spot(i));
        BaseBehaviour& stayer = planted("Test Support Ally", spot(i) + glm::vec3(0, 0, 3));
        BaseBehaviour& holder = planted(kKinds[i].holder, spot(i) + glm::vec3(2, 0, 0));
        groups.push_back({walker, stayer, holder});
    }
    engine().advance(4);
    for (size_t i = 0; i < std::size(kKinds); ++i)
        expectBonus(*groups[i].walker, kKinds[i], true);
    for (size_t i = 0; i < std::size(kKinds); ++i)
        moveTo(*groups[i].walker, spot(i) + kAway);
    engine().advance(4);  // ally scans and passes that no longer find the walker
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        EXPECT_EQ(groups[i].holder->legionnairesWithinRange.size(), 1u) << "only the stayer";
        expectBonus(*groups[i].walker, kKinds[i], true);
    }
    // Back in range it is not given a second bonus, and out again it still keeps the one.
    for (size_t i = 0; i < std::size(kKinds); ++i)
        moveTo(*groups[i].walker, spot(i));
    engine().advance(4);
    for (size_t i = 0; i < std::size(kKinds); ++i)
        moveTo(*groups[i].walker, spot(i) + kAway);
    engine().advance(3);
    for (Group& g : groups)
        kill(*g.holder, nullptr);
    engine().step();
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        expectBonus(*groups[i].walker, kKinds[i], true);
        expectBonus(*groups[i].stayer, kKinds[i], false);
    }
    // A holder of the kind near the walker adds nothing, and its removal takes nothing that
    // it did not give.
    std::vector<Ref<BaseBehaviour>> seconds;
    for (size_t i = 0; i < std::size(kKinds); ++i)
        seconds.emplace_back(planted(kKinds[i].holder, spot(i) + kAway + glm::vec3(2, 0, 0)));
    engine().advance(4);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        expectBonus(*groups[i].walker, kKinds[i], true);
        EXPECT_EQ(seconds[i]->gameObject().getComponent<Aura>()->unitsGiven(), 1) << "itself";
    }
    for (Ref<BaseBehaviour>& second : seconds)
        kill(*second, nullptr);
    engine().step();
    for (size_t i = 0; i < std::size(kKinds); ++i)
        expectBonus(*groups[i].walker, kKinds[i], true);
}

TEST_F(AuraTest, AHolderThatArrivesLateTakesNothingItDidNotGive) {
    const Kind& command = kKinds[2];
    // A second holder arrives next to an ally the first already buffs, and dies: the ally keeps
    // the first holder's bonus, and no one's stat goes below what it was without auras.
    BaseBehaviour& ally = planted("Test Support Ally", spot(1));
    planted(command.holder, spot(1) + glm::vec3(2, 0, 0));
    engine().advance(3);
    BaseBehaviour& late = planted(command.holder, spot(1) + glm::vec3(-2, 0, 0));
    engine().advance(0.5);  // its first pass: everyone near it but itself carries the kind
    EXPECT_EQ(late.gameObject().getComponent<Aura>()->unitsGiven(), 1);
    kill(late, nullptr);
    engine().step();
    expectBonus(ally, command, true);
}

TEST_F(AuraTest, PausingStallsTheGameTimeAurasOnly) {
    std::vector<Ref<BaseBehaviour>> holders, newcomers;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        holders.emplace_back(planted(kKinds[i].holder, spot(i)));
        newcomers.emplace_back(planted("Test Support Ally", spot(i) + kAway));
    }
    engine().advance(0.5);
    engine().clock().timeScale = 0;
    // The scans count game time and stand still too: hand each holder its newcomer as a scan
    // would have, so the only thing left to run is the aura's own pass.
    for (size_t i = 0; i < std::size(kKinds); ++i)
        holders[i]->legionnairesWithinRange.emplace_back(newcomers[i]->gameObject());
    engine().step(180);  // 3 s of real time
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].holder);
        expectBonus(*newcomers[i], kKinds[i], kKinds[i].realTime);
    }
    engine().clock().timeScale = 1;
}

TEST_F(AuraTest, OnlyTheFirstAuraOfAUnitShowsItsEffectUntilTheAurasEnd) {
    // A holder of two auras: one effect, a child named "Aura" just in front of it.
    BaseBehaviour& both = make("Test Command Aura Holder", spot(0));
    auto& second = static_cast<LeadershipAura&>(
        both.gameObject().addComponent(engine().types().find("LeadershipAura")->create()));
    second.castEffect = engine().findTemplate("Test Support Aura Effect");
    second.auramodifier = 0.3f;
    engine().step();
    both.ownAgent->setEnabled(false);
    engine().advance(0.5);
    EXPECT_TRUE(both.auraInitiated);
    ASSERT_EQ(auraChildren(both), 1);
    GameObject* effect = both.gameObject().findChild("Aura");
    ASSERT_NE(effect, nullptr);
    const glm::vec3 offset = effect->transform().position() - both.transform().position();
    EXPECT_NEAR(offset.x, 0, 1e-4);
    EXPECT_NEAR(offset.y, 0, 1e-4);
    EXPECT_NEAR(offset.z, 0.45, 1e-4);
    EXPECT_FLOAT_EQ(both.bonusDamage, 2 + 3);
    kill(both, nullptr);
    engine().step();
    EXPECT_EQ(auraChildren(both), 0);

    // Without an effect template an aura shows nothing, leaves the unit's effect to a later
    // aura, and buffs as usual.
    BaseBehaviour& plain = make("Test Command Aura Holder", spot(1));
    plain.gameObject().getComponent<Aura>()->castEffect = nullptr;
    engine().step();
    plain.ownAgent->setEnabled(false);
    engine().advance(0.5);
    EXPECT_FALSE(plain.auraInitiated);
    EXPECT_EQ(auraChildren(plain), 0);
    EXPECT_FLOAT_EQ(plain.bonusDamage, 2);

    // On minions only the healing aura hides its effect.
    struct Case {
        const char* holder;
        int effects;
    } cases[] = {{"Test Healing Aura Minion", 0}, {"Test Command Aura Minion", 1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].holder);
        BaseBehaviour& minion = planted(cases[i].holder, spot(i + 2));
        engine().advance(2.5);
        EXPECT_TRUE(minion.auraInitiated);
        EXPECT_EQ(auraChildren(minion), cases[i].effects);
    }
}

TEST_F(AuraTest, AMinionHolderBuffsMinionsUntilMindControlTurnsItToTheLegionnaires) {
    const Kind& command = kKinds[2];
    // Far enough apart that the two sides do not come to blows.
    BaseBehaviour& holder = planted(command.minionHolder, spot(0));
    BaseBehaviour& minion = planted("Test Support Minion", spot(0) + glm::vec3(-3, 0, 0));
    BaseBehaviour& legionnaire = planted("Test Support Ally", spot(0) + glm::vec3(3, 0, 0));
    engine().advance(3);
    expectBonus(minion, command, true);
    expectBonus(legionnaire, command, false);
    holder.gameObject().setTag("Legionnaire");
    holder.mindcontrolled = true;
    holder.StopTagRoutines();
    holder.TagRoutines();
    engine().advance(4.5);
    expectBonus(minion, command, false);
    expectBonus(legionnaire, command, true);
}

TEST_F(AuraTest, ACopyOfABuffedUnitIsBuffedAfresh) {
    const Kind& command = kKinds[2];
    BaseBehaviour& ally = planted("Test Support Ally", spot(0));
    planted(command.holder, spot(0) + glm::vec3(2, 0, 0));
    engine().advance(3);
    expectBonus(ally, command, true);
    // As the build grid is copied at a wave start: the copy takes every field of the original.
    GameObject& copy = engine().instantiate(ally.gameObject(), spot(0) + glm::vec3(0, 0, 2),
                                            glm::quat(1, 0, 0, 0));
    BaseBehaviour& fresh = *copy.getComponent<BaseBehaviour>();
    engine().step();
    fresh.ownAgent->setEnabled(false);
    expectBonus(fresh, command, false);  // the start reset the stat, and its record with it
    engine().advance(4);
    expectBonus(fresh, command, true);
    expectBonus(ally, command, true);
}

}  // namespace
}  // namespace kw::test
