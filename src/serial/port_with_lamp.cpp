#include "serial/port_with_lamp.h"

namespace pomelux {

void PortWithLamp::open()
{
    if (m_port.isOpen())
        return;
    m_port.open();  // one that fails leaves the port closed, and the lamp out
    m_lamp.setLampLit(true);
}

void PortWithLamp::close()
{
    if (!m_port.isOpen())
        return;
    m_port.close();
    m_lamp.setLampLit(false);
}

}  // namespace pomelux
