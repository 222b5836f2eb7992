#pragma once

#include <QComboBox>

#include <string>
#include <vector>

namespace pomelux {

/// A drop-down list of ports or sources chosen by name: filled afresh with nothing selected,
/// showing a prompt until the user chooses, and naming a remembered choice that is not listed.
/// Only the user's choice reports `chosen`; filling and selecting from the program do not.
class NameList : public QComboBox {
    Q_OBJECT
public:
    NameList(const QString& prompt, QWidget* parent);

    /// Fills the list afresh; no item is selected afterwards.
    void setNames(const std::vector<std::string>& names);
    /// Selects nothing and says that the chosen `name` is not there now.
    void showMissingChoice(const std::string& name);

signals:
    void chosen();

private:
    QString m_prompt;
};

}  // namespace pomelux
