/*
 * Supplies the fixed content of the effect list: for each position a display name and the MSB and
 * LSB pair of its variation type. The rows are written as a plain array, whose length the compiler
 * counts, then checked against the header's count and copied into the std::array that other code
 * sees. A row carries no index of its own, so inserting, removing or moving one shifts the meaning
 * of the list indexes after it, and the numbers in the trailing comments must follow. Index 14,
 * for example, gives "TEMPO ECHO" with 21, 8.
 */
#include "sound/variation_effect_table.h"

#include <iterator>

namespace pomelux {

namespace {

// "DIST SOFT1" (36) and "OD+DELAY1" (43) share the pair 75, 17: both stay, so that the list
// offers every name.
constexpr VariationEffect kRows[] = {
    // name                          MSB  LSB     index
    {"non",            VariationType{  0,  0}},  // 0
    {"HALL1",          VariationType{  1,  0}},  // 1
    {"ROOM1",          VariationType{  2, 16}},  // 2
    {"STAGE1",         VariationType{  3, 16}},  // 3
    {"PLATE1",         VariationType{  4, 16}},  // 4
    {"WHITE ROOM",     VariationType{ 16,  0}},  // 5
    {"TUNNEL",         VariationType{ 17,  0}},  // 6
    {"CANYON",         VariationType{ 18,  0}},  // 7
    {"BASEMENT",       VariationType{ 19,  0}},  // 8
    {"DELAY LCR1",     VariationType{  5, 16}},  // 9
    {"DELAY LR",       VariationType{  6,  0}},  // 10
    {"ECHO",           VariationType{  7,  0}},  // 11
    {"CROSS DELAY",    VariationType{  8,  0}},  // 12
    {"TEMPO DELAY",    VariationType{ 21,  0}},  // 13
    {"TEMPO ECHO",     VariationType{ 21,  8}},  // 14
    {"TEMPO CROSS",    VariationType{ 22,  0}},  // 15
    {"KARAOKE1",       VariationType{ 20,  0}},  // 16
    {"ER1",            VariationType{  9,  0}},  // 17
    {"GATE REVERB",    VariationType{ 10,  0}},  // 18
    {"REVERS GATE",    VariationType{ 11,  0}},  // 19
    {"CHORUS1",        VariationType{ 66, 17}},  // 20
    {"GM CHORUS1",     VariationType{ 65,  3}},  // 21
    {"CELESTE1",       VariationType{ 66,  0}},  // 22
    {"SYMPHONIC1",     VariationType{ 68, 16}},  // 23
    {"ENS DETUNE",     VariationType{ 87,  0}},  // 24
    {"FLANGER1",       VariationType{ 67,  8}},  // 25
    {"GM FLANGER",     VariationType{ 67,  7}},  // 26
    {"T_FLANGER",      VariationType{107,  0}},  // 27
    {"PHASER1",        VariationType{ 72,  0}},  // 28
    {"T_PHASER",       VariationType{108,  0}},  // 29
    {"DIST HEAVY",     VariationType{ 73,  0}},  // 30
    {"ST DIST",        VariationType{ 73,  8}},  // 31
    {"COMP+DIST1",     VariationType{ 73, 16}},  // 32
    {"OVERDRIVE",      VariationType{ 74,  0}},  // 33
    {"ST OD",          VariationType{ 74,  8}},  // 34
    {"DIST HARD1",     VariationType{ 75, 16}},  // 35
    {"DIST SOFT1",     VariationType{ 75, 17}},  // 36
    {"ST DIST HARD",   VariationType{ 75, 18}},  // 37
    {"ST DIST SOFT",   VariationType{ 75, 19}},  // 38
    {"V_DIST HARD",    VariationType{ 98,  0}},  // 39
    {"AMP SIM1",       VariationType{ 75,  0}},  // 40
    {"ST AMP1",        VariationType{ 75, 20}},  // 41
    {"DST+DELAY1",     VariationType{ 95, 16}},  // 42
    {"OD+DELAY1",      VariationType{ 75, 17}},  // 43
    {"CMP+DST+DLY1",   VariationType{ 96, 16}},  // 44
    {"CMP+OD+DLY1",    VariationType{ 96, 17}},  // 45
    {"V_DST H+DLY",    VariationType{ 98,  1}},  // 46
    {"V_DST S+DLY",    VariationType{ 98,  3}},  // 47
    {"DST+TDLY",       VariationType{100,  0}},  // 48
    {"OD+TDLY",        VariationType{100,  1}},  // 49
    {"CMP+DST+TDL",    VariationType{101,  0}},  // 50
    {"CMP+OD+TDLY1",   VariationType{101,  1}},  // 51
    {"V_DST H+TDLY1",  VariationType{103,  0}},  // 52
    {"V_DST S+TDL1",   VariationType{103,  1}},  // 53
    {"PITCH CHG1",     VariationType{ 80, 16}},  // 54
    {"AUTO WAH1",      VariationType{ 78, 16}},  // 55
    {"AT WAH+DST1",    VariationType{ 78, 17}},  // 56
    {"AT WAH+OD1",     VariationType{ 78, 18}},  // 57
    {"TOUCH WAH1",     VariationType{ 82,  0}},  // 58
    {"TC WAH+DST1",    VariationType{ 82, 16}},  // 59
    {"TC WAH+OD1",     VariationType{ 82, 17}},  // 60
    {"CLAVI TC WAH",   VariationType{ 82, 18}},  // 61
    {"EP TC WAH",      VariationType{ 82, 19}},  // 62
    {"WH+DST+DLY1",    VariationType{ 97, 16}},  // 63
    {"WH+DST+TDLY",    VariationType{102,  0}},  // 64
    {"WH+OD+DLY1",     VariationType{ 97, 17}},  // 65
    {"WH+OD+TDLY1",    VariationType{102,  1}},  // 66
    {"MBAND COMP",     VariationType{105,  0}},  // 67
    {"COMPRESSOR",     VariationType{ 83,  0}},  // 68
    {"NOISE GATE",     VariationType{ 84,  0}},  // 69
    {"ROTARY SP1",     VariationType{ 69, 16}},  // 70
    {"DST+ROT SP",     VariationType{ 69,  1}},  // 71
    {"DST+2ROT SP",    VariationType{ 86,  1}},  // 72
    {"OD+ROT SP",      VariationType{ 69,  2}},  // 73
    {"OD+2ROT SP",     VariationType{ 86,  2}},  // 74
    {"AMP+ROT SP",     VariationType{ 69,  3}},  // 75
    {"AMP+2ROT SP",    VariationType{ 86,  3}},  // 76
    {"DUAL ROT SP1",   VariationType{ 99,  0}},  // 77
    {"TREMOLO1",       VariationType{ 70, 16}},  // 78
    {"GT TREMOLO1",    VariationType{ 71, 20}},  // 79
    {"AUTO PAN1",      VariationType{ 71, 16}},  // 80
    {"",               std::nullopt},            // 81
    {"",               std::nullopt},            // 82
};
// The header states the count separately, so adding or dropping a row means changing both. Indexes
// 0 to 80 are the 81 named rows, and the blank ones at 81 and 82 make 83. Only the length is
// tested here: two swapped rows or a mistyped pair would still compile.
static_assert(std::size(kRows) == kVariationEffectCount, "the effect list has 83 items");

}  // namespace

// The copy keeps the names valid, because each string_view refers to a string literal, which lives
// as long as the program. The initializer is a constant expression, so the table is ready before
// any dynamic initialization runs. A reader must test `type` before using it: "non" at index 0
// holds a real pair, 0, 0, while the blank rows hold none.
const std::array<VariationEffect, kVariationEffectCount> VariationEffectTable = std::to_array(kRows);

}  // namespace pomelux
