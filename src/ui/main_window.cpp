#include "ui/main_window.h"

#include "midi/midi_out.h"
#include "score/kana_table.h"
#include "timing/pacer.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/kana_panel.h"
#include "ui/main_menu.h"
#include "ui/port_panel.h"
#include "ui/region_frame.h"
#include "ui/voice_panel.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace pomelux {

namespace {

const QString kCaption = QStringLiteral("Pomelux　NSX-39専用　ver5.4");
const QString kReconnectReminder = QStringLiteral("　NSX-39に再接続して下さい！");
const QString kReminderTitle = QStringLiteral("ミクより");
const QString kQuitQuestion = QStringLiteral("終了しますか？");
const QColor kTeal(0x00, 0x80, 0x80);

enum class Region { Port, Piano, Effects, Kana, Slots, Performance, Voice, Melody, PhraseBank, Serial };

// Where every region of the window stands. Regions whose controls come later are titled
// frames of their final size, so that filling one never moves another.
struct RegionPlace {
    Region region;
    const char* placeholderTitle;  // nullptr: a panel of its own fills it
    QRect rect;
};

const RegionPlace kRegions[] = {
    // region               placeholder title               x    y    w    h
    {Region::Port, nullptr, {4, 4, 340, 58}},
    {Region::Piano, "キーボードピアノ", {348, 4, 220, 58}},
    {Region::Effects, "エフェクト", {572, 4, 331, 230}},
    {Region::Kana, nullptr, {4, 64, 564, 334}},
    {Region::Slots, "音階調整(C1～C6)", {4, 400, 564, 226}},
    {Region::Performance, "読み上げ", {4, 630, 180, 119}},
    {Region::Voice, nullptr, {188, 630, 184, 119}},
    {Region::Melody, "メロディ", {376, 630, 192, 119}},
    {Region::PhraseBank, "ﾌﾚｰｽﾞ", {572, 238, 331, 330}},
    {Region::Serial, "シリアル通信（電子工作用）", {572, 572, 331, 177}},
};

}  // namespace

MainWindow::MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs)
    : m_link(midiOut, pacer), m_pacer(pacer), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    QPalette teal = client->palette();
    teal.setColor(QPalette::Window, kTeal);
    client->setPalette(teal);
    setCentralWidget(client);

    m_portPanel = new PortPanel(client);
    m_kanaPanel = new KanaPanel(client);
    m_voicePanel = new VoicePanel(client);
    placeRegions();
    buildMainMenu(*this);

    connect(m_portPanel, &PortPanel::portChosen, this, &MainWindow::ComboBox1Change);
    connect(m_portPanel, &PortPanel::refreshRequested, this, &MainWindow::Button153Click);
    connect(m_portPanel, &PortPanel::connectRequested, this, &MainWindow::Button48Click);
    connect(m_portPanel, &PortPanel::disconnectRequested, this, &MainWindow::Button139Click);
    connect(m_kanaPanel, &KanaPanel::kanaPressed, this, &MainWindow::kanaPress);
    connect(m_kanaPanel, &KanaPanel::readingModeToggled, this, &MainWindow::CheckBox4Click);
    connect(m_kanaPanel, &KanaPanel::eraseLastRequested, this, &MainWindow::Button138Click);
    connect(m_kanaPanel, &KanaPanel::clearRequested, this, &MainWindow::Button118Click);

    // A fixed single border: the window is exactly its client area plus the menu bar.
    adjustSize();
    setFixedSize(sizeHint());

    FormCreate();
}

MainWindow::~MainWindow()
{
    // The serial port closes here too once the serial link exists.
    m_link.disconnect();
}

void MainWindow::placeRegions()
{
    QWidget* client = centralWidget();
    for (const RegionPlace& place : kRegions) {
        QWidget* widget = nullptr;
        switch (place.region) {
        case Region::Port:
            widget = m_portPanel;
            break;
        case Region::Kana:
            widget = m_kanaPanel;
            break;
        case Region::Voice:
            widget = m_voicePanel;
            break;
        default:
            widget = new RegionFrame(QString::fromUtf8(place.placeholderTitle), client);
            break;
        }
        widget->setGeometry(place.rect);
    }
}

void MainWindow::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::FormCreate()
{
    guarded(m_dialogs, this, [this] {
        listPorts();
        m_state.NoteOnBase = kPreviewNoteOn;
        m_state.score.setCount(0);
        m_state.ReadingMode = m_kanaPanel->readingModeTicked();
    });
}

void MainWindow::listPorts() { m_portPanel->setPortNames(m_link.out().portNames()); }

void MainWindow::ComboBox1Change() { m_state.SelectedPort = m_portPanel->selectedIndex(); }

void MainWindow::Button48Click()
{
    // The effect bars follow the connect once the sound controls exist.
    guarded(m_dialogs, this, [this] { m_link.connect(m_state.SelectedPort); });
}

void MainWindow::Button139Click() { m_link.disconnect(); }

void MainWindow::Button153Click()
{
    guarded(m_dialogs, this, [this] { listPorts(); });
}

void MainWindow::kanaPress(const KanaKey& key)
{
    guarded(m_dialogs, this, [&] { pressKana(key, m_state, m_link, m_pacer, *this); });
}

void MainWindow::CheckBox4Click(bool ticked)
{
    if (ticked)
        m_kanaPanel->setPreviewLength(100);
    m_state.ReadingMode = ticked;
}

void MainWindow::Button138Click()
{
    guarded(m_dialogs, this, [this] {
        if (m_state.score.eraseLast())
            m_kanaPanel->showScore(m_state.score.displayText());
    });
}

void MainWindow::Button118Click()
{
    m_kanaPanel->showScore({});
    m_state.score.clear();
}

void MainWindow::showScore(const std::string& text) { m_kanaPanel->showScore(text); }

int MainWindow::previewLength() const { return m_kanaPanel->previewLength(); }

void MainWindow::N1Click() { close(); }

void MainWindow::handOverTo(QDialog* tool)
{
    m_link.disconnect();
    if (tool)
        m_dialogs.runModal(*tool);
    m_dialogs.inform(this, kReconnectReminder, kReminderTitle);
}

void MainWindow::SysEx1Click() { handOverTo(m_tools.sysEx); }

void MainWindow::MIDI1Click() { handOverTo(m_tools.player); }

void MainWindow::Help1Click()
{
    if (m_tools.about)
        m_dialogs.runModal(*m_tools.about);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_dialogs.confirm(this, kQuitQuestion)) {
        event->ignore();
        return;
    }
    m_state.flags.StopRequest = true;
    m_state.flags.ContinuousStopRequest = true;
    m_state.flags.ReceiveActive = false;
    m_link.disconnect();
    event->accept();
}

}  // namespace pomelux
