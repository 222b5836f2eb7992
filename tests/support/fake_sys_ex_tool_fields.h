/*
 * Keeps the tool's field texts in a map that setText() overwrites and text() reads, so a test can
 * type into fields without a dialog.
 */
#pragma once

#include "tools/sys_ex_tool_fields.h"

#include <map>

namespace pomelux::test {

/// The SysEx tool's fields with the dialog's initial texts.
class FakeSysExToolFields : public SysExToolFields {
public:
    std::string text(ToolField field) const override
    {
        // Looked up with find, so reading a field that has no entry gives an empty text and adds
        // nothing.
        const auto found = texts.find(field);
        return found == texts.end() ? std::string() : found->second;
    }
    void setText(ToolField field, const std::string& text) override { texts[field] = text; }

    std::map<ToolField, std::string> texts{
        {ToolField::Command, "0D"},   {ToolField::Argument1, "0A"}, {ToolField::Argument2, "48"},
        {ToolField::Argument3, "00"}, {ToolField::Argument4, "7F"}, {ToolField::ProgramMiddle, "00"},
    };
};

}  // namespace pomelux::test
