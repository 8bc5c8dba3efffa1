// The desktop's profile and score files: any bytes load (set aside when damaged) and the next save reads back.
#include "desktop_host/local_profile.h"

#include <climits>
#include <cstdlib>
#include <fstream>

#include "common.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratch() / "profile";
    std::error_code ec;
    // Wiping the folder first keeps files left by an earlier input from affecting this one. The
    // desktop folder has to exist before the stream below can create a file in it.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "desktop");
    // The first byte picks the file, the rest is its text.
    if (size == 0) return 0;
    static const char* const files[] = {"desktop/profile.json", "desktop/scores.json", "desktop/results.json"};
    const char* file = files[data[0] % 3];
    // A first byte of 4 picks files[1], the scores. The temporary stream closes at the end of this
    // statement, so the bytes are on disk before anything loads them.
    std::ofstream(dir / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    platform::Log log;
    platform::DataFolder folder(dir);
    {
        fireline::LocalProfile p(&folder, log);
        if (!fireline::clean_profile_name(p.name)) std::abort();
        p.signed_in = true;
        if (!p.save()) std::abort();
        fireline::LocalBoard b(&folder, log);
        for (int board = 0; board < 3; ++board)
            for (const auto& row : b.rows(board)) (void)row;
        const long long seen = b.seen(0).value_or(0);
        // The new count beats the one already seen by 5, unless adding 5 could pass LLONG_MAX;
        // then plain 5 is used, as signed overflow is undefined.
        b.add_count(0, p.name, seen < LLONG_MAX - 5 ? seen + 5 : 5);
        if (b.rows(0).empty()) std::abort();
        fireline::LocalResults r(&folder, log);
        for (auto drill : fireline::kDrills)
            for (const auto& gun : r.guns(std::string(drill))) (void)r.board(gun, std::string(drill));
        const auto kept = r.record(p.name, "mg1", "Ready", {1, 1, 1000000, "replay"});
        if (kept.runs < 1) std::abort();
    }
    // A fresh object has only the file to go by, so signed_in proves the save.
    fireline::LocalProfile back(&folder, log);
    if (!back.signed_in) std::abort();
    return 0;
}
