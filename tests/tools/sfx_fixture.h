#pragma once
// Runs our sfx tool as the asset build does: a recipe in, a WAV out, its error
// line and exit code kept.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/wav/wav.h"

class SfxRunner : public testing::Test {
protected:
    // out_subdir: a folder under the test's own that the tool must create for its
    // output ("" for none).
    explicit SfxRunner(std::string tag, std::string out_subdir = "")
        : tag_(std::move(tag)), out_subdir_(std::move(out_subdir)) {}

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("fireline_" + tag_ + "_" + std::to_string(::getpid()) + "_" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    struct Run {
        int exit_code = -1;
        std::string err;
        std::filesystem::path out;
    };

    // options go before the recipe, as the build passes them (--loudness DB).
    Run run(const std::string& recipe, const std::string& name = "out", const std::string& options = "") {
        const std::filesystem::path in = dir_ / (name + ".json");
        std::ofstream(in) << recipe;
        Run r;
        r.out = (out_subdir_.empty() ? dir_ : dir_ / out_subdir_) / (name + ".wav");
        const std::filesystem::path err = dir_ / (name + ".err");
        const std::string cmd = std::string("'") + FIRELINE_SFX + "' " + options + " '" + in.string() + "' '" +
                                r.out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(err);
        r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        return r;
    }

    // Failures are recorded without ending the test, and an empty Sound comes back when nothing
    // could be loaded.
    platform::Sound render(const std::string& recipe, const std::string& name = "out") {
        const Run r = run(recipe, name);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        auto s = platform::load_wav_file(r.out);
        EXPECT_TRUE(s.sound) << s.error;
        return s.sound.value_or(platform::Sound{});
    }

    std::filesystem::path dir_;

private:
    std::string tag_, out_subdir_;
};
