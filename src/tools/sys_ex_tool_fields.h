#pragma once

#include <string>

namespace pomelux {

/// The SysEx tool's text fields, by their part in the dialog.
enum class ToolField {
    Command,             // Edit1, read-only "0D"
    Argument1,           // Edit2
    Argument2,           // Edit3
    Argument3,           // Edit4
    Argument4,           // Edit5
    ProgramStatus,       // Edit6, C0-CF
    ProgramMiddle,       // Edit7, 00
    ProgramNumber,       // Edit8, 0-7F
    ProgramResult,       // Edit9
    NoteStatus,          // Edit10, 90-9F
    NoteNumber,          // Edit11, 0-7F
    NoteVelocity,        // Edit12, 0-7F
    NoteResult,          // Edit13
};

/// The SysEx tool's fields as the dialog shows them now.
class SysExToolFields {
public:
    virtual ~SysExToolFields() = default;
    virtual std::string text(ToolField field) const = 0;
    virtual void setText(ToolField field, const std::string& text) = 0;
};

}  // namespace pomelux
