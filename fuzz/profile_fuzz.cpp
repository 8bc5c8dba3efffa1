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
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "desktop");
    // The first byte picks the file, the rest is its text.
    if (size == 0) return 0;
    const char* file = data[0] & 1 ? "desktop/scores.json" : "desktop/profile.json";
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                      static_cast<std::streamsize>(size - 1));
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
        b.add_count(0, p.name, seen < LLONG_MAX - 5 ? seen + 5 : 5);
        if (b.rows(0).empty()) std::abort();
    }
    fireline::LocalProfile back(&folder, log);
    if (!back.signed_in) std::abort();
    return 0;
}
