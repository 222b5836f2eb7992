#pragma once

#include "ui/region_frame.h"

#include <string>
#include <vector>

class QPushButton;

namespace pomelux {

class NameList;

/// "ＭＩＤＩポート選択": the port list and the connect, disconnect and refresh buttons.
class PortPanel : public RegionFrame {
    Q_OBJECT
public:
    explicit PortPanel(QWidget* parent);

    /// Fills the list afresh; no item is selected afterwards.
    void setPortNames(const std::vector<std::string>& names);
    /// The selected item's index, −1 when none is.
    int selectedIndex() const;
    /// Selects item `index` without reporting a choice.
    void selectPort(int index);
    /// Selects nothing and says that the chosen port `name` is not there now.
    void showMissingChoice(const std::string& name);
    /// Whether the list is open for the user to choose from.
    bool choosing() const;

    QPushButton* connectButton() const { return m_connect; }
    QPushButton* disconnectButton() const { return m_disconnect; }

signals:
    void portChosen();
    void refreshRequested();
    void connectRequested();
    void disconnectRequested();

private:
    NameList* m_ports = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_disconnect = nullptr;
    QPushButton* m_connect = nullptr;
};

}  // namespace pomelux
