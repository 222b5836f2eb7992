#include "ui/tool_window_placer.h"

#include "ui/qt_settings_store.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace pomelux {

namespace {

QString placeKey(const QWidget& tool) { return QStringLiteral("windows/") + tool.objectName(); }

/// `place` moved as little as needed to lie inside `available`, its top-left first.
QRect keptInside(QRect place, const QRect& available)
{
    place.moveRight(std::min(place.right(), available.right()));
    place.moveBottom(std::min(place.bottom(), available.bottom()));
    place.moveLeft(std::max(place.left(), available.left()));
    place.moveTop(std::max(place.top(), available.top()));
    return place;
}

/// `place`, or the same place lowered below a tool in its way, when it then meets none and still
/// fits the screen: two tools beside the window stand one above the other where there is room.
QRect clearOf(const QRect& place, const QRect& available, const std::vector<QRect>& shown)
{
    std::vector<int> tops{place.top()};
    for (const QRect& other : shown)
        tops.push_back(other.bottom() + 1 + ToolWindowPlacer::kGap);
    std::sort(tops.begin(), tops.end());
    for (const int top : tops) {
        const QRect lowered(QPoint(place.left(), std::max(top, place.top())), place.size());
        const bool meetsNone = std::none_of(shown.begin(), shown.end(), [&](const QRect& other) { return other.intersects(lowered); });
        if (lowered.bottom() <= available.bottom() && meetsNone)
            return lowered;
    }
    return place;
}

}  // namespace

QRect toolWindowPlace(const QRect& available, const QRect& mainFrame, const QSize& toolFrame,
                      const QSize& smallestFrame, const std::optional<QRect>& remembered, const std::vector<QRect>& shown)
{
    const int gap = ToolWindowPlacer::kGap;
    const int roomRight = available.right() - mainFrame.right() - gap;
    const int roomLeft = mainFrame.left() - available.left() - gap;
    const int top = mainFrame.top();
    if (roomRight >= toolFrame.width())
        return clearOf(keptInside({QPoint(mainFrame.right() + 1 + gap, top), toolFrame}, available), available, shown);
    if (roomLeft >= toolFrame.width())
        return clearOf(keptInside({QPoint(mainFrame.left() - gap - toolFrame.width(), top), toolFrame}, available),
                       available, shown);
    // Most of it on this screen: a place on a screen that has gone is not where the user left it.
    if (remembered && (remembered->intersected(available).width() * 2 > remembered->width()) &&
        (remembered->intersected(available).height() * 2 > remembered->height()))
        return keptInside(QRect(remembered->topLeft(), toolFrame), available);
    // A tool that may be narrower goes beside the window at the width of the room there.
    const int narrowest = std::min(smallestFrame.width(), toolFrame.width());
    const int room = std::max(roomRight, roomLeft);
    if (room >= narrowest) {
        const QSize narrowed(room, toolFrame.height());
        const int left = roomRight >= roomLeft ? mainFrame.right() + 1 + gap : mainFrame.left() - gap - room;
        return clearOf(keptInside({QPoint(left, top), narrowed}, available), available, shown);
    }
    const int x = roomRight >= roomLeft ? available.right() + 1 - toolFrame.width() : available.left();
    return keptInside({QPoint(x, top), toolFrame}, available);
}

ToolWindowPlacer::ToolWindowPlacer(QWidget& mainWindow, QtSettingsStore& settings)
    : QObject(&mainWindow), m_main(mainWindow), m_settings(settings)
{
}

void ToolWindowPlacer::show(QWidget& tool)
{
    if (!m_tools.contains(&tool)) {
        m_tools << &tool;
        tool.installEventFilter(this);
    }
    if (!tool.isVisible()) {
        // A tool of a fixed size takes it from its layout; one the user may resize keeps its own.
        if (QLayout* layout = tool.layout())
            layout->activate();
        // Before it is shown the tool has no frame yet: the main window's is the best guess.
        const QRect mainFrame = m_main.frameGeometry();
        const QSize frameExtra = mainFrame.size() - m_main.geometry().size();
        const QScreen* screen = m_main.screen();
        const QRect available = screen ? screen->availableGeometry() : mainFrame;
        // A tool that sets no least width of its own is not narrowed.
        const QSize smallest = tool.minimumWidth() > 0 ? tool.minimumSize() : tool.size();
        std::vector<QRect> shown;
        for (const QWidget* other : std::as_const(m_tools))
            if (other != &tool && other->isVisible())
                shown.push_back(other->frameGeometry());
        const QRect place = toolWindowPlace(available, mainFrame, tool.size() + frameExtra, smallest + frameExtra,
                                            m_settings.rect(placeKey(tool)), shown);
        if (place.size() != tool.size() + frameExtra)
            tool.resize(place.size() - frameExtra);
        tool.move(place.topLeft());
    }
    tool.show();
    tool.raise();
    tool.activateWindow();
}

void ToolWindowPlacer::rememberShown()
{
    for (const QWidget* tool : std::as_const(m_tools))
        if (tool->isVisible())
            remember(*tool);
}

bool ToolWindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide)
        if (const auto* tool = qobject_cast<QWidget*>(watched); tool && tool->isWindow())
            remember(*tool);
    return QObject::eventFilter(watched, event);
}

void ToolWindowPlacer::remember(const QWidget& tool) { m_settings.setRect(placeKey(tool), tool.frameGeometry()); }

}  // namespace pomelux
