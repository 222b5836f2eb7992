#pragma once

#include <QObject>
#include <QRect>

#include <optional>
#include <vector>

class QWidget;

namespace pomelux {

class QtSettingsStore;

/// Where a tool window's frame goes when it opens: beside the main window where `available` has
/// room for it (to its right, else to its left, level with its top); otherwise where the user
/// left it, when that is still on the screen; otherwise beside the main window narrowed to the
/// room there, when the tool may be as narrow as `smallestFrame`; otherwise against the screen's
/// edge on the roomier side, where it covers the least of the main window.
/// Beside the window, a tool goes below the tools `shown` there already when it fits below them.
QRect toolWindowPlace(const QRect& available, const QRect& mainFrame, const QSize& toolFrame,
                      const QSize& smallestFrame, const std::optional<QRect>& remembered,
                      const std::vector<QRect>& shown = {});

/// Opens the main window's tool windows (the MIDI monitor, the piano roll, any later one) in
/// their place, and remembers where the user leaves each.
class ToolWindowPlacer : public QObject {
    Q_OBJECT
public:
    static constexpr int kGap = 8;  // between the main window and a tool beside it

    ToolWindowPlacer(QWidget& mainWindow, QtSettingsStore& settings);

    /// Shows `tool` (placed first, unless it is shown already), raised and active.
    void show(QWidget& tool);
    /// Remembers the place of every tool shown now, as the main window closes.
    void rememberShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(const QWidget& tool);

    QWidget& m_main;
    QtSettingsStore& m_settings;
    QList<QWidget*> m_tools;
};

}  // namespace pomelux
