#pragma once

#include <QObject>
#include <QSet>

class QWidget;

namespace pomelux {

/// The main window's key preview: an application-level filter that sees every key press and
/// release of the window before the control with the focus does, and never consumes one, so
/// that control still gets the key.
class PianoKeyFilter : public QObject {
    Q_OBJECT
public:
    /// Installs itself on the application for the top-level `window`, which must outlive it.
    explicit PianoKeyFilter(QWidget& window);
    ~PianoKeyFilter() override;

signals:
    /// `FormKeyDown`, with the key's Qt key code.
    void keyPressed(int key, bool autoRepeat);
    /// `FormKeyUp`.
    void keyReleased(int key, bool autoRepeat);
    /// A key came up in another window of the program: a popup or a message box has the keyboard.
    void keyReleasedElsewhere(int key, bool autoRepeat);
    /// The window lost the keyboard: the releases of keys held now will go elsewhere.
    void keyboardLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QSet<int> m_writing;  // keys pressed in a field whose keys are writing: their releases too
};

}  // namespace pomelux
