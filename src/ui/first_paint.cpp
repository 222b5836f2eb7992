#include "ui/first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace pomelux {

namespace {

// Widgets paint a window while its first expose event is handled, after the filters have seen
// it: a zero timer started from the filter runs once the picture is done.
class FirstExpose : public QObject {
public:
    FirstExpose(QWindow& window, std::function<void()> then) : QObject(&window), m_then(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, [then = std::move(m_then)] { then(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

}  // namespace

void afterFirstPaint(QWidget& window, std::function<void()> then)
{
    window.winId();  // the window exists on the platform, shown or not
    QWindow* handle = window.windowHandle();
    if (handle->isExposed())
        QTimer::singleShot(0, handle, std::move(then));
    else
        new FirstExpose(*handle, std::move(then));
}

}  // namespace pomelux
