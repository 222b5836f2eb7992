#pragma once

#include "session/command_context.h"

namespace pomelux {

class NamedHandlers;
class ReceiveControls;
class SerialPort;
class SlotControls;
class VoiceSource;

/// The serial panel's command: the receive loop that lets electronics play the program.
class SerialCommands {
public:
    struct Views {
        SerialPort& port;
        SlotControls& slotControls;
        VoiceSource& voice;
        ReceiveControls& receive;
    };

    /// `handlers`: what the link runs by name.
    SerialCommands(const CommandContext& context, const Views& views, NamedHandlers& handlers)
        : m(context), m_views(views), m_handlers(handlers)
    {
    }

    /// "受信": the serial receive loop, buttons locked, until "停止" or the window closes.
    void receiveSerial();
    /// Ends the receive loop at the end of its pass.
    void stopSerialReceive();

private:
    CommandContext m;
    Views m_views;
    NamedHandlers& m_handlers;
};

}  // namespace pomelux
