#pragma once

#include <QObject>
#include <QHash>

class QKeyEvent;
class QWidget;

namespace pomelux {

/// The main window's key preview: an application-level filter that sees every key press and
/// release of the window before the control with the focus does, and never consumes one, so
/// that control still gets the key. A key is the piano's only where it would type nothing and
/// command nothing: not with Ctrl, Alt or the logo key, not a lock key, not into a text field,
/// not while a menu or another popup has the keyboard, not in the menu bar.
class PianoKeyFilter : public QObject {
    Q_OBJECT
public:
    /// Installs itself on the application for the top-level `window`, which must outlive it.
    explicit PianoKeyFilter(QWidget& window);
    ~PianoKeyFilter() override;

signals:
    /// `FormKeyDown`, with the key's Qt key code.
    void keyPressed(int key, bool autoRepeat);
    /// `FormKeyUp`, for a key whose press was the piano's, with the code it went down as.
    void keyReleased(int key, bool autoRepeat);
    /// A key whose press was the piano's came up where keys are not the piano's: in another
    /// window of the program, or where its press would not have been the piano's.
    void keyReleasedElsewhere(int key, bool autoRepeat);
    /// The window lost the keyboard: the releases of keys held now will go elsewhere.
    void keyboardLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isThePianos(const QKeyEvent& key) const;
    void pressed(const QKeyEvent& key);
    void released(const QKeyEvent& key, bool inTheWindow);

    QWidget& m_window;
    QHash<qint64, int> m_held;  // physical keys whose press was the piano's, with the code pressed:
                                // only their releases are
};

}  // namespace pomelux
