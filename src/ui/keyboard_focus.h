#pragma once

#include <QObject>
#include <QPointer>

#include <span>

class QFocusFrame;
class QWidget;

namespace pomelux {

/// Makes every scroll bar and track bar under `root`, but a list's or a text's own, a keyboard
/// control: Tab and a click give it
/// the focus, the arrows and Page Up/Down move it: Up, Left and Page Up towards its top or left
/// end, Down, Right and Page Down towards the other.
void makeBarsKeyboardControls(QWidget& root);

/// Chains Tab through `regions` in the order given; inside a region its controls keep the order
/// they were made in.
void chainTabOrder(std::span<QWidget* const> regions);

/// Whether the user works a bar from the keyboard now: a bar has the focus and no mouse button
/// is down. A change of such a bar leaves the focus where it is, or the next key would go
/// elsewhere.
bool keyboardWorksABar();

/// A frame around the bar under `root` that has the keyboard focus: the styles draw none of
/// their own on a scroll bar.
class BarFocusFrame : public QObject {
public:
    explicit BarFocusFrame(QWidget& root);

private:
    void follow(QWidget* focused);

    QWidget& m_root;
    QPointer<QFocusFrame> m_frame;
};

}  // namespace pomelux
