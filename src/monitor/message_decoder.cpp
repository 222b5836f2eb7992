/*
 * Turns recorded MIDI bytes into the monitor's text. monitorLine writes the time and the bytes in
 * hexadecimal, then hands the kept bytes to describeMessage, which branches on the first byte:
 * system exclusive, another system message or a channel message. The functions for system
 * exclusive and channel messages search constant tables whose rows hold a name and the way to show
 * the data, so a further message of a known form needs just a row.
 */
#include "monitor/message_decoder.h"

#include "midi/midi_vocabulary.h"
#include "score/kana_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pomelux {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string hex(std::uint8_t byte)
{
    // Two digits and the terminating null.
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02X", byte);
    return text.data();
}

std::string hexText(Bytes bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += hex(byte);
    }
    return text;
}

std::string channelText(std::uint8_t status) { return "ch" + std::to_string(channelOf(status)); }

/// Every kana of a code (を and うぉ share 7A); none for the codes no button has.
std::string kanaOfCode(std::uint8_t code)
{
    std::string kana;
    for (const KanaKey& key : KanaTable)
        if (key.code == code)
            kana += (kana.empty() ? "" : "・") + std::string(key.kana);
    return kana.empty() ? "?" : kana;
}

// Chooses how describeChannelMessage words the data bytes; kinds with the same layout share a
// case.
enum class Shape { Note, Controller, Program, Pressure, Bend };

struct ChannelMessage {
    std::uint8_t kind;
    const char* name;
    Shape shape;
};

// kind  name                            shape
constexpr ChannelMessage kChannelMessages[] = {
    {kNoteOff, "ノートオフ", Shape::Note},
    {kNoteOn, "ノートオン", Shape::Note},
    {kPolyPressure, "ポリフォニックキープレッシャー", Shape::Note},
    {kControlChange, "コントロールチェンジ", Shape::Controller},
    {kProgramChange, "プログラムチェンジ", Shape::Program},
    {kChannelPressure, "チャンネルプレッシャー", Shape::Pressure},
    {kPitchBend, "ピッチベンド", Shape::Bend},
};

// A controller that has a name of its own while its value is 0; with another value it is shown as
// a plain control change.
struct ChannelMode {
    std::uint8_t controller;
    const char* name;
};

// controller  name (value 0 implied)
constexpr ChannelMode kChannelModes[] = {
    {kAllSoundOff, "オールサウンドオフ"},
    {kResetAllControllers, "リセットオールコントローラー"},
    {kAllNotesOff, "オールノートオフ"},
};

std::string describeChannelMessage(Bytes b)
{
    // The result is used without a check for the end: describeMessage lets only 80..EF through to
    // here, and the table has a row for each of the seven kinds in that range.
    const auto found = std::ranges::find(kChannelMessages, statusKind(b[0]), &ChannelMessage::kind);
    const std::string channel = channelText(b[0]);
    // A data byte the message lacks reads as 0, so a message cut short is still described without
    // reading past its end.
    const auto data = [&](std::size_t i) { return i < b.size() ? static_cast<int>(b[i]) : 0; };
    switch (found->shape) {
    case Shape::Note:
        return std::string(found->name) + " " + channel + " " + noteName(data(1)) + " ベロシティ " +
               std::to_string(data(2));
    case Shape::Controller:
        // The mode names come before the general form: B0 7B 00 gives "オールノートオフ ch1", but B0 7B 01
        // gives "コントロールチェンジ ch1 123 = 1".
        for (const ChannelMode& mode : kChannelModes)
            if (mode.controller == data(1) && data(2) == 0)
                return std::string(mode.name) + " " + channel;
        return std::string(found->name) + " " + channel + " " + std::to_string(data(1)) + " = " +
               std::to_string(data(2));
    case Shape::Program:
        return std::string(found->name) + " " + channel + " " + hex(static_cast<std::uint8_t>(data(1)));
    case Shape::Pressure:
        return std::string(found->name) + " " + channel + " " + std::to_string(data(1));
    case Shape::Bend:
        // The low seven bits come first, and 8192 is the centre: data 00 40 gives 0 + 128 * 64 -
        // 8192 = 0, and 7F 7F gives 8191.
        return std::string(found->name) + " " + channel + " " + std::to_string(data(1) + 128 * data(2) - 8192);
    }
    return found->name;
}

// Also decides which tails a row accepts: Lyric and OneNumber take exactly one byte, TwoNumbers
// two, XgParameter any number, None nothing. Numbers are shown in decimal, an XgParameter tail in
// hexadecimal.
enum class Tail { None, Lyric, TwoNumbers, OneNumber, XgParameter };

struct SysExMessage {
    std::vector<std::uint8_t> prefix;
    const char* name;
    Tail tail;  // how the bytes after the prefix, before F7, are shown
};

// `head`, a header or a whole message, and `more` after it.
std::vector<std::uint8_t> prefix(std::span<const std::uint8_t> head, std::initializer_list<std::uint8_t> more = {})
{
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), more);
    return bytes;
}

// The module's own command first, then the XG and GM messages of the sound controls; the XG
// parameter change last, as it takes what the rows above it did not.
const SysExMessage kSysExMessages[] = {
    // prefix                                         name                        tail
    {prefix(kModuleSysExHeader, {0x0A, 0x00}), "歌詞", Tail::Lyric},
    {prefix(kXgParameterHeader, {0x02, 0x01, 0x40}), "XG バリエーションタイプ", Tail::TwoNumbers},
    {prefix(kXgParameterHeader, {0x02, 0x40, 0x00}), "XG EQタイプ", Tail::OneNumber},
    {prefix(kXgSystemOn), "XG ON", Tail::None},
    {prefix(kGmSystemOn), "GM ON", Tail::None},
    {prefix(kGmSystemOff), "GM OFF", Tail::None},
    {prefix(kModuleSysExHeader), "NSX-39 コマンド", Tail::XgParameter},
    {prefix(kXgParameterHeader), "XG パラメーター", Tail::XgParameter},
};

std::string describeSysEx(Bytes b)
{
    // back() needs at least one byte; describeMessage has already returned for an empty message.
    const bool ended = b.back() == kSysExEnd;
    for (const SysExMessage& message : kSysExMessages) {
        if (b.size() < message.prefix.size() || !std::equal(message.prefix.begin(), message.prefix.end(), b.begin()))
            continue;
        // The lyric F0 43 79 09 11 0A 00 05 F7 has 9 bytes and a prefix of 7, which leaves 9 - 7 -
        // 1 = 1 byte. Where the prefix is a whole message with its F7, as for GM ON, the count
        // wraps to the largest size_t. That is std::dynamic_extent, for which subspan takes the
        // rest, here nothing.
        const Bytes tail = b.subspan(message.prefix.size(), b.size() - message.prefix.size() - (ended ? 1 : 0));
        const std::string name = message.name;
        // A break leaves only the switch, so a row whose tail does not fit passes the message on
        // to later rows. A lyric command with two codes, 05 06, ends up at the module's general
        // row as "NSX-39 コマンド 0A 00 05 06".
        switch (message.tail) {
        case Tail::None:
            if (tail.empty())
                return name;
            break;
        case Tail::Lyric:
            if (tail.size() == 1 && ended)
                return name + " " + kanaOfCode(tail[0]) + " (" + hex(tail[0]) + ")";
            break;
        case Tail::TwoNumbers:
            if (tail.size() == 2 && ended)
                return name + " " + std::to_string(tail[0]) + "/" + std::to_string(tail[1]);
            break;
        case Tail::OneNumber:
            if (tail.size() == 1 && ended)
                return name + " " + std::to_string(tail[0]);
            break;
        case Tail::XgParameter:
            if (ended)
                return name + " " + hexText(tail);
            break;
        }
    }
    // Reached when no prefix matches, or when the rows that match refuse the tail, as they do
    // without the closing F7.
    return "システムエクスクルーシブ " + std::to_string(b.size()) + " バイト" + (ended ? "" : "（F7 なし）");
}

}  // namespace

std::string noteName(int note)
{
    // Note 72 gives 72 % 12 = 0, "C", and 72 / 12 - 2 = 4; note 0 is C-2 and note 127 is G8. A
    // negative note that is not a multiple of 12 makes at() throw.
    static constexpr std::array<std::string_view, 12> kNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                             "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(kNames.at(static_cast<std::size_t>(note % 12))) + std::to_string(note / 12 - 2);
}

std::string describeMessage(Bytes bytes)
{
    if (bytes.empty())
        return "（状態バイトがなく送られない）";
    const std::uint8_t status = bytes[0];
    if (!isStatusByte(status))
        return "不明（状態バイトなし）";
    // F0 must be taken out before the next test, which treats every status from F0 up as a plain
    // system message and shows just its status byte.
    if (status == kSysExStart)
        return describeSysEx(bytes);
    if (!isChannelStatus(status))
        return "システムメッセージ " + hex(status);
    return describeChannelMessage(bytes);
}

std::string monitorLine(const MonitorEntry& entry)
{
    std::array<char, 32> time{};
    std::snprintf(time.data(), time.size(), "%10.1f ms  ", entry.msSinceConnect);
    std::string line = time.data();
    // Opened, Closed and Reset entries return here, as they carry no bytes to show.
    switch (entry.kind) {
    case MonitorEntry::Kind::Opened:
        return line + "— ポート " + std::to_string(entry.port) + (entry.port < 0 ? "（仮想ポート）" : "") + " を開く";
    case MonitorEntry::Kind::Closed:
        return line + "— ポートを閉じる";
    case MonitorEntry::Kind::Reset:
        return line + "— リセット（全チャンネルにオールサウンドオフとオールノートオフ）";
    case MonitorEntry::Kind::Message:
        break;
    }
    std::string bytes = hexText(entry.kept());
    // The length counts the bytes sent, so it can exceed what kept() returns.
    if (entry.length > MonitorEntry::kKeptBytes)
        bytes += " …";
    // Wide enough for the ten bytes of the longest message of the window.
    constexpr std::size_t kBytesColumn = 30;
    // Ten bytes take 10 * 2 + 9 = 29 characters. Longer text is not cut; it moves the meaning to
    // the right.
    if (bytes.size() < kBytesColumn)
        bytes.resize(kBytesColumn, ' ');
    return line + bytes + "  " + describeMessage(entry.kept());
}

}  // namespace pomelux
