#pragma once
// The state snapshot of the headless driver: one JSON object with the whole world, the store, the log, host calls,
// sounds and opened addresses. Its members are a fixed contract other tools read.

#include <nlohmann/json.hpp>

namespace platform {

class World;
class RecordingHost;

nlohmann::json snapshot(World& world, const RecordingHost* host);

}  // namespace platform
