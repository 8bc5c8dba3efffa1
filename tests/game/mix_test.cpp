// The mix as a player hears it, rendered through OpenAL Soft's loopback device: every gun's full burst with its
// handling sounds and every ambient loop and the music on stays under -1 dBFS; each volume slider silences its
// group without stopping it, and the sliders are kept across a restart.

#include <gtest/gtest.h>

#ifdef FIRELINE_HAS_SDL

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "guns/gun_table.h"
#include "platform/audio/audio_mix.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_log.h"
#include "platform/backend/headless/scenario.h"
#include "platform/backend/sdl/openal_device.h"
#include "platform/ui/controls.h"

namespace {

namespace fs = std::filesystem;
using platform::OpenAlDevice;

// Every ambient loop (switches 6-9 and 18) and the menu music (16) on.
constexpr const char* kAllLoopsOn = "pref checkKontrole bools 0,0,0,0,0,0,1,1,1,1,0,0,0,0,0,0,1,0,1,0";

fs::path fresh_data(const std::string& tag) {
    const fs::path d = fs::temp_directory_path() / ("fireline-mix-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

double peak_dbfs(const std::vector<float>& lr) {
    float p = 0;
    for (float v : lr) p = std::max(p, std::abs(v));
    return p > 0 ? 20 * std::log10(p) : -200;
}

// Plays a script with the loopback device in place of a sound card; the whole output, both channels.
struct Played {
    int exit_code = -1;
    std::string err;
    std::vector<float> lr;
    bool limiter = false;
};

Played play(const std::string& script, const fs::path& data) {
    Played out;
    std::ostringstream err;
    {
        platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err);
        OpenAlDevice* dev = nullptr;
        runner.world_hook = [&](platform::World& w) {
            std::string why;
            platform::OpenAlOptions as_the_game;
            as_the_game.output_limiter = 1;  // as on the sound card
            auto d = OpenAlDevice::open_loopback(44100, platform::LoopbackFormat::float32, as_the_game, &why);
            ASSERT_TRUE(d) << why;
            d->record_frames(true);
            out.limiter = d->limiter();
            dev = d.get();
            w.set_audio(std::move(d));
        };
        runner.before_quit = [&](platform::World&) {
            if (dev) out.lr = dev->take_recording();
        };
        out.exit_code = runner.run_text(script);
    }
    out.err = err.str();
    return out;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The gun's own scenario (it loads, cocks and empties the gun at least once), with every loop switched on.
std::string burst_script(const std::string& slug) {
    std::string s = read_text(fs::path(FIRELINE_FIXTURE_DIR) / ".." / "scenarios" / ("weapon_" + slug + ".scn"));
    const auto boot = s.find("\nboot");
    if (boot == std::string::npos) return {};
    s.insert(boot + 1, std::string(kAllLoopsOn) + "\n");
    // The recording is taken as the launch quits.
    if (s.find("\nquit") == std::string::npos) s += "\nquit\n";
    return s;
}

TEST(Mix, EveryGunsLoudestBurstStaysUnderMinusOneDbfs) {
    for (const auto& g : fireline::gun_table()) {
        SCOPED_TRACE(g.slug);
        const std::string script = burst_script(g.slug);
        ASSERT_FALSE(script.empty());
        const fs::path data = fresh_data(g.slug);
        const Played p = play(script, data);
        ASSERT_EQ(p.exit_code, 0) << p.err;
        EXPECT_TRUE(p.limiter) << "OpenAL Soft's output limiter is on";
        ASSERT_GT(p.lr.size(), 44100u * 2 * 5) << "several seconds of sound";
        const double peak = peak_dbfs(p.lr);
        std::cout << "mix peak " << g.slug << " " << peak << " dBFS over " << p.lr.size() / 2 / 44100.0 << " s\n";
        EXPECT_LE(peak, -1.0);
        fs::remove_all(data);
    }
}

// The game booted with the loopback device and driven a few script lines at a time, its output taken piece by
// piece.
class LiveGame {
public:
    explicit LiveGame(const fs::path& data)
        : runner_({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err_) {
        runner_.world_hook = [this](platform::World& w) {
            auto d = OpenAlDevice::open_loopback(44100, platform::LoopbackFormat::float32);
            ASSERT_TRUE(d);
            d->record_frames(true);
            dev_ = d.get();
            w.set_audio(std::move(d));
        };
    }
    bool run(const std::string& lines) {
        const int code = runner_.run_text(lines);
        EXPECT_EQ(code, 0) << lines << "\n" << err_.str();
        return code == 0;
    }
    // The peak of what the next lines play (both channels).
    double peak_of(const std::string& lines) {
        dev_->take_recording();
        run(lines);
        return peak_dbfs(dev_->take_recording());
    }
    platform::World& world() { return runner_.session().world(); }
    // Moves a slider of the SOUND page as a player would: settings open, the page open, the slider set.
    void slide(const std::string& slider, float value) {
        platform::GameObject* panel = world().find_path("PanelSettings");
        ASSERT_NE(panel, nullptr);
        const bool was_open = panel->active_self();
        panel->set_active(true);
        platform::GameObject* page = panel->child("sound/page");
        ASSERT_NE(page, nullptr);
        page->set_active(true);
        panel->child("sound/page/" + slider)->get<platform::Slider>()->set_value(value);
        page->set_active(false);
        panel->set_active(was_open);
        // The new gain reaches a playing voice on the next frame, and OpenAL Soft eases it in over one mix.
        run("frames 2");
    }
    std::size_t voices() const { return dev_->voice_count(); }

private:
    std::ostringstream err_;
    platform::ScenarioRunner runner_;
    OpenAlDevice* dev_ = nullptr;
};

constexpr double kSilent = -120;

// Each slider at 0 leaves its group silent in the mix while its sources go on (a slider never stops a sound; the
// on/off switches do that), and the sliders' places come back after a restart.
TEST(Volume, EachSliderSilencesItsGroupWithoutStoppingItAndIsKept) {
    const fs::path data = fresh_data("volume");
    {
        LiveGame g(data);
        ASSERT_TRUE(g.run(std::string("fresh\nseed 3\npref PrviPut string no\n"
                                      "pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12\n") +
                          kAllLoopsOn + "\nboot\nframes 100\ntap Canvas/ContinueBtn\nframes 3\nseconds 1"));
        // Each group is heard alone: the others' sliders go to 0 first. The menu's music:
        EXPECT_GT(g.peak_of("frames 30"), -40) << "the menu";
        for (const char* other : {"ambience", "handling", "reports"}) g.slide(other, 0);
        EXPECT_GT(g.peak_of("frames 30"), -40) << "the menu music";
        for (const char* slider : {"music", "master"}) {
            SCOPED_TRACE(slider);
            g.slide(slider, 0);
            EXPECT_LT(g.peak_of("frames 30"), kSilent);
            platform::GameObject* menu = g.world().find_path("InitMenu/_init_menu");
            ASSERT_NE(menu, nullptr);
            auto* music = menu->get<platform::AudioSource>();
            EXPECT_TRUE(music->is_playing()) << "silent, not stopped";
            g.slide(slider, 100);
            EXPECT_GT(g.peak_of("frames 30"), -40) << "back at once";
        }
        // The gun view: the ambient loops alone, then the cover's sound alone, then the reports alone.
        g.slide("music", 0);
        ASSERT_TRUE(g.run("message InitMenu/Panel_main-menu2 choose 5\nframes 12"));
        EXPECT_LT(g.peak_of("frames 30"), kSilent) << "every slider but the master at 0";
        g.slide("ambience", 100);
        EXPECT_GT(g.peak_of("frames 30"), -40) << "the ambient loops";
        const std::size_t loops = g.voices();
        EXPECT_GE(loops, 5u);
        g.slide("ambience", 0);
        EXPECT_LT(g.peak_of("frames 30"), kSilent);
        EXPECT_EQ(g.voices(), loops) << "every loop still plays";
        const std::string cover = "tap InitMain/MasterParent/mg1/cover_pivot/cover\nframes 20";
        g.slide("handling", 100);
        EXPECT_GT(g.peak_of(cover), -40) << "the cover opens";
        g.slide("handling", 0);
        EXPECT_LT(g.peak_of(cover), kSilent) << "and closes unheard";
        ASSERT_TRUE(g.run(cover + "\ntap InitMenuMain/panel_gun_menu/btn_gun_meny_4\nframes 20\n"
                                  "drag InitMain/MasterParent/mg1/rel_button_pivot/rel_button -180 0 12\nframes 5\n"
                                  "swipe InitMain/MasterParent/mg1/selector_pivot/lock/selector -80 0"));
        const std::string burst = "hold InitMain/MasterParent/mg1/trigger_pivot/trigger 20\nframes 5";
        g.slide("reports", 100);
        EXPECT_GT(g.peak_of(burst), -30) << "reports";
        g.slide("reports", 0);
        const auto shots = g.world().service<platform::SoundLog>().count("weapons/mg1/shot");
        EXPECT_LT(g.peak_of(burst), kSilent);
        EXPECT_GT(g.world().service<platform::SoundLog>().count("weapons/mg1/shot"), shots) << "the shots still play";
        // Places of every slider, kept.
        const std::pair<const char*, float> places[] = {
            {"master", 80}, {"reports", 60}, {"handling", 40}, {"ambience", 20}, {"music", 0}};
        for (const auto& [slider, v] : places) g.slide(slider, v);
        ASSERT_TRUE(g.run("frames 2\nquit"));
    }
    LiveGame again(data);
    ASSERT_TRUE(again.run("boot\nframes 100\ntap Canvas/ContinueBtn\nframes 3"));
    const auto& mix = again.world().service<platform::AudioMix>();
    EXPECT_FLOAT_EQ(mix.volume("master"), 0.8f);
    EXPECT_FLOAT_EQ(mix.volume("reports"), 0.6f);
    EXPECT_FLOAT_EQ(mix.volume("handling"), 0.4f);
    EXPECT_FLOAT_EQ(mix.volume("ambience"), 0.2f);
    EXPECT_FLOAT_EQ(mix.volume("music"), 0.0f);
    const auto* slider = again.world().find_path("PanelSettings/sound/page/reports");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->get<platform::Slider>()->value, 60) << "the slider shows it";
    fs::remove_all(data);
}

}  // namespace

#endif
