/*
 * Builds a top-level window for choosing a MIDI source, seeing the state of its connection and
 * setting what the keys do. It opens no connection itself: clicks, choices and ticks leave as
 * signals, and the owner answers through the set, select and show methods, which change the
 * widgets without reporting back. The lamp and its timer work as a pair, lit by showActivity() and
 * put out by the timeout or by the loss of the connection.
 */
#include "ui/midi_input_window.h"

#include "ui/lamp.h"
#include "ui/name_list.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace pomelux {

namespace {

struct Control {
    const char* objectName;
    const char* text;
    const char* hint;
};

constexpr Control kRefresh{"MidiInputRefresh", "更新", "使用できるMIDI入力の一覧を更新"};
constexpr Control kDisconnect{"MidiInputDisconnect", "切断", "接続中のMIDI入力を切断します"};
constexpr Control kConnect{"MidiInputConnect", "接続", "選んだMIDI入力に接続します"};
constexpr Control kRestart{"MidiInputRestart", "最初から", "次の鍵盤で最初の文字から歌います"};
constexpr Control kInTurn{"MidiInputInTurn", "歌詞を順に歌う", "鍵盤を押すたびに音声記号を1文字ずつ順に歌います"};
constexpr Control kRecording{"MidiInputRecord", "入力で記録", "弾いた音の高さを次の文字の音階に記録します（1音ずつ元に戻せます）"};
constexpr Control kWithLengths{"MidiInputLengths", "長さも記録", "押していた時間を発声時間に、次の鍵盤までの間を文字間無音に記録します"};

// Works for a widget class whose constructor takes a text and a parent, as QPushButton and
// QCheckBox do. The parent owns the result, so callers may keep the bare pointer.
template <class W>
W* make(QWidget* parent, const Control& control)
{
    auto* widget = new W(QString::fromUtf8(control.text), parent);
    widget->setObjectName(QString::fromLatin1(control.objectName));
    setHint(widget, QString::fromUtf8(control.hint));
    return widget;
}

}  // namespace

MidiInputWindow::MidiInputWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MidiInput"));
    setWindowTitle(QStringLiteral("MIDI入力"));

    m_sources = new NameList(QStringLiteral("入力を選択"), this);
    m_sources->setObjectName(QStringLiteral("MidiInputList"));
    // Together with the policy below, this sizes the list for 24 characters instead of its longest
    // entry, so a long source name cannot widen the window.
    m_sources->setMinimumContentsLength(24);
    m_sources->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setHint(m_sources, QStringLiteral("MIDIキーボードなど、入力元の一覧"));
    QPushButton* refresh = make<QPushButton>(this, kRefresh);
    QPushButton* restart = make<QPushButton>(this, kRestart);
    m_disconnect = make<QPushButton>(this, kDisconnect);
    m_connect = make<QPushButton>(this, kConnect);

    m_lamp = new Lamp(QColor(0x30, 0xd0, 0x40), this);
    m_lamp->setObjectName(QStringLiteral("MidiInputLamp"));
    m_lamp->setFixedSize(14, 14);
    m_lamp->setAccessibleName(QStringLiteral("入力モニター"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MidiInputStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_inTurn = make<QCheckBox>(this, kInTurn);
    m_recording = make<QCheckBox>(this, kRecording);
    m_withLengths = make<QCheckBox>(this, kWithLengths);

    // Narrow enough to stand beside the main window on a 1366 pixels wide screen.
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_sources, 1);
    sourceRow->addWidget(refresh);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_lamp);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_disconnect);
    statusRow->addWidget(m_connect);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(m_inTurn);
    optionRow->addWidget(m_recording);
    optionRow->addWidget(m_withLengths);
    optionRow->addStretch(1);
    optionRow->addWidget(restart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addLayout(statusRow);
    layout->addLayout(optionRow);
    layout->addStretch(1);

    // Tab walks the controls as they are read, row by row.
    QWidget* const readingOrder[] = {m_sources, refresh, m_disconnect, m_connect, m_inTurn, m_recording, m_withLengths, restart};
    // Each step links one pair, so k starts at 1: eight controls make seven links, the first from
    // m_sources to refresh.
    for (std::size_t k = 1; k < std::size(readingOrder); ++k)
        setTabOrder(readingOrder[k - 1], readingOrder[k]);

    m_lampTimer = new QTimer(this);
    // Single-shot, so the lamp goes out once and the timer then rests until the next
    // showActivity().
    m_lampTimer->setSingleShot(true);
    m_lampTimer->setInterval(kLampMs);
    connect(m_lampTimer, &QTimer::timeout, this, [this] { m_lamp->setLit(false); });

    connect(m_sources, &NameList::chosen, this, &MidiInputWindow::sourceChosen);
    connect(refresh, &QPushButton::clicked, this, &MidiInputWindow::refreshRequested);
    connect(m_disconnect, &QPushButton::clicked, this, &MidiInputWindow::disconnectRequested);
    connect(m_connect, &QPushButton::clicked, this, &MidiInputWindow::connectRequested);
    connect(restart, &QPushButton::clicked, this, &MidiInputWindow::restartRequested);
    for (QCheckBox* box : {m_inTurn, m_recording, m_withLengths})
        connect(box, &QCheckBox::toggled, this, [this] {
            // Runs before the signal, so a listener finds the box's enabled state already settled.
            // Only the enabled state changes: withLengths() can still return true while
            // recording() is false.
            m_withLengths->setEnabled(m_recording->isChecked());
            emit optionsChanged();
        });
    // Both calls need the widgets and the lamp timer made above. They set the starting state: not
    // connected, with only the singing in turn ticked.
    showConnection(std::nullopt);
    showOptions(true, false, false);
}

void MidiInputWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sent on each show, not just the first, so a listener must expect it again after the window
    // was hidden and reopened.
    emit shown();
}

void MidiInputWindow::setSourceNames(const std::vector<std::string>& names) { m_sources->setNames(names); }

int MidiInputWindow::selectedIndex() const { return m_sources->currentIndex(); }

void MidiInputWindow::selectSource(int index) { m_sources->setCurrentIndex(index); }

void MidiInputWindow::showMissingChoice(const std::string& name) { m_sources->showMissingChoice(name); }

// An empty `source` means not connected. Only the disconnect button follows the state; the connect
// button stays enabled throughout.
void MidiInputWindow::showConnection(const std::optional<std::string>& source)
{
    m_status->setText(source ? QStringLiteral("接続中：%1").arg(QString::fromStdString(*source)) : QStringLiteral("未接続"));
    m_disconnect->setEnabled(source.has_value());
    // Without this, a lamp lit just before the connection ended would stay on beside the new
    // status for up to 120 ms.
    if (!source) {
        m_lampTimer->stop();
        m_lamp->setLit(false);
    }
}

void MidiInputWindow::showActivity()
{
    m_lamp->setLit(true);
    // Starting a running timer begins its interval anew: calls at 0 and 100 ms keep the lamp lit
    // until 220 ms.
    m_lampTimer->start();
}

bool MidiInputWindow::inTurn() const { return m_inTurn->isChecked(); }
bool MidiInputWindow::recording() const { return m_recording->isChecked(); }
bool MidiInputWindow::withLengths() const { return m_withLengths->isChecked(); }

void MidiInputWindow::showOptions(bool inTurn, bool recording, bool withLengths)
{
    // Held to the end of the method; otherwise optionsChanged could go out with only some of the
    // boxes set.
    const QSignalBlocker blockTurn(m_inTurn), blockRecording(m_recording), blockLengths(m_withLengths);
    m_inTurn->setChecked(inTurn);
    m_recording->setChecked(recording);
    m_withLengths->setChecked(withLengths);
    // The toggled handler is blocked here, so its enabling has to be repeated by hand.
    m_withLengths->setEnabled(recording);
}

}  // namespace pomelux
