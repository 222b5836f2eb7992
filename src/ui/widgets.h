#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>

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

/// Tells a button from the others of the same caption: its accessible name is the caption and
/// what it belongs to ("停止（読み上げ）"), which still holds the caption a user says back.
inline void nameAmongEqualCaptions(QAbstractButton* button, const QString& belongsTo)
{
    button->setAccessibleName(QStringLiteral("%1（%2）").arg(button->text(), belongsTo));
}

/// A line edit whose selection shows as strongly when its window is not the active one: the
/// sung syllable is marked by selecting it while another window (the piano roll) may be active.
inline void keepSelectionVisible(QLineEdit* edit)
{
    QPalette palette = edit->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    edit->setPalette(palette);
}

/// Marks `length` characters from `start` of a line edit by selecting them, without taking
/// the focus: the mark must not move the keyboard away from where the user is typing.
inline void markCharacters(QLineEdit* edit, int start, int length)
{
    // The text may be shorter than what is marked (a lyric box not refreshed since the bank
    // changed): the mark covers what is there.
    const auto shown = static_cast<int>(edit->text().size());
    if (length > 0 && start >= 0 && start < shown)
        edit->setSelection(start, std::min(length, shown - start));
    else
        edit->deselect();
}

}  // namespace pomelux
