/*
 * Lays out the port list and its three buttons in one row and passes what the user does on to the
 * panel's owner. No port is opened, closed or looked up here: the owner answers the requests and
 * hands the names back through setPortNames().
 */
#include "ui/port_panel.h"

#include "ui/name_list.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace pomelux {

PortPanel::PortPanel(QWidget* parent) : RegionFrame(QStringLiteral("ＭＩＤＩポート選択"), parent)
{
    // Controls stand 4 pixels apart: 8 + 180 + 4 = 192, then 240 and 288, so widening one means
    // moving those to its right.
    m_ports = makeChild<NameList>(this, "ComboBox1", {8, 22, 180, 26}, QStringLiteral("ポートを選択"));
    setHint(m_ports, QStringLiteral("MIDIポート一覧"));
    m_refresh = makeChild<QPushButton>(this, "Button153", {192, 22, 44, 26}, QStringLiteral("更新"));
    setHint(m_refresh, QStringLiteral("使用できるMIDIポートリスト更新"));
    m_disconnect = makeChild<QPushButton>(this, "Button139", {240, 22, 44, 26}, QStringLiteral("切断"));
    setHint(m_disconnect, QStringLiteral("接続中のMIDIポートを切断します"));
    m_connect = makeChild<QPushButton>(this, "Button48", {288, 22, 44, 26}, QStringLiteral("接続"));
    setHint(m_connect, QStringLiteral("指定されたMIDIポートに接続します"));

    connect(m_ports, &NameList::chosen, this, &PortPanel::portChosen);
    connect(m_refresh, &QPushButton::clicked, this, &PortPanel::refreshRequested);
    connect(m_disconnect, &QPushButton::clicked, this, &PortPanel::disconnectRequested);
    connect(m_connect, &QPushButton::clicked, this, &PortPanel::connectRequested);
}

void PortPanel::setPortNames(const std::vector<std::string>& names) { m_ports->setNames(names); }

// -1 when no entry is current, so test it before using it as an index.
int PortPanel::selectedIndex() const { return m_ports->currentIndex(); }

void PortPanel::selectPort(int index) { m_ports->setCurrentIndex(index); }

void PortPanel::showMissingChoice(const std::string& name) { m_ports->showMissingChoice(name); }

// The view is visible only while the drop-down list is open.
bool PortPanel::choosing() const { return m_ports->view()->isVisible(); }

}  // namespace pomelux
