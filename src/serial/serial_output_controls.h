#pragma once

#include <string>

namespace pomelux {

/// TYPE1 writes the scale number at each note on; TYPE2 one byte at note on and one at note off.
enum class SerialFormat { Type1, Type2 };

/// The serial output controls of `GroupBox3`, read at every hook call.
class SerialOutputControls {
public:
    virtual ~SerialOutputControls() = default;
    /// `CheckBox7`, "シリアルポート出力".
    virtual bool outputTicked() const = 0;
    /// `RadioButton9` "TYPE1" or `RadioButton10` "TYPE2".
    virtual SerialFormat format() const = 0;
    /// `CheckBox9`, "+LF" of TYPE1.
    virtual bool type1LineFeed() const = 0;
    /// `CheckBox8`, "+LF" of TYPE2.
    virtual bool type2LineFeed() const = 0;
    /// `Edit25` and `Edit26`: TYPE2's note-on and note-off bytes as hexadecimal text.
    virtual std::string noteOnByteText() const = 0;
    virtual std::string noteOffByteText() const = 0;
};

}  // namespace pomelux
