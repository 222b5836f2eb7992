#pragma once

#include <QAbstractButton>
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

/// A hint shown on hover. For assistive technology it describes the control; a control with a
/// caption of its own keeps that caption as its name (what a screen reader says and a user of
/// voice control says back), one without is named by its hint.
inline void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && !button->text().isEmpty()) {
        widget->setAccessibleDescription(hint);
        return;
    }
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(hint);
    else
        widget->setAccessibleDescription(hint);
}

}  // namespace pomelux
