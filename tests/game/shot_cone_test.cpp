#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "guns/gun_table.h"
#include "guns/shot_cone.h"

namespace {

using fireline::GunRow;
using fireline::Hole;
using fireline::ShotCone;

// Mean distance of a burst's holes from the aiming point, over many bursts fired from a cold gun.
double mean_spread(const GunRow& gun, int burst, double interval, int bursts = 400) {
    platform::Random random;
    random.seed(7);
    double sum = 0;
    int n = 0;
    for (int b = 0; b < bursts; ++b) {
        ShotCone cone;
        for (int i = 0; i < burst; ++i) {
            const Hole h = fireline::next_hole(gun, cone, i * interval, random);
            sum += std::hypot(h.x, h.y);
            ++n;
        }
    }
    return sum / n;
}

const GunRow& row(const char* slug) {
    const GunRow* g = fireline::gun_row(slug);
    EXPECT_NE(g, nullptr) << slug;
    return *g;
}

TEST(ShotCone, ABurstSpreadsWiderWithEveryRound) {
    // Burst length against the mean hole distance, for a light gun at its rate (8 frames a round).
    const GunRow& light = row("mg7");
    const int lengths[] = {1, 3, 5, 10, 20};
    std::vector<double> spread;
    for (int n : lengths) spread.push_back(mean_spread(light, n, 8 / 60.0));
    for (std::size_t i = 1; i < spread.size(); ++i)
        EXPECT_GT(spread[i], spread[i - 1] * 1.15) << lengths[i] << " rounds against " << lengths[i - 1];
    // One round lands in the cold cone: two thirds of its radius on average.
    EXPECT_NEAR(spread[0], light.spread * 2 / 3, 0.01);
}

TEST(ShotCone, TheConeClosesBetweenBursts) {
    const GunRow& g = row("mg7");
    platform::Random random;
    random.seed(1);
    ShotCone cone;
    double t = 0;
    for (int i = 0; i < 10; ++i, t += 8 / 60.0) fireline::next_hole(g, cone, t, random);
    const double last = t - 8 / 60.0;
    EXPECT_GT(fireline::cone_radius(g, cone, last + 0.1), g.spread + 0.5);  // within the settle time: still open
    // Rest against the cone left: a table of pauses, each closing it further, until it is cold again.
    const double pauses[] = {0.15, 0.4, 0.8, 1.6};
    double before = fireline::cone_radius(g, cone, last);
    for (double p : pauses) {
        const double r = fireline::cone_radius(g, cone, last + p);
        EXPECT_LE(r, before) << p;
        before = r;
    }
    EXPECT_FLOAT_EQ(fireline::cone_radius(g, cone, last + 0.15 + g.climb * 10 / g.recovery + 0.01), g.spread);
}

TEST(ShotCone, ShortBurstsScoreBetterThanLongOnes) {
    // Thirty rounds as six bursts of five with a second between them, or as one burst: the same gun.
    const GunRow& g = row("mg10");
    auto score = [&](int burst) {
        platform::Random random;
        random.seed(11);
        ShotCone cone;
        int sum = 0;
        double t = 0;
        for (int i = 0; i < 30; ++i) {
            sum += fireline::next_hole(g, cone, t, random).score;
            t += (i + 1) % burst == 0 ? 1.0 : 8 / 60.0;
        }
        return sum;
    };
    EXPECT_GT(score(5), score(30) + 20);
}

TEST(ShotCone, HeavyGunsClimbLessThanLightOnes) {
    // Ten-round bursts: the heavy guns on their tripods group tighter than the light ones.
    const double light = mean_spread(row("mg7"), 10, 8 / 60.0);
    for (const char* heavy : {"mg1", "mg2"}) EXPECT_LT(mean_spread(row(heavy), 10, 8 / 60.0), light * 0.75) << heavy;
}

TEST(ShotCone, RingsScoreTenToSix) {
    struct Case {
        float x, y;
        int score;
    };
    const Case cases[] = {{0, 0, 10},   {0.19f, 0, 10}, {0, 0.21f, 9}, {0.3f, 0.3f, 8},
                          {0.7f, 0, 7}, {0, -0.95f, 6}, {1.0f, 0, 0},  {0.8f, 0.8f, 0}};
    for (const Case& c : cases) EXPECT_EQ(fireline::ring_score(c.x, c.y), c.score) << c.x << "," << c.y;
}

TEST(ShotCone, TheSameSeedPutsTheSameHoles) {
    const GunRow& g = row("pkm");
    auto holes = [&] {
        platform::Random random;
        random.seed(42);
        ShotCone cone;
        std::vector<float> xy;
        for (int i = 0; i < 50; ++i) {
            const Hole h = fireline::next_hole(g, cone, i * 0.1, random);
            xy.insert(xy.end(), {h.x, h.y});
        }
        return xy;
    };
    EXPECT_EQ(holes(), holes());
}

}  // namespace

namespace {

TEST(Stoppage, EveryGunJamsAtItsRateWithAFixedSeed) {
    // 40,000 rounds a gun: the stoppages come within a few standard deviations of the table's rate, half of each
    // kind, and the older designs stop more often than the newer ones.
    for (const fireline::GunRow& g : fireline::gun_table()) {
        platform::Random random;
        random.seed(2024);
        const int rounds = 40000;
        int kinds[3] = {0, 0, 0};
        for (int i = 0; i < rounds; ++i) ++kinds[fireline::stoppage_after(g, random)];
        const double expected = g.jam_rate * rounds, sd = std::sqrt(expected * (1 - g.jam_rate));
        EXPECT_NEAR(kinds[1] + kinds[2], expected, 4 * sd + 1) << g.slug;
        EXPECT_NEAR(kinds[1], kinds[2], 4 * std::sqrt(expected) + 2) << g.slug;
    }
    EXPECT_GT(row("chauchat").jam_rate, 4 * row("pkm").jam_rate);
    EXPECT_GT(row("colt1895").jam_rate, 4 * row("mg4").jam_rate);
}

}  // namespace
