// Summons, raised corpses, mind control and random buffs: who appears, where, for how long,
// and what the ledger and the match flow count.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "abilities/buff_random_unit.h"
#include "abilities/mind_control.h"
#include "abilities/necromancy.h"
#include "abilities/smite.h"
#include "abilities/summon.h"
#include "tests/abilities/spell_fixture.h"

namespace kw::test {
namespace {

// Places casters for the summon tests, and for the necromancy and mind control tests that derive
// from it. A test first puts targets, corpses and ability settings in place, then creates the
// caster with onSlot and calls start. That order matters, because the first cast falls in the
// single frame start runs, and the assertions right after it read the result. The buff tests
// derive from SpellTest instead and do the same step in their own helper.
class SummonTest : public SpellTest {
protected:
    // A caster standing on a slot of its own, as legionnaires stand on the build grid.
    BaseBehaviour& onSlot(const std::string& templateName, glm::vec3 at) {
        GameObject& slot = engine().createObject("Test Slot");
        slot.transform().setPosition(at);
        BaseBehaviour& unit = make(templateName, at);
        unit.transform().setParent(&slot.transform());
        return unit;
    }
    // The agent goes off only after the frame that casts, so the caster stays at its known
    // position however long the test runs. The shouldWalk flag can still be read, and that is how
    // tests see the cast time.
    void start(BaseBehaviour& unit) {
        engine().step();
        unit.ownAgent->setEnabled(false);
    }
};

TEST_F(SummonTest, ASummonerCallsAUnitBehindItselfFacingThePortalEveryCooldown) {
    // A minion has to be present before the caster starts, since a summoner with no minion does
    // not cast.
    target(kOpenLane + glm::vec3(0, 0, 8), 1e5f);
    BaseBehaviour& caster = onSlot("Spell Summoner", kOpenLane);
    start(caster);
    std::vector<GameObject*> wolves = named("Spell Wolf");
    ASSERT_EQ(wolves.size(), 1u);
    GameObject& wolf = *wolves[0];
    EXPECT_EQ(ability<Summon>(caster).summon, &wolf);
    EXPECT_EQ(wolf.parent(), caster.gameObject().parent());
    EXPECT_TRUE(wolf.compareTag("Legionnaire"));
    // The minion stands on the +z side, so behind the caster is -z, five units from it.
    EXPECT_NEAR(glm::distance(wolf.transform().position(), kOpenLane + glm::vec3(0, 0, -5)), 0,
                1e-3f);
    glm::vec3 toPortal = object("portal 1").transform().position() - wolf.transform().position();
    // Height is dropped so that only the heading counts. A dot product above 0.999 allows an error
    // of about 2.5 degrees.
    toPortal.y = 0;
    EXPECT_GT(glm::dot(wolf.transform().forward(), glm::normalize(toPortal)), 0.999f);
    EXPECT_TRUE(triggered(caster, "spell1"));
    EXPECT_FLOAT_EQ(caster.time, caster.attackSpeed);
    // The caster stands still for its cast time.
    EXPECT_FALSE(caster.shouldWalk);
    // The waits are measured from the first cast and bracket both limits. At 0.95 s the caster
    // still stands and at 1.05 s it walks; 8.85 s more makes 9.9 s with one wolf, and the last 0.1
    // s reaches 10 s and the second wolf.
    engine().advance(0.95);
    EXPECT_FALSE(caster.shouldWalk);
    engine().advance(0.1);
    EXPECT_TRUE(caster.shouldWalk);
    // The next one 10 s after the first, not before.
    engine().advance(8.85);
    EXPECT_EQ(named("Spell Wolf").size(), 1u);
    engine().advance(0.1);
    EXPECT_EQ(named("Spell Wolf").size(), 2u);
}

TEST_F(SummonTest, ASummonFightsForItsCasterAndNeverCountsAsAMinion) {
    // The second template matters most: it is a minion by itself, so the Legionnaire tag checked
    // below has to come from the summoning.
    const char* templates[] = {"Spell Wolf", "Spell Target"};  // a legionnaire, a minion
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        open();
        BaseBehaviour& minion = target(kOpenLane + glm::vec3(0, 0, 8), 1e5f);
        // With the counter at 1, a death wrongly counted as a minion's would show at once as 0.
        // The real minion stays alive throughout, so nothing else should move the counter.
        bank().MinionsLeft(1);
        BaseBehaviour& caster = make("Spell Summoner", kOpenLane);
        // The template is swapped before start, because the first summon happens in that frame.
        ability<Summon>(caster).summonObject = engine().findTemplate(name);
        start(caster);
        // Gold is read after the summoning and before the kill, so the comparison covers just what
        // the death of the summon pays.
        const int gold = bank().Gold();
        ASSERT_TRUE(ability<Summon>(caster).summon);
        GameObject& made = *ability<Summon>(caster).summon;
        EXPECT_EQ(made.name(), name);
        EXPECT_TRUE(made.compareTag("Legionnaire"));
        BaseBehaviour& unit = *made.getComponent<BaseBehaviour>();
        engine().step();
        kill(unit, &minion.gameObject());
        EXPECT_EQ(bank().MinionsLeft(), 1);
        EXPECT_EQ(bank().Gold(), gold);
    }
}

TEST_F(SummonTest, ASummonerWithoutATemplateOrWithoutAMinionSummonsNothing) {
    // Both cases take away one of the two things a summon needs and leave the other, so neither
    // can pass because of the other's absence.
    struct Case {
        const char* what;
        bool withTemplate;
        bool withMinion;
    } cases[] = {{"no template", false, true}, {"no minion", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        if (c.withMinion)
            target(kOpenLane + glm::vec3(0, 0, 8), 1e5f);
        BaseBehaviour& caster = make("Spell Summoner", kOpenLane);
        if (!c.withTemplate)
            ability<Summon>(caster).summonObject = nullptr;
        start(caster);
        // Twelve seconds is longer than the 10 s cooldown, so a later attempt is covered as well
        // as the first. The caster must also be free to walk: an attempt that summons nothing may
        // not hold it for the cast time.
        engine().advance(12);
        EXPECT_TRUE(named("Spell Wolf").empty());
        EXPECT_FALSE(triggered(caster, "spell1"));
        EXPECT_TRUE(caster.shouldWalk);
    }
}

// Sets up a wave in progress with one living minion, which also serves as the killer. Corpses are
// made before the necromancer that should raise them, since it raises in its first frame. A corpse
// made later waits for a following cooldown.
class NecromancyTest : public SummonTest {
protected:
    // Also called by hand between the cases of a loop, to start again with a fresh scene, minion
    // and dead list.
    void SetUp() override {
        SummonTest::SetUp();
        // A count of minions above 0 keeps the dead list of the wave.
        bank().MinionsLeft(5);
        minion = target(kOpenLane + glm::vec3(0, 0, 8), 1e5f);
    }
    // The reference stays usable after the kill: a fallen legionnaire's object remains in the
    // scene, and its amountOfRessurects is read later.
    BaseBehaviour& corpse(glm::vec3 at) {
        BaseBehaviour& unit = planted("Spell Wolf", at);
        kill(unit, &minion->gameObject());
        return unit;
    }
    // The amount is a limit on the corpse's total raises, shared by the necromancers around it,
    // and has to be set before start because the first raise happens there.
    BaseBehaviour& necromancer(glm::vec3 at, int amount = 3) {
        BaseBehaviour& unit = onSlot("Spell Necromancer", at);
        ability<Necromancy>(unit).amount = amount;
        start(unit);
        return unit;
    }
    Ref<BaseBehaviour> minion;
};

TEST_F(NecromancyTest, EachNecromancerRaisesACorpseOnceUntilItsRaisesReachTheAmount) {
    // The expected raises are the smaller of the two numbers. Four necromancers with amount 3 give
    // 3, as the corpse is used up; two with amount 3 give 2, as neither may raise it again.
    struct Case {
        int necromancers;
        int amount;
        int raises;
    } cases[] = {{2, 3, 2}, {3, 3, 3}, {4, 3, 3}, {2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.necromancers << " necromancers, amount " << c.amount);
        // The framework has already run SetUp for the first case, so just the later ones call it.
        // The assertion of one dead legionnaire below depends on this fresh start.
        if (&c != &cases[0])
            SetUp();
        BaseBehaviour& dead = corpse(kOpenLane + glm::vec3(4, 0, 0));
        ASSERT_EQ(flow().DeadLegionnaires.size(), 1u);
        std::vector<Ref<BaseBehaviour>> casters;
        for (int i = 0; i < c.necromancers; ++i)
            casters.emplace_back(
                necromancer(kOpenLane + glm::vec3(-3.0f * static_cast<float>(i), 0, 0), c.amount));
        // Several cooldowns: nobody raises the same corpse twice.
        engine().advance(9);
        EXPECT_EQ(dead.amountOfRessurects, c.raises);
        EXPECT_EQ(named("Spell Skeleton").size(), static_cast<size_t>(c.raises));
        // The skeleton count alone could hide one necromancer raising twice while another raised
        // none. Counting casters whose list holds exactly this corpse shows that the raises came
        // from different ones.
        int raisers = 0;
        for (const Ref<BaseBehaviour>& caster : casters) {
            const std::vector<Ref<GameObject>>& raised =
                ability<Necromancy>(*caster).AlreadySummoned;
            raisers += raised.size() == 1 && raised[0] == &dead.gameObject() ? 1 : 0;
        }
        EXPECT_EQ(raisers, c.raises);
    }
}

TEST_F(NecromancyTest, ARaisedUnitStandsBesideItsCorpseAndIsRemovedFifteenSecondsLater) {
    // The corpse is off the caster's position on both axes, so the place tells which of them the
    // raised unit is set against: the corpse gives (4, 0, -3) from the lane point, the caster
    // would give (0, 0, -5).
    BaseBehaviour& dead = corpse(kOpenLane + glm::vec3(4, 0, 2));
    BaseBehaviour& caster = necromancer(kOpenLane);
    std::vector<GameObject*> raised = named("Spell Skeleton");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NEAR(glm::distance(raised[0]->transform().position(),
                              dead.transform().position() + glm::vec3(0, 0, -5)),
                0, 0.05f);  // it has taken its first step
    EXPECT_EQ(raised[0]->parent(), caster.gameObject().parent());
    EXPECT_TRUE(triggered(caster, "spell1"));
    EXPECT_FALSE(caster.shouldWalk);
    // The two waits bracket the lifetime, at 14.9 s and 15.1 s. The list can then be empty because
    // this necromancer does not raise the same corpse again.
    engine().advance(14.9);
    EXPECT_EQ(named("Spell Skeleton").size(), 1u);
    engine().advance(0.2);
    EXPECT_TRUE(named("Spell Skeleton").empty());
}

TEST_F(NecromancyTest, OnlyTheDeadOfTheCurrentWaveAreRaised) {
    BaseBehaviour& earlier = corpse(kOpenLane + glm::vec3(4, 0, 0));
    // The last minion of the wave dies: the wave's dead are forgotten.
    bank().MinionsLeft(1);
    // The counter was set to 1 just before, so this death takes it to 0 and ends the wave. It is
    // raised to 5 again before the next corpse is made, or that one would not be kept either.
    BaseBehaviour& last = target(kOpenLane + glm::vec3(0, 0, 30));
    kill(last, nullptr);
    EXPECT_TRUE(flow().DeadLegionnaires.empty());
    bank().MinionsLeft(5);
    // This corpse lies as far from the necromancer as the earlier one, on the other side, so
    // distance cannot explain which one is raised.
    BaseBehaviour& current = corpse(kOpenLane + glm::vec3(-4, 0, 0));
    necromancer(kOpenLane);
    engine().advance(8);
    EXPECT_EQ(earlier.amountOfRessurects, 0);
    EXPECT_EQ(current.amountOfRessurects, 1);
    // A raised unit that falls carries the template's name and is never raised itself.
    std::vector<GameObject*> raised = named("Spell Skeleton");
    ASSERT_EQ(raised.size(), 1u);
    kill(*raised[0]->getComponent<BaseBehaviour>(), &minion->gameObject());
    // The total is now 12 s, inside the skeleton's 15 s, so its body still exists and can be read
    // through the plain pointer. The one skeleton counted below is that body, and no second one
    // has appeared.
    engine().advance(4);
    EXPECT_EQ(raised[0]->getComponent<BaseBehaviour>()->amountOfRessurects, 0);
    EXPECT_EQ(named("Spell Skeleton").size(), 1u);
}

TEST_F(NecromancyTest, TheCorpsesANecromancerRaisedLeaveWithItAndWithoutATemplateNothingRises) {
    BaseBehaviour& raisedFrom = corpse(kOpenLane + glm::vec3(4, 0, 0));
    // The Ref turns false once its object is destroyed, so the test can ask about the corpse after
    // it has gone. The plain reference could not be used for that.
    const Ref<GameObject> raisedObject(raisedFrom.gameObject());
    BaseBehaviour& caster = necromancer(kOpenLane);
    ASSERT_EQ(raisedFrom.amountOfRessurects, 1);
    // Made after the first cast, so it is not among the corpses this necromancer raised. With the
    // template then removed, the later passes leave it alone, and it outlives the caster while the
    // raised corpse goes.
    BaseBehaviour& untouched = corpse(kOpenLane + glm::vec3(-4, 0, 0));
    const Ref<GameObject> untouchedObject(untouched.gameObject());
    ability<Necromancy>(caster).summonObject = nullptr;
    engine().advance(8);
    EXPECT_EQ(untouched.amountOfRessurects, 0);
    kill(caster, &minion->gameObject());
    engine().step();
    EXPECT_FALSE(raisedObject);
    EXPECT_TRUE(untouchedObject);
}

// Prepares two minions and a matching count of 2, so taking one leaves the wave running. The
// starting gold is kept for comparison. Changes to the subject must come before controller(),
// because the takeover happens in the controller's first frame.
class MindControlTest : public SummonTest {
protected:
    // The minion nearest to the caster, with 100 of 200 hit points; another behind it.
    void SetUp() override {
        SummonTest::SetUp();
        BaseBehaviour& m = target(kOpenLane + glm::vec3(0, 0, 6));
        m.hitpoint = 100;
        m.baseDamage = 5;
        m.price = 4;
        subject = m;
        other = target(kOpenLane + glm::vec3(0, 0, 15), 1e5f);
        bank().MinionsLeft(2);
        gold = bank().Gold();
    }
    BaseBehaviour& controller() {
        BaseBehaviour& unit = onSlot("Spell Mind Flayer", kOpenLane);
        start(unit);
        return unit;
    }
    Ref<BaseBehaviour> subject, other;
    int gold = 0;
};

TEST_F(MindControlTest, ATakenMinionIsRetaggedPaidForCountedOffAndMadeLargerAndStronger) {
    BaseBehaviour& caster = controller();
    GameObject& o = subject->gameObject();
    EXPECT_TRUE(subject->mindcontrolled);
    EXPECT_TRUE(o.compareTag("Legionnaire"));
    EXPECT_EQ(bank().Gold(), gold + 4);
    EXPECT_EQ(bank().MinionsLeft(), 1);
    EXPECT_EQ(o.parent(), caster.gameObject().parent());
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(o.transform().localScale().z, 1.5f);
    // The maximum grows by half, from 200 to 300, and the subject is then filled up: scaling its
    // current 100 would have given 150. Damage also grows by half, from 5 to 7.5.
    EXPECT_FLOAT_EQ(subject->maxHitPoint, 300);
    EXPECT_FLOAT_EQ(subject->hitpoint, 300);
    EXPECT_FLOAT_EQ(subject->baseDamage, 7.5f);
    ASSERT_EQ(ability<MindControl>(caster).mySubjects.size(), 1u);
    EXPECT_EQ(ability<MindControl>(caster).mySubjects[0], &o);
    // The match flow keeps its own list beside the controller's. The subject can be removed by the
    // build phase as well as by the controller's death.
    ASSERT_EQ(flow().mindcontrolledUnits.size(), 1u);
    // From now on it scans as a legionnaire and goes for the other minion.
    engine().advance(1.5);
    EXPECT_EQ(subject->closestMinion, &other->gameObject());
    // A subject that dies pays no second bounty and is not counted again.
    const int paid = bank().Gold();
    kill(*subject, &other->gameObject());
    EXPECT_EQ(bank().Gold(), paid);
    EXPECT_EQ(bank().MinionsLeft(), 1);
    engine().step();
    EXPECT_FALSE(subject);
}

TEST_F(MindControlTest, AMinionsOwnSpellWaitsUntilItIsTakenOverThenCastsAtMinions) {
    // The component is created by its registered name, as a Smite, which is what makes the cast on
    // the next line valid.
    Component& added = subject->gameObject().addComponent(engine().types().find("Smite")->create());
    auto& smite = static_cast<Smite&>(added);
    smite.damage = 40;
    smite.cooldown = 4;
    subject->baseDamage = 0;  // only the smite hurts
    engine().advance(6);      // a minion's scans never fill closestMinion
    EXPECT_FLOAT_EQ(other->hitpoint, other->maxHitPoint);
    controller();
    engine().advance(6);  // the idle wait is 2 to 5 s, then the wind-up
    const float taken = other->maxHitPoint - other->hitpoint;
    EXPECT_GE(taken, 40 * 1.05f - 1e-3f);
    // The wait is random, so the number of hits is open, but the total must be a whole multiple of
    // 42. The added 0.001 guards against rounding: a total of 41.9995 would otherwise leave a
    // remainder of almost 42 instead of almost 0.
    EXPECT_NEAR(std::fmod(taken + 1e-3f, 40 * 1.05f), 0, 1e-2f);
}

TEST_F(MindControlTest, ABossOrATakenOrDeadMinionIsNeverTaken) {
    struct Case {
        const char* what;
        void (*prepare)(BaseBehaviour&);
    } cases[] = {
        {"boss", [](BaseBehaviour& m) { m.boss = true; }},
        {"already taken", [](BaseBehaviour& m) { m.mindcontrolled = true; }},
        {"dead", [](BaseBehaviour& m) { m.alreadyDiedOnce = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0])
            SetUp();
        // The flag is set before the controller exists, as its first frame would otherwise take
        // the subject. The dead case sets the flag without a real kill, so the tag and the count
        // stay those of a living minion.
        c.prepare(*subject);
        BaseBehaviour& caster = controller();
        engine().advance(5);
        EXPECT_TRUE(subject->gameObject().compareTag("Minion"));
        EXPECT_EQ(bank().Gold(), gold);
        // The second minion is free to be taken in all three cases, yet the count stays at 2 and
        // the subject list empty: the controller does not pass on to it when the nearest is
        // refused.
        EXPECT_EQ(bank().MinionsLeft(), 2);
        EXPECT_TRUE(ability<MindControl>(caster).mySubjects.empty());
    }
}

TEST_F(MindControlTest, TakingTheLastMinionEndsTheWaveAndTheBuildPhaseRemovesTheSubject) {
    // Destroyed instead of killed, so that no bounty mixes into the gold compared below. The count
    // is then set by hand to match the one minion left.
    engine().destroy(other->gameObject());
    engine().step();
    bank().MinionsLeft(1);
    // Set by hand, like the fallen legionnaire below, so that the end of the wave has something to
    // change. A flag already false or a list already empty would prove nothing.
    flow().waveActive = true;
    BaseBehaviour& fallen = planted("Spell Wolf", kOpenLane + glm::vec3(-6, 0, 0));
    kill(fallen, nullptr);
    ASSERT_EQ(flow().DeadLegionnaires.size(), 1u);
    const int income = bank().Income();
    controller();
    EXPECT_EQ(bank().MinionsLeft(), 0);
    EXPECT_TRUE(flow().DeadLegionnaires.empty());
    EXPECT_FALSE(flow().legionniareAggro);
    // The wait for the opponent ends at once offline, and the build phase starts.
    EXPECT_FALSE(flow().waveActive);
    // The gold is the starting sum, plus the subject's price of 4 from the takeover, plus one
    // income from the build phase that follows at once.
    EXPECT_EQ(bank().Gold(), gold + 4 + income);
    engine().step();
    EXPECT_FALSE(subject);
    // The entry stays in the list after its unit is destroyed and only its Ref becomes empty, so
    // code that walks this list has to check the entries.
    ASSERT_EQ(flow().mindcontrolledUnits.size(), 1u);
    EXPECT_FALSE(flow().mindcontrolledUnits[0]);
}

TEST_F(MindControlTest, WhenTheControllerDiesItsSubjectsGoWithoutBeingPaidOrCountedAgain) {
    BaseBehaviour& caster = controller();
    ASSERT_TRUE(subject->mindcontrolled);
    const int paid = bank().Gold();
    // Turned on by hand so that its reset at the controller's death can be seen.
    flow().legionniareAggro = true;
    kill(caster, &other->gameObject());
    engine().step();
    EXPECT_FALSE(subject);
    EXPECT_EQ(bank().Gold(), paid);
    EXPECT_EQ(bank().MinionsLeft(), 1);
    EXPECT_FALSE(flow().legionniareAggro);
    EXPECT_TRUE(other);
    EXPECT_FALSE(other->mindcontrolled);
}

// Places two allies within the buffer's reach, three units to either side, and a third forty units
// away that a draw must leave out. Tests set the stats before the buffer's first frame, then turn
// on legionniareAggro to let the passes begin.
class BuffRandomUnitTest : public SpellTest {
protected:
    void SetUp() override {
        SpellTest::SetUp();
        left = planted("Spell Wolf", kOpenLane + glm::vec3(-3, 0, 0));
        right = planted("Spell Wolf", kOpenLane + glm::vec3(3, 0, 0));
        outsider = planted("Spell Wolf", kOpenLane + glm::vec3(0, 0, 40));
    }
    // The two lists run in parallel: the amount at an index belongs to the stat at the same index.
    BaseBehaviour& buffer(std::vector<std::string> stats, std::vector<float> amounts, int duration,
                          float cooldown) {
        BaseBehaviour& unit = make("Spell Buffer", kOpenLane);
        BuffRandomUnit& b = ability<BuffRandomUnit>(unit);
        b.stats = std::move(stats);
        b.amount = std::move(amounts);
        b.duration = duration;
        b.cooldown = cooldown;
        engine().step();
        unit.ownAgent->setEnabled(false);
        return unit;
    }
    struct Given {
        double at;
        std::string stat;
        BaseBehaviour* unit;
    };
    // The buffs that began during `seconds`, seen as flags that turned on.
    std::vector<Given> givenDuring(double seconds, std::vector<BaseBehaviour*> units) {
        std::vector<Given> out;
        auto flags = [](const BaseBehaviour& u) {
            return std::map<std::string, bool>{{"MovementSpeed", u.myBuffs.mSBuffActive},
                                               {"AttackSpeed", u.myBuffs.aSBuffActive},
                                               {"HealthReg", u.myBuffs.healthregbuff}};
        };
        std::vector<std::map<std::string, bool>> before;
        for (BaseBehaviour* u : units)
            before.push_back(flags(*u));
        const double end = now() + seconds;
        while (now() < end) {
            engine().step();
            for (size_t i = 0; i < units.size(); ++i) {
                std::map<std::string, bool> after = flags(*units[i]);
                for (const auto& [stat, on] : after)
                    if (on && !before[i][stat])
                        out.push_back({now(), stat, units[i]});
                before[i] = after;
            }
        }
        return out;
    }
    Ref<BaseBehaviour> left, right, outsider;
};

TEST_F(BuffRandomUnitTest, OnceTheFightStartsEachStatGoesToOneUnitASecondApartThenTheCooldown) {
    BaseBehaviour& caster =
        buffer({"MovementSpeed", "AttackSpeed", "HealthReg"}, {0.2f, 0.25f, 4}, 5, 10);
    std::vector<BaseBehaviour*> units = {&caster, left.get(), right.get(), outsider.get()};
    EXPECT_TRUE(givenDuring(3, units).empty());  // the legionnaires have not engaged yet
    std::map<BaseBehaviour*, float> speed, interval, regeneration;
    // The draw is random, so the normal values of all four units are stored before any buff, and
    // the lucky unit's value is looked up afterwards.
    for (BaseBehaviour* u : units) {
        speed[u] = u->ownAgent->speed;
        interval[u] = u->attackSpeed;
        regeneration[u] = u->hpReg;
    }
    flow().legionniareAggro = true;
    const double engaged = now();
    std::vector<Given> given = givenDuring(2.5, units);
    ASSERT_EQ(given.size(), 3u);
    const char* order[] = {"MovementSpeed", "AttackSpeed", "HealthReg"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(given[i].stat, order[i]);
        EXPECT_NEAR(given[i].at - engaged, static_cast<double>(i), 0.05);
        EXPECT_NE(given[i].unit, outsider.get());
    }
    EXPECT_TRUE(triggered(caster, "spell2"));
    // The first two amounts are shares taken off: 0.2 leaves 0.8 of the speed and 0.25 leaves 0.75
    // of the attack interval. The regeneration amount is added as it is.
    EXPECT_FLOAT_EQ(given[0].unit->ownAgent->speed, speed[given[0].unit] * 0.8f);
    EXPECT_FLOAT_EQ(given[1].unit->attackSpeed, interval[given[1].unit] * 0.75f);
    EXPECT_FLOAT_EQ(given[2].unit->hpReg, regeneration[given[2].unit] + 4);
    // Nothing more until the cooldown after the pass; every change is taken back on time.
    EXPECT_TRUE(givenDuring(10, units).empty());
    for (BaseBehaviour* u : units) {
        EXPECT_FLOAT_EQ(u->ownAgent->speed, speed[u]);
        EXPECT_FLOAT_EQ(u->attackSpeed, interval[u]);
        EXPECT_FLOAT_EQ(u->hpReg, regeneration[u]);
    }
    // This window runs from about 12.5 s to 13.5 s after the fight began. The next pass starts
    // inside it, and its second stat would come a second later, so exactly one buff is seen.
    EXPECT_EQ(givenDuring(1, units).size(), 1u);
}

TEST_F(BuffRandomUnitTest, TheDrawCoversTheCasterAndItsAlliesAndNobodyElse) {
    // A short duration and cooldown give many draws in 40 s, which makes it very unlikely that a
    // valid candidate is missed. The enemy is nearer than the allies, so its side must exclude it;
    // the outsider is an ally and distance must.
    BaseBehaviour& caster = buffer({"HealthReg"}, {1}, 1, 0.5f);
    BaseBehaviour& enemy = target(kOpenLane + glm::vec3(0, 0, 2), 1e5f);
    flow().legionniareAggro = true;
    std::map<BaseBehaviour*, int> picks;
    for (const Given& g :
         givenDuring(40, {&caster, left.get(), right.get(), outsider.get(), &enemy}))
        picks[g.unit] += 1;
    EXPECT_GT(picks[&caster], 0);
    EXPECT_GT(picks[left.get()], 0);
    EXPECT_GT(picks[right.get()], 0);
    EXPECT_EQ(picks[outsider.get()], 0);
    EXPECT_EQ(picks[&enemy], 0);
}

TEST_F(BuffRandomUnitTest, AStatEveryCandidateCarriesIsDrawnAgainUntilSomeoneIsFree) {
    engine().destroy(left->gameObject());
    engine().destroy(right->gameObject());
    engine().step();
    BaseBehaviour& caster = buffer({"AttackSpeed", "AttackSpeed"}, {0.5f, 0.5f}, 3, 30);
    const float interval = caster.attackSpeed;
    engine().advance(1.6);  // the ally scan has seen the others go
    ASSERT_TRUE(caster.legionnairesWithinRange.empty());
    flow().legionniareAggro = true;
    const double engaged = now();
    std::vector<Given> given = givenDuring(2.9, {&caster});
    // The caster is the only candidate and carries the first buff for 3 s, so the second finds
    // nobody free within 2.9 s. The interval is half, not a quarter: the two do not add up.
    ASSERT_EQ(given.size(), 1u);
    EXPECT_NEAR(given[0].at - engaged, 0, 0.05);
    EXPECT_FLOAT_EQ(caster.attackSpeed, interval * 0.5f);
    // The first ends after 3 s and the second, drawn again once a second, follows it within
    // a second (in the same frame, the flag never seen off): still on at 5 s, off by 7.1 s.
    engine().advance(5 - (now() - engaged));
    EXPECT_TRUE(caster.myBuffs.aSBuffActive);
    EXPECT_FLOAT_EQ(caster.attackSpeed, interval * 0.5f);
    engine().advance(7.1 - (now() - engaged));
    EXPECT_FALSE(caster.myBuffs.aSBuffActive);
    EXPECT_FLOAT_EQ(caster.attackSpeed, interval);
}

TEST_F(BuffRandomUnitTest, AFrozenCasterWaitsAndABuffOutlivesACasterThatDies) {
    BaseBehaviour& caster = buffer({"MovementSpeed"}, {0.5f}, 5, 30);
    caster.myBuffs.mSBuffActive = true;  // so that the buff goes to an ally
    caster.froozen = true;
    flow().legionniareAggro = true;
    std::vector<BaseBehaviour*> allies = {left.get(), right.get()};
    EXPECT_TRUE(givenDuring(3, allies).empty());
    caster.froozen = false;
    std::vector<Given> given = givenDuring(3, allies);
    ASSERT_EQ(given.size(), 1u);
    BaseBehaviour& ally = *given[0].unit;
    EXPECT_FLOAT_EQ(ally.ownAgent->speed, 6 * 0.5f);
    kill(caster, nullptr);
    // The buff lasts 5 s and began before the caster died, so it has run out by now. The speed has
    // to return to 6 although its giver is gone.
    engine().advance(5);
    EXPECT_FLOAT_EQ(ally.ownAgent->speed, 6);
    EXPECT_FALSE(ally.myBuffs.mSBuffActive);
}

}  // namespace
}  // namespace kw::test
