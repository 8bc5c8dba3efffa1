// The settings file: any bytes open (moved aside when damaged), every value reads, and a save survives a reopen.
#include "platform/store/settings_store.h"

#include <cstdlib>
#include <fstream>

#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.db";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    platform::Log log;
    {
        platform::SettingsStore s(log);
        if (!s.open(file)) std::abort();  // a writable folder always gives a usable file
        for (const auto& [key, value] : s.all()) (void)s.has(key), (void)value;
        s.set_int("fuzz.count", 1);
        s.set_string("fuzz.text", "kept");
        if (!s.save()) std::abort();
    }
    platform::SettingsStore again(log);
    if (!again.open(file) || again.get_string("fuzz.text") != "kept") std::abort();
    return 0;
}
