#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace pomelux::test {

/// Counts the paints a widget gets, or, given the application, those of every widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject& watched) { watched.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace pomelux::test
