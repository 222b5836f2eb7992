// The song's shortcuts typed through the X server on an Xvfb of the test's own: a save, a slot
// moved with the mouse, and the quit that asks about the change.

#include "support/temporary_directory.h"
#include "x11/x11_window_test.h"
#include "x11/x_keyboard.h"
#include "x11/x_pointer.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace pomelux::test {
namespace {

// Hang guard only: each key reaches the window within milliseconds.
constexpr int kWithinMs = 10000;

class SongKeys : public X11WindowTest<> {
protected:
    void chord(const char* modifier, const char* key)
    {
        m_keyboard->press(modifier);
        m_keyboard->press(key);
        m_keyboard->release(key);
        m_keyboard->release(modifier);
    }

    std::unique_ptr<XKeyboard> m_keyboard;
};

TEST_F(SongKeys, SaveThenAMovedSlotThenCtrlQAsksToSaveTheChange)
{
    openWindow("type");
    m_keyboard = std::make_unique<XKeyboard>(m_server.display());
    XPointer pointer(m_server.display());
    ASSERT_TRUE(m_keyboard->connected() && pointer.connected());
    TemporaryDirectory folder;
    const QString song = QString::fromStdString((folder.path() / "song.kns").string());
    m_dialogs.chosenFile = song;
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), kWithinMs));

    find<QAbstractButton>("Button1")->click();  // あ
    find<QAbstractButton>("Button122")->click();  // into phrase 1
    ASSERT_TRUE(m_window->isWindowModified());
    chord("Control_L", "s");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window->isWindowModified(); }, kWithinMs));
    EXPECT_TRUE(QFileInfo::exists(song));
    EXPECT_EQ(m_window->windowHandle()->title(), QStringLiteral("song.kns - Pomelux　NSX-39専用　ver5.4"));

    auto* bar = find<QScrollBar>("ScrollBar3");
    const QPoint lowerArrow = bar->mapTo(m_window.get(), QPoint(bar->width() / 2, bar->height() - 3));
    pointer.moveTo(static_cast<unsigned long>(m_window->winId()), lowerArrow.x(), lowerArrow.y());
    pointer.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 25; }, kWithinMs));
    find<QAbstractButton>("Button122")->click();  // phrase 2 takes the lower slot
    ASSERT_TRUE(m_window->isWindowModified());
    auto* phraseTwo = find<QLineEdit>("Edit5");
    ASSERT_EQ(phraseTwo->text(), QStringLiteral("あ"));

    // The bar's move gave the read-only Score display the focus; the shortcuts still reach the menu.
    chord("Control_L", "z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return phraseTwo->text().isEmpty(); }, kWithinMs));
    EXPECT_FALSE(m_window->isWindowModified()) << "back as it was saved";
    m_keyboard->press("Control_L");
    chord("Shift_L", "z");
    m_keyboard->release("Control_L");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phraseTwo->text().isEmpty(); }, kWithinMs));
    EXPECT_TRUE(m_window->isWindowModified());

    m_dialogs.saveAnswer = SaveAnswer::Cancel;
    chord("Control_L", "q");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialogs.shown.isEmpty() && m_dialogs.shown.back().startsWith("save"); },
                                kWithinMs));
    EXPECT_EQ(m_dialogs.shown.back(), QStringLiteral("save question: 変更を保存しますか？"));
    EXPECT_FALSE(m_dialogs.shown.contains(QStringLiteral("confirm: 終了しますか？")));
    EXPECT_TRUE(m_window->isVisible()) << "キャンセル keeps the window";
    EXPECT_EQ(m_window->windowHandle()->title(), QStringLiteral("*song.kns - Pomelux　NSX-39専用　ver5.4"));
}

}  // namespace
}  // namespace pomelux::test
