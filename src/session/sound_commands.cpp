/*
 * Turns the sound panel's controls into MIDI messages: effect bars into short messages, the
 * variation, EQ type and system messages into SysEx. Values are read from the controls when a
 * command runs, so no copy is kept here. Choosing a variation only fills in its two number texts;
 * applyVariation() later sends whatever those texts then hold.
 */
#include "session/sound_commands.h"

#include "midi/midi_link.h"
#include "session/command_guard.h"
#include "sound/sound_controls.h"
#include "sound/variation_effect_table.h"

#include <algorithm>
#include <span>
#include <string>

namespace pomelux {

void SoundCommands::chooseVariation(int index)
{
    // A list with nothing selected can give -1, which has to be caught before the cast to an
    // unsigned index.
    if (index < 0 || static_cast<std::size_t>(index) >= VariationEffectTable.size())
        return;
    // An entry without a type leaves both texts as they were.
    if (const auto& type = VariationEffectTable.at(static_cast<std::size_t>(index)).type)
        m_views.sound.setVariationTexts(std::to_string(type->msb), std::to_string(type->lsb));
}

void SoundCommands::sendEffectLevel(int channel, int level)
{
    // The cast keeps only the low eight bits, so the level must already be a MIDI data byte, 0 to
    // 127.
    m.link.sendShort(controlChange(channel, kEffectSendController, static_cast<std::uint8_t>(level)));
}

void SoundCommands::applyVariation()
{
    m.guard.run([this] {
        constexpr int kFull = 127;
        sendEffectLevel(1, kFull);
        const std::uint8_t msb = parseDataByte(m_views.sound.variationMsbText());
        const std::uint8_t lsb = parseDataByte(m_views.sound.variationLsbText());
        m.link.SendSysEx(VariationTypeMessage({msb, lsb}));
        m.link.SendSysEx(VariationFollowUpMessage);
        // Where the amount bar stood elsewhere, its own change sends the level on all three
        // channels before the last two below.
        m_views.sound.showValue(SoundBar::EffectAmount, kFull);
        // A bar already at 127 does not move and so sends nothing itself; the sends below go out
        // either way.
        m_views.sound.setPosition(SoundBar::EffectAmount, kFull);
        sendEffectLevel(2, kFull);
        sendEffectLevel(10, kFull);
    });
}

void SoundCommands::changeSoundBar(SoundBar bar)
{
    m.guard.run([this, bar] {
        const SoundBarSpec& spec = soundBarSpec(bar);
        const int position = m_views.sound.position(bar);
        if (spec.message == BarMessage::ChoosesController)
            m_views.sound.setPosition(SoundBar::ControllerValue, 0);
        // Passed as a function, so the number text is parsed only if soundBarMessages asks for it.
        const auto typedNumber = [this] { return parseDataByte(m_views.sound.controllerNumberText()); };
        for (std::uint32_t message : soundBarMessages(spec, position, typedNumber))
            m.link.sendShort(message);
        if (spec.showsValue)
            m_views.sound.showValue(bar, position);
    });
}

void SoundCommands::chooseEqType(EqType type)
{
    m.guard.run([this, type] { m.link.SendSysEx(EqTypeMessage(type)); });
}

void SoundCommands::sendSystemMessage(SystemMessage message)
{
    m.guard.run([this, message] {
        // The resets are built in the shared buffer; its later bytes stay as they were.
        const std::span<const std::uint8_t> bytes = systemMessageBytes(message);
        // The send below takes only a length, so the bytes must be in the buffer first. std::copy
        // checks no bounds: the buffer must be at least as long as the message.
        std::copy(bytes.begin(), bytes.end(), m.link.sysExBuffer().begin());
        m.link.SendSysEx(bytes.size());
    });
}

}  // namespace pomelux
