#pragma once

#include "monitor/monitor_buffer.h"

#include <cstdint>
#include <span>
#include <string>

namespace pomelux {

/// What a message the program sends means, in the monitor's words: "歌詞 か (05)",
/// "ノートオン ch1 C4 ベロシティ 100", "オールノートオフ ch10", "XG バリエーションタイプ 107/0".
std::string describeMessage(std::span<const std::uint8_t> bytes);

/// A MIDI note's letter name, C4 being note 72 as on the slots' labels.
std::string noteName(int note);

/// One line of the monitor: the time since connect in ms, the bytes in hexadecimal, their meaning.
std::string monitorLine(const MonitorEntry& entry);

}  // namespace pomelux
