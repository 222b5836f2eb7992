#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace pomelux {

/// Creates a child widget with its objectName and place; the fixed-size window is laid out
/// in pixels, as its design is.
template <typename W, typename... Args>
W* makeChild(QWidget* parent, const char* objectName, QRect geometry, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setGeometry(geometry);
    return widget;
}

/// A hint shown on hover that also names the control for assistive technology.
inline void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(hint);
}

}  // namespace pomelux
