/*
 * Keeps the placeholder, which shows while nothing is selected, in step with events: a missing
 * name stays there until the user picks an item or the list is refilled.
 */
#include "ui/name_list.h"

namespace pomelux {

NameList::NameList(const QString& prompt, QWidget* parent) : QComboBox(parent), m_prompt(prompt)
{
    setPlaceholderText(m_prompt);
    // Qt emits activated for user choices only, even when the same item is picked again.
    connect(this, &QComboBox::activated, this, [this] {
        setPlaceholderText(m_prompt);
        emit chosen();
    });
}

void NameList::setNames(const std::vector<std::string>& names)
{
    clear();
    for (const std::string& name : names)
        addItem(QString::fromStdString(name));
    setPlaceholderText(m_prompt);
    setCurrentIndex(-1);
}

void NameList::showMissingChoice(const std::string& name)
{
    setPlaceholderText(QStringLiteral("%1（見つかりません）").arg(QString::fromStdString(name)));
    setCurrentIndex(-1);
}

}  // namespace pomelux
