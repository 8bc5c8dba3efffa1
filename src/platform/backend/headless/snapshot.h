#pragma once
// The state snapshot of the headless driver: one JSON object with the whole world, the store, the log, host calls,
// sounds and opened addresses. Its members are a fixed contract other tools read.

#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class World;
class RecordingHost;

nlohmann::json snapshot(World& world, const RecordingHost* host);

// A snapshot (or any part of one) as JSON text. Text from outside (a server's titles, a stored name) may be any
// bytes: each sequence that is not UTF-8 is written as U+FFFD, the text around it as it was, so a dump or a
// message about the value always writes.
std::string snapshot_text(const nlohmann::json& value, int indent = -1);

}  // namespace platform
