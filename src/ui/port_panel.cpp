#include "ui/port_panel.h"

#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

namespace pomelux {

namespace {
const QString kNoChoice = QStringLiteral("ポートを選択");
}  // namespace

PortPanel::PortPanel(QWidget* parent) : RegionFrame(QStringLiteral("ＭＩＤＩポート選択"), parent)
{
    m_ports = makeChild<QComboBox>(this, "ComboBox1", {8, 22, 180, 26});
    m_ports->setPlaceholderText(kNoChoice);
    setHint(m_ports, QStringLiteral("MIDIポート一覧"));
    m_refresh = makeChild<QPushButton>(this, "Button153", {192, 22, 44, 26}, QStringLiteral("更新"));
    setHint(m_refresh, QStringLiteral("使用できるMIDIポートリスト更新"));
    m_disconnect = makeChild<QPushButton>(this, "Button139", {240, 22, 44, 26}, QStringLiteral("切断"));
    setHint(m_disconnect, QStringLiteral("接続中のMIDIポートを切断します"));
    m_connect = makeChild<QPushButton>(this, "Button48", {288, 22, 44, 26}, QStringLiteral("接続"));
    setHint(m_connect, QStringLiteral("指定されたMIDIポートに接続します"));

    // Only the user's choice changes the selected port; filling the list does not.
    connect(m_ports, &QComboBox::activated, this, [this] {
        m_ports->setPlaceholderText(kNoChoice);
        emit portChosen();
    });
    connect(m_refresh, &QPushButton::clicked, this, &PortPanel::refreshRequested);
    connect(m_disconnect, &QPushButton::clicked, this, &PortPanel::disconnectRequested);
    connect(m_connect, &QPushButton::clicked, this, &PortPanel::connectRequested);
}

void PortPanel::setPortNames(const std::vector<std::string>& names)
{
    m_ports->clear();
    for (const std::string& name : names)
        m_ports->addItem(QString::fromStdString(name));
    m_ports->setPlaceholderText(kNoChoice);
    m_ports->setCurrentIndex(-1);
}

int PortPanel::selectedIndex() const { return m_ports->currentIndex(); }

void PortPanel::selectPort(int index) { m_ports->setCurrentIndex(index); }

void PortPanel::showMissingChoice(const std::string& name)
{
    m_ports->setPlaceholderText(QStringLiteral("%1（見つかりません）").arg(QString::fromStdString(name)));
    m_ports->setCurrentIndex(-1);
}

bool PortPanel::choosing() const { return m_ports->view()->isVisible(); }

}  // namespace pomelux
