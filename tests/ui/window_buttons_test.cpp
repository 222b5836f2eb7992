/*
 * Checks that the lock's button values and the window's named buttons match one to one. The
 * fixture's window is searched by object name, independently of WindowButtons, so the tests see
 * what its calls did to the real widgets. The last test needs no fixture and builds a bare window
 * instead.
 */
#include "support/main_window_fixture.h"
#include "ui/panel_adapters.h"

#include <QPushButton>

#include <stdexcept>

namespace pomelux::test {
namespace {

LockedButton lockedButton(std::size_t index) { return static_cast<LockedButton>(index); }

class WindowButtonsTest : public MainWindowTest {
protected:
    QAbstractButton* button(LockedButton which) const
    {
        // Searches nested children too, and gives null when no button has the name.
        return window->findChild<QAbstractButton*>(lockedButtonName(which));
    }
};

// A lock names its buttons by value; a name the window lacks or holds twice would lock nothing
// or the wrong button.
TEST_F(WindowButtonsTest, EveryLockedButtonIsExactlyOneButtonOfTheWindow)
{
    for (std::size_t i = 0; i < kLockedButtonCount; ++i) {
        const QString name = lockedButtonName(lockedButton(i));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(window->findChildren<QAbstractButton*>(name).size(), 1);
    }
}

TEST_F(WindowButtonsTest, EachValueGreysOnlyItsOwnButton)
{
    WindowButtons buttons(*window);
    for (std::size_t i = 0; i < kLockedButtonCount; ++i) {
        SCOPED_TRACE(lockedButtonName(lockedButton(i)).toStdString());
        buttons.setButtonEnabled(lockedButton(i), false);
        // With i = 2, just j = 2 may be disabled; a value wired to another button fails at both.
        for (std::size_t j = 0; j < kLockedButtonCount; ++j)
            EXPECT_EQ(button(lockedButton(j))->isEnabled(), i != j) << lockedButtonName(lockedButton(j)).toStdString();
        // Without this, button 0 would still be grey when i = 1 expects it enabled.
        buttons.setButtonEnabled(lockedButton(i), true);
        EXPECT_TRUE(button(lockedButton(i))->isEnabled());
    }
}

TEST(WindowButtons, AWindowWithoutALockedButtonIsFoundWhenTheButtonsAreGathered)
{
    QWidget window;
    (new QPushButton(&window))->setObjectName(QStringLiteral("Button117"));
    try {
        WindowButtons buttons(window);
        ADD_FAILURE() << "gathered the buttons of a window that lacks most of them";
    } catch (const std::logic_error& error) {
        // Button117 exists here, so the message must name a button that is absent.
        EXPECT_NE(std::string(error.what()).find("Button152"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace pomelux::test
