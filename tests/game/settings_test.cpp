/*
 * Checks what a cold start does to the stored settings, along with the weapon catalogue and the
 * scaling of the gun to the screen shape. The start-up tests call cold_Init on a world with a set
 * date, then compare the stored keys with the class-wide fields. Stored values carry over between
 * calls within a test, so the order of the dates matters. The remaining tests need no world and
 * compare plain functions and tables with expected rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unistd.h>

#include "guns/weapon_catalogue.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "settings/save_load_GlobalSettings.h"

namespace {

using namespace platform;
using fireline::save_load_GlobalSettings;

struct GameWorld : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fireline-game-" + std::to_string(::getpid()));
    std::unique_ptr<World> w;
    void SetUp() override {
        std::filesystem::remove_all(dir);
        w = std::make_unique<World>(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080});
        w->random().seed(11);
    }
    void TearDown() override {
        // The world goes first, because it was given this directory to work in and should not
        // outlive it.
        w.reset();
        std::filesystem::remove_all(dir);
    }
    void on(int y, int m, int d) { w->clock().set(make_date_time(y, m, d, 12), w->time().realtime); }
};

TEST_F(GameWorld, FirstRunShufflesOnlyTheFreePositionsOnce) {
    on(2026, 12, 21);
    save_load_GlobalSettings::cold_Init(*w);
    auto order = w->store().get_ints("vr_Oruzja");
    ASSERT_EQ(order.size(), 13u);
    std::vector<int> head(order.begin(), order.begin() + 5);
    // The shuffle may leave the first five in any order, so they are sorted to check only that 0
    // to 4 are all still there.
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int p = 5; p < 13; ++p) EXPECT_EQ(order[static_cast<std::size_t>(p)], p);
    EXPECT_EQ(w->store().get_string("PrviPut"), "no");
    EXPECT_EQ(w->store().get_int("starost_app"), 1);
    EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, 12);

    // Later calls only load the order.
    w->random().seed(99);
    // The generator has a new seed by now, so a second shuffle would most likely show as a
    // different order.
    save_load_GlobalSettings::cold_Init(*w);
    EXPECT_EQ(w->store().get_ints("vr_Oruzja"), order);
    EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja, order);
}

TEST_F(GameWorld, MissingOrderAfterTheFirstRunShowsWeaponOneEverywhere) {
    // This marks the first run as done while no order is stored, which leads to the fallback of
    // thirteen ones.
    w->store().set_string("PrviPut", "no");
    save_load_GlobalSettings::cold_Init(*w);
    EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja, std::vector<int>(13, 1));
}

struct Day {
    int y, m, d;
    int age_after;  // "starost_app" after the call
    int count;      // available positions after the call
};

TEST_F(GameWorld, DayCountAndWeekdayRule) {
    // Mon 21 Dec, Wed 23 Dec, Sat 26 Dec 2026: the third day of use is a Saturday.
    const Day days[] = {{2026, 12, 21, 1, 12}, {2026, 12, 23, 2, 12},
                        {2026, 12, 26, 3, 13}, {2026, 12, 26, 3, 12},  // a second call the same day
                        {2026, 12, 24, 3, 12},                         // the clock set back: no new day
                        {2026, 12, 30, 4, 13},                         // Wednesday
                        {2026, 12, 31, 5, 12}};
    // The rows share one store and build on each other. The 13th position needs a new day, a count
    // of at least three and a Wednesday or Saturday: 23 December fails on the count of 2, and the
    // second call on the 26th fails because the day is no longer new.
    for (const Day& d : days) {
        on(d.y, d.m, d.d);
        save_load_GlobalSettings::cold_Init(*w);
        EXPECT_EQ(w->store().get_int("starost_app"), d.age_after) << d.y << "-" << d.m << "-" << d.d;
        EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, d.count) << d.y << "-" << d.m << "-" << d.d;
    }
    // The last row left the field at 12, yet the stored number is still 13.
    EXPECT_EQ(w->store().get_int("br_dostupnih_o"), 13);
}

TEST_F(GameWorld, LeapYearsLastDayAndNewYearsDayAreOneDay) {
    on(2024, 12, 31);
    save_load_GlobalSettings::cold_Init(*w);
    // The day number is year * 365 + day of the year: 738760 + 366 = 739126 here, and 739125 + 1 =
    // 739126 for the next day.
    EXPECT_EQ(w->store().get_int("danzadnjegpokretanja"), 2024 * 365 + 366);
    on(2025, 1, 1);
    save_load_GlobalSettings::cold_Init(*w);
    EXPECT_EQ(w->store().get_int("danzadnjegpokretanja"), 2025 * 365 + 1);
    EXPECT_EQ(w->store().get_int("starost_app"), 1) << "both dates have the same day number";
    on(2025, 1, 2);
    save_load_GlobalSettings::cold_Init(*w);
    EXPECT_EQ(w->store().get_int("starost_app"), 2);
}

TEST_F(GameWorld, StoredCountersStopAtTheLargestNumberInsteadOfWrapping) {
    on(2026, 12, 21);
    save_load_GlobalSettings::cold_Init(*w);
    w->store().set_int("starost_app", INT_MAX);
    // A Wednesday and a new day, so the count would go up by one if it were not already at its
    // limit.
    on(2026, 12, 23);
    save_load_GlobalSettings::cold_Init(*w);
    EXPECT_EQ(w->store().get_int("starost_app"), INT_MAX);
    EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, 13) << "an old app still counts its Wednesdays";
}

TEST(Catalogue, ToolButtonsPerRow) {
    const auto& t = fireline::weapon_table();
    ASSERT_EQ(t.size(), 13u);
    const std::vector<std::vector<int>> shown = {
        {1, 2, 3, 4, 7}, {1, 2, 3, 4, 7}, {1, 2, 5},    {1, 2, 3, 4}, {1, 3, 4},    {1, 2, 3, 4}, {1, 2, 3, 4},
        {1, 2, 3, 4, 8}, {1, 2, 3, 4},    {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 4}};
    for (int row = 0; row < 13; ++row) {
        std::vector<int> got;
        // Button numbers up to 9 are tried although the largest expected is 8, so an extra button
        // fails the row.
        for (int k = 1; k <= 9; ++k)
            if (fireline::shows_button(t, row, k)) got.push_back(k);
        EXPECT_EQ(got, shown[static_cast<std::size_t>(row)]) << "row " << row;
        EXPECT_EQ(t[static_cast<std::size_t>(row)].size(), 12u);
    }
    EXPECT_EQ(t[4][0], "type 99");
    EXPECT_EQ(fireline::weapon_descriptions()[4][0], "Type 99");
    for (auto& row : fireline::weapon_descriptions())
        EXPECT_EQ(std::count(row[1].begin(), row[1].end(), '\n'), 2) << row[0];
    // The escape takes exactly four hex digits, so the 54 behind it stays ordinary text.
    EXPECT_NE(fireline::weapon_descriptions()[8][1].find("7.62\u00d754mmR"), std::string::npos);
}

struct Aspect {
    float r;
    bool changes;
    float fx, fy;
};

TEST(GunViewFit, WeaponFactorsByAspect) {
    const Aspect cases[] = {{16.f / 9, true, 0.87f, 0.85f},
                            {4.f / 3, true, 1.1f, 1.11f},
                            {2.0f, true, 0.76f, 0.78f},
                            {19.5f / 9, true, 0.76f, 0.78f},
                            {20.f / 9, true, 0.76f, 0.78f},
                            {21.f / 9, true, 0.66f, 0.68f},
                            {1.5f, false, 1, 1},
                            {2.3f, false, 1, 1},
                            {1.76f, false, 1, 1}};
    for (const Aspect& a : cases) {
        // Both start at 1, so the rows without a match also show that the factors are left alone.
        // 1.76 misses 16:9 (1.778) and 2.3 misses 21:9 (2.333), so a ratio has to be close to
        // count.
        float fx = 1, fy = 1;
        EXPECT_EQ(fireline::main_init::weapon_factors(a.r, fx, fy), a.changes) << a.r;
        EXPECT_FLOAT_EQ(fx, a.fx) << a.r;
        EXPECT_FLOAT_EQ(fy, a.fy) << a.r;
    }
}

}  // namespace
