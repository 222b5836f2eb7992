/*
 * Checks a serial port wrapper that passes calls on to a device and keeps a lamp in step with
 * whether the port is open. Both partners are fakes that log what they are told, so the tests see
 * the forwarded calls as well as the state.
 */
#include "serial/port_with_lamp.h"
#include "support/fake_serial_controls.h"
#include "support/fake_serial_port.h"

#include <gmock/gmock.h>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;

class PortWithLampTest : public ::testing::Test {
protected:
    // The clock stands still at 0, which gives each logged write the time 0. Device and lamp are
    // declared before the port that is built on them.
    FakeSerialPort device{[] { return 0.0; }};
    FakeSerialLamp lamp;
    PortWithLamp port{device, lamp};
};

// Opening twice and closing twice reaches the device and the lamp once each: a repeated call must
// not be passed on.
TEST_F(PortWithLampTest, TheLampIsLitExactlyWhileThePortIsOpen)
{
    port.open();
    EXPECT_TRUE(lamp.lit);
    port.open();
    EXPECT_TRUE(lamp.lit);
    port.close();
    EXPECT_FALSE(lamp.lit);
    port.close();
    EXPECT_FALSE(lamp.lit);
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
    EXPECT_THAT(lamp.told, ElementsAre(true, false));
}

// The lamp may be told only after the device has opened. Lighting it first and putting it out on
// failure would leave two entries in the log.
TEST_F(PortWithLampTest, AnOpenThatFailsLeavesTheLampOut)
{
    device.openFails = true;
    EXPECT_THROW(port.open(), SerialError);
    EXPECT_FALSE(lamp.lit);
    EXPECT_TRUE(lamp.told.empty());
}

TEST_F(PortWithLampTest, EverythingElseGoesToThePortAsItIs)
{
    SerialSettings settings;
    settings.portName = "/dev/pts/7";
    settings.baudRate = 9600;
    port.applySettings(settings);
    EXPECT_EQ(device.settings(), settings);
    EXPECT_EQ(port.settings(), settings);
    EXPECT_EQ(port.portNames(), device.ports);
    port.open();
    device.receive("1");
    EXPECT_EQ(port.read(), '1');
    EXPECT_EQ(port.read(), std::nullopt);
    port.write("A\n", serialWriteTimeout(2));
    // The fake logs time, bytes in hex and timeout: A and the line feed are 41 0A, and the timeout
    // for two bytes is 1200.
    EXPECT_THAT(device.writes, ElementsAre(FakeSerialPort::Write{0, "41 0A", 1200}));
}

TEST(SerialSettings, StartAt115200Baud8N1WithoutFlowControlOnThePlatformsFirstPort)
{
    const SerialSettings settings;
    EXPECT_EQ(settings.portName, kDefaultSerialPortName);
    EXPECT_EQ(settings.baudRate, 115200);
    EXPECT_EQ(settings.dataBits, 8);
    EXPECT_EQ(settings.parity, Parity::None);
    EXPECT_EQ(settings.stopBits, StopBits::One);
    EXPECT_EQ(settings.flowControl, FlowControl::None);
}

}  // namespace
}  // namespace pomelux::test
