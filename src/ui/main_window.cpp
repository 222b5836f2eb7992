#include "ui/main_window.h"

#include "bank/lyric_list.h"
#include "bank/phrase_transfer.h"
#include "midi/midi_out.h"
#include "perform/continuous_reading.h"
#include "perform/read_aloud.h"
#include "score/kana_table.h"
#include "timing/pacer.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/kana_panel.h"
#include "ui/loop_lock.h"
#include "ui/main_menu.h"
#include "ui/performance_panel.h"
#include "ui/phrase_panel.h"
#include "ui/port_panel.h"
#include "ui/region_frame.h"
#include "ui/slots_panel.h"
#include "ui/voice_panel.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>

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
    {Region::Slots, nullptr, {4, 400, 564, 226}},
    {Region::Performance, nullptr, {4, 630, 180, 119}},
    {Region::Voice, nullptr, {188, 630, 184, 119}},
    {Region::Melody, "メロディ", {376, 630, 192, 119}},
    {Region::PhraseBank, nullptr, {572, 238, 331, 330}},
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
    m_slotsPanel = new SlotsPanel(m_state.NoteNameTable, m_state.SolfegeNameTable, m_dialogs, client);
    m_performancePanel = new PerformancePanel(client);
    m_phrasePanel = new PhrasePanel(client);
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
    connect(m_slotsPanel, &SlotsPanel::slotSelected, this, &MainWindow::selectSlot);
    connect(m_slotsPanel, &SlotsPanel::caretAfterSlot, this, &MainWindow::caretAfterSlot);
    connect(m_performancePanel, &PerformancePanel::readAloudRequested, this, &MainWindow::Button117Click);
    connect(m_performancePanel, &PerformancePanel::stopRequested, this, &MainWindow::Button152Click);
    connect(m_phrasePanel, &PhrasePanel::registerRequested, this, &MainWindow::Button122Click);
    connect(m_phrasePanel, &PhrasePanel::recallRequested, this, &MainWindow::recallPhrase);
    connect(m_phrasePanel, &PhrasePanel::eraseRequested, this, &MainWindow::erasePhrase);
    connect(m_phrasePanel, &PhrasePanel::refreshRequested, this, &MainWindow::Button124Click);
    connect(m_phrasePanel, &PhrasePanel::copyRequested, this, &MainWindow::Button123Click);
    connect(m_phrasePanel, &PhrasePanel::continuousReadRequested, this, &MainWindow::Button120Click);
    connect(m_phrasePanel, &PhrasePanel::continuousStopRequested, this, &MainWindow::Button125Click);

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
    const std::pair<Region, QWidget*> panels[] = {
        {Region::Port, m_portPanel},       {Region::Kana, m_kanaPanel},
        {Region::Voice, m_voicePanel},     {Region::Slots, m_slotsPanel},
        {Region::Performance, m_performancePanel}, {Region::PhraseBank, m_phrasePanel},
    };
    for (const RegionPlace& place : kRegions) {
        const auto panel = std::find_if(std::begin(panels), std::end(panels),
                                        [&](const auto& entry) { return entry.first == place.region; });
        QWidget* widget = panel != std::end(panels)
                              ? panel->second
                              : new RegionFrame(QString::fromUtf8(place.placeholderTitle), centralWidget());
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
        m_phrasePanel->setLyricList({});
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

void MainWindow::selectSlot(int slot)
{
    m_kanaPanel->selectInScore(m_state.score.textStart(slot), m_state.score.textLength(slot));
}

void MainWindow::caretAfterSlot(int slot)
{
    m_kanaPanel->selectInScore(m_state.score.textStart(slot) + m_state.score.textLength(slot), 0);
}

SlotControls& MainWindow::slotControls() { return *m_slotsPanel; }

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

template <typename Body>
void MainWindow::runLoop(Body&& body)
{
    ++m_runningLoops;
    body();
    --m_runningLoops;
    if (m_closeConfirmed && m_runningLoops == 0)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::performLocked(Loop loop, const std::function<void()>& perform)
{
    runLoop([&] {
        bool failed = false;
        {
            LoopLock lock(*this, loop);
            try {
                perform();
            } catch (const std::exception&) {
                failed = true;
            }
        }
        m_serialHooks.closePort();
        if (failed)
            m_dialogs.message(this, kErrorText);
    });
}

void MainWindow::Button117Click()
{
    performLocked(Loop::ReadAloud, [this] {
        runReadAloud({m_state, m_link, m_pacer, slotControls(), *this}, &m_serialHooks);
    });
}

void MainWindow::Button120Click()
{
    Button124Click();
    m_state.flags.ContinuousStopRequest = false;
    performLocked(Loop::ContinuousReading, [this] {
        runContinuousReading({m_state, m_link, m_pacer, m_bank, *this}, &m_serialHooks);
    });
}

void MainWindow::Button125Click()
{
    m_state.flags.ContinuousStopRequest = true;
    m_performancePanel->setRepeat(false);
}

int MainWindow::repeatCount(int phrase) const { return m_phrasePanel->repeatCount(phrase); }

bool MainWindow::limitToFive() const { return m_phrasePanel->limitToFive(); }

bool MainWindow::repeatAll() const { return m_phrasePanel->repeatAll(); }

int MainWindow::speedPosition() const { return m_phrasePanel->speedPosition(); }

void MainWindow::miku_1()
{
    runLoop([this] {
        guarded(m_dialogs, this, [this] { runReadAloud({m_state, m_link, m_pacer, slotControls(), *this}, nullptr); });
    });
}

void MainWindow::Button152Click() { m_state.flags.StopRequest = true; }

bool MainWindow::repeat() const { return m_performancePanel->repeatTicked(); }

VoiceSetting MainWindow::readVoice(DrumVariant variant) const { return m_voicePanel->read(variant); }

void MainWindow::Button122Click()
{
    const int k = m_phrasePanel->selectedPhrase();
    if (k == 0)
        return;
    registerPhrase(m_bank, k, m_state.score, slotControls());
    m_phrasePanel->setLyric(k, QString::fromStdString(m_bank.lyric(k)));
    m_phrasePanel->select(std::min(k + 1, PhraseBank::kPhrases));
}

void MainWindow::recallPhrase(int k)
{
    guarded(m_dialogs, this, [this, k] {
        m_phrasePanel->select(k);
        pomelux::recallPhrase(m_bank, k, {m_state.score, m_state.flags, slotControls(),
                                          [this](const std::string& text) { m_kanaPanel->showScore(text); }});
    });
}

void MainWindow::erasePhrase(int k)
{
    m_phrasePanel->setLyric(k, {});
    m_bank.erase(k);
}

void MainWindow::Button124Click()
{
    const auto lyrics = m_phrasePanel->lyrics();
    m_phrasePanel->setLyricList(QString::fromStdString(lyricListText(lyrics)));
}

void MainWindow::Button123Click()
{
    m_phrasePanel->selectWholeLyricList();
    QGuiApplication::clipboard()->setText(m_phrasePanel->selectedLyricText());
}

namespace {

struct NamedHandler {
    std::string_view name;
    void (MainWindow::*handler)();
};

// name              handler
const NamedHandler kNamedHandlers[] = {
    {"miku_1", &MainWindow::miku_1},
    {"Button155Click", &MainWindow::Button155Click},
    {"Button156Click", &MainWindow::Button156Click},
    {"Button157Click", &MainWindow::Button157Click},
    {"Button158Click", &MainWindow::Button158Click},
    {"Button159Click", &MainWindow::Button159Click},
};

}  // namespace

void MainWindow::InvokeByName(std::string_view name)
{
    for (const NamedHandler& entry : kNamedHandlers)
        if (entry.name == name)
            (this->*entry.handler)();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeConfirmed) {
        if (!m_dialogs.confirm(this, kQuitQuestion)) {
            event->ignore();
            return;
        }
        m_state.flags.StopRequest = true;
        m_state.flags.ContinuousStopRequest = true;
        m_state.flags.ReceiveActive = false;
        m_link.disconnect();
        m_closeConfirmed = true;
    }
    // The window outlives every running handler: while a loop runs, the loop has been told to
    // stop, and the window closes once it has returned.
    event->setAccepted(m_runningLoops == 0);
}

}  // namespace pomelux
