/*
 * Builds the main window and joins its panels to the session that does the work. Panels emit
 * signals, the wire functions pass them to the session's command objects, and the session answers
 * through the adapters gathered in Views. Construction runs in a fixed order: panels, Views,
 * session, then menu and wiring, since each stage takes references into the one before. Commands
 * that run a loop go through runLoop(), which works with closeEvent() so that a close asked for
 * during a loop takes effect only after the loop has returned.
 */
#include "ui/main_window.h"

#include "files/disk_file_store.h"
#include "melody/mersenne_random.h"
#include "melody/wall_clock.h"
#include "keys/no_midi_input.h"
#include "monitor/monitor_buffer.h"
#include "monitor/monitoring_midi_out.h"
#include "monitor/side_work_pacer.h"
#include "devices/qt_serial_port.h"
#include "score/kana_table.h"
#include "serial/port_with_lamp.h"
#include "perform/piano_roll.h"
#include "serial/serial_output.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/hand_edits.h"
#include "ui/keyboard_focus.h"
#include "ui/kana_panel.h"
#include "ui/main_menu.h"
#include "ui/manual_window.h"
#include "ui/melody_panel.h"
#include "ui/midi_input_window.h"
#include "ui/midi_monitor_window.h"
#include "ui/panel_adapters.h"
#include "ui/performance_marks.h"
#include "ui/performance_panel.h"
#include "ui/phrase_panel.h"
#include "ui/piano_key_filter.h"
#include "ui/piano_panel.h"
#include "ui/piano_roll_widget.h"
#include "ui/piano_roll_window.h"
#include "ui/progress_audio_exporter.h"
#include "ui/port_panel.h"
#include "ui/qt_settings_store.h"
#include "ui/serial_panel.h"
#include "ui/serial_setup_dialog.h"
#include "ui/slots_panel.h"
#include "ui/song_views.h"
#include "ui/sound_panel.h"
#include "ui/tool_window_placer.h"
#include "ui/voice_panel.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace pomelux {

namespace {

const QString kCaption = QStringLiteral("Pomelux　NSX-39専用　ver" POMELUX_VERSION);
const QString kReconnectReminder = QStringLiteral("　NSX-39に再接続して下さい！");
const QString kReminderTitle = QStringLiteral("ミクより");
const QString kQuitQuestion = QStringLiteral("終了しますか？");
const QColor kTeal(0x00, 0x80, 0x80);
constexpr int kPortPollMs = 2000;
const QString kLyricsRefused = QStringLiteral("次の文字は音声記号にできません：%1");
const QString kManualMissing = QStringLiteral("使い方のページが見つかりません。次の場所を探しました：\n%1");
// The menu table and the undo view share these names. Views is built before the menu, so the view
// is given names rather than actions.
constexpr const char* kUndoItem = "Undo1";
constexpr const char* kRedoItem = "Redo1";
// The narrowest a tool window may be beside the main window.
constexpr int kToolRoom = std::min(PianoRollWindow::kNarrowest, MidiMonitorWindow::kNarrowest);
const QString kWindowGeometryKey = QStringLiteral("windows/TForm1");

enum class Region { Port, Piano, Effects, Kana, Slots, Performance, Voice, Melody, PhraseBank, Serial };

// Where every region of the window stands.
struct RegionPlace {
    Region region;
    QRect rect;
};

// Rectangles are in the client widget's coordinates. Both columns end at the same height: the left
// one at 630 + 119 = 749, the right one at 572 + 177 = 749. Neighbours are 4 pixels apart in the
// right column, as in 4 + 230 + 4 = 238 for the phrase bank.
const RegionPlace kRegions[] = {
    // region                  x    y    w    h
    {Region::Port, {4, 4, 340, 58}},
    {Region::Piano, {348, 4, 220, 58}},
    {Region::Effects, {572, 4, 331, 230}},
    {Region::Kana, {4, 64, 564, 334}},
    {Region::Slots, {4, 400, 564, 226}},
    {Region::Performance, {4, 630, 180, 119}},
    {Region::Voice, {188, 630, 184, 119}},
    {Region::Melody, {376, 630, 192, 119}},
    {Region::PhraseBank, {572, 238, 331, 330}},
    {Region::Serial, {572, 572, 331, 177}},
};

/// The fixed-size form at its full size when there is room: a plain QScrollArea would hint at
/// most 36 × 24 lines of text.
class FormScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The hint is the widget's full size, from which the constructor later takes the designed size
    // of the window.
    QSize sizeHint() const override { return widget() ? widget()->size() : QScrollArea::sizeHint(); }
};
// Tab walks the regions as they are read: the left column from the top, then the right one.
const Region kReadingOrder[] = {
    Region::Port,        Region::Piano,   Region::Kana,    Region::Slots,      Region::Performance,
    Region::Voice,       Region::Melody,  Region::Effects, Region::PhraseBank, Region::Serial,
};
// Compares only the number of rows, so a region added to one table alone fails to build; a region
// listed twice would still pass.
static_assert(std::size(kReadingOrder) == std::size(kRegions));

}  // namespace

/// The core's views of the panels, and what the session reports through.
struct MainWindow::Views {
    // Dereferences the window's panels and its pacer, so buildPanels() must have run and m_pacer
    // must be set. The members are initialised in the order they are declared below, whatever the
    // order here.
    Views(MainWindow& window, Dialogs& dialogs, SerialPort& serialDevice, PortLister* portLister, MidiInput& keyboard)
        : lister(portLister),
          input(keyboard),
          midiInput(*window.m_midiInput),
          ports(*window.m_portPanel),
          kana(*window.m_kanaPanel),
          performance(*window.m_performancePanel),
          voice(*window.m_voicePanel),
          phrases(*window.m_phrasePanel),
          sound(*window.m_soundPanel),
          buttons(window),
          errors(dialogs, window),
          melody(*window.m_melodyPanel),
          piano(*window.m_pianoPanel, *window.m_slotsPanel),
          serialPanel(*window.m_serialPanel),
          serialPort(serialDevice, serialPanel),
          serial(serialPort, serialPanel),
          fileChooser(dialogs, window),
          song(window, kCaption),
          undoMenu(window, kUndoItem, kRedoItem),
          audioExporter(window, fileStore),
          marks(*window.m_kanaPanel, *window.m_slotsPanel, *window.m_phrasePanel, *window.m_pianoRoll, *window.m_pacer)
    {
    }

    // Sorts the adapters by the command group that uses them. Several groups share one object: the
    // kana view, for instance, serves the score, phrases, files and history groups, so they all
    // act on the same display. The slots panel is passed directly, without an adapter.
    SessionViews views(SlotsPanel& slotsPanel)
    {
        return {
            .shared = {.errors = errors, .buttons = buttons, .serial = serial},
            .ports = {.ports = ports, .sound = sound, .settings = settings, .lister = lister},
            .score = {.kana = kana},
            .performances = {.slotControls = slotsPanel, .performance = performance, .continuous = phrases, .phrases = phrases,
                             .voice = voice, .observer = marks, .serial = serial},
            .phrases = {.phrases = phrases, .slotControls = slotsPanel, .kana = kana},
            .sound = {.sound = sound},
            .melody = {.melody = melody, .slotControls = slotsPanel, .random = random, .clock = clock},
            .piano = {.voice = voice, .piano = piano},
            .midiInput = {.controls = midiInput, .input = input, .slotControls = slotsPanel, .observer = marks,
                          .settings = settings},
            .serial = {.port = serialPort, .slotControls = slotsPanel, .voice = voice, .receive = serialPanel},
            .files = {.chooser = fileChooser, .store = fileStore, .phrases = phrases, .kana = kana, .song = song, .settings = settings},
            .audioExport = {.chooser = fileChooser, .store = fileStore, .slotControls = slotsPanel, .continuous = phrases,
                            .voice = voice, .exporter = audioExporter},
            .history = {.slotControls = slotsPanel, .phrases = phrases, .kana = kana, .menu = undoMenu},
        };
    }

    QtSettingsStore settings;
    PortLister* lister;
    MidiInput& input;
    MidiInputWindowView midiInput;
    PortPanelView ports;
    KanaPanelView kana;
    PerformancePanelView performance;
    VoicePanelView voice;
    PhrasePanelView phrases;
    SoundPanelView sound;
    WindowButtons buttons;
    MessageBoxErrors errors;
    MelodyPanelView melody;
    PianoPanelView piano;
    WallClock clock;
    // Seeded from the clock too, so that the first spread drawn differs from one start to the next.
    MersenneRandom random{static_cast<std::uint32_t>(clock.milliseconds())};
    // Must stay above serialPort and serial: both are constructed with it, and serial also with
    // serialPort.
    SerialPanelView serialPanel;
    PortWithLamp serialPort;  // every open and close of the port goes through it, for the lamp
    SerialOutput serial;
    DialogFileChooser fileChooser;
    WindowTitleSong song;
    EditMenuItems undoMenu;
    DiskFileStore fileStore;
    ProgressAudioExporter audioExporter;  // after the store it writes through
    PerformanceMarks marks;
};

MainWindow::MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs)
    : MainWindow(midiOut, pacer, dialogs, std::make_unique<QtSerialPort>(), nullptr, nullptr, nullptr)
{
}

MainWindow::MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs, SerialPort& serialPort)
    : MainWindow(midiOut, pacer, dialogs, nullptr, &serialPort, nullptr, nullptr)
{
}

MainWindow::MainWindow(MidiOut& midiOut, PortLister& ports, Pacer& pacer, Dialogs& dialogs, MidiInput* keyboard)
    : MainWindow(midiOut, pacer, dialogs, std::make_unique<QtSerialPort>(), nullptr, &ports, keyboard)
{
}

// The public constructors all end here. Each passes either an own port or a borrowed one, never
// both and never neither, which is what lets the body pick one without a further check. A null
// port list or keyboard is allowed.
MainWindow::MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs, std::unique_ptr<SerialPort> ownPort,
                       SerialPort* serialPort, PortLister* ports, MidiInput* keyboard)
    : m_dialogs(dialogs),
      m_manualPlaces(manualPlaces(QCoreApplication::applicationDirPath())),
      m_ownSerialPort(std::move(ownPort)),
      m_monitorBuffer(std::make_unique<MonitorBuffer>()),
      m_monitoredOut(std::make_unique<MonitoringMidiOut>(midiOut, *m_monitorBuffer)),
      m_pacer(std::make_unique<SideWorkPacer>(pacer))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    // The panels come first because Views dereferences them; the session comes after Views because
    // it is built from it.
    buildPanels();
    placeRegions();
    // Without a keyboard a substitute object is made, so that Views can hold a plain reference. It
    // has to exist before Views is built.
    if (!keyboard)
        m_noMidiInput = std::make_unique<NoMidiInput>();
    m_views = std::make_unique<Views>(*this, dialogs, serialPort ? *serialPort : *m_ownSerialPort, ports,
                                      keyboard ? *keyboard : *m_noMidiInput);
    m_session = std::make_unique<Session>(*m_monitoredOut, *m_pacer, m_views->views(*m_slotsPanel));
    m_toolPlacer = new ToolWindowPlacer(*this, m_views->settings);
    buildMenu();
    wirePanels();
    wirePianoRoll();

    // At its designed size the window is exactly its client area plus the menu bar, and nothing
    // scrolls; it may be made smaller, never larger.
    adjustSize();
    // Until this is set, allowRoomForScrollBars() returns early, so resize events during
    // construction put no limit on the window.
    m_designedSize = sizeHint();
    resize(m_designedSize);
    allowRoomForScrollBars();

    // Comes last, when the panels' signals are connected and the window has its size.
    m_session->start();
}

// The monitor reads the buffer, and the placer the settings, which go before the window's
// children do.
MainWindow::~MainWindow()
{
    delete m_toolPlacer;
    delete m_monitor;
}

SlotControls& MainWindow::slotControls() { return *m_slotsPanel; }

void MainWindow::showMidiMonitor()
{
    // The window is made at the first request and reused afterwards. The buffer it shows has
    // existed since construction.
    if (!m_monitor)
        m_monitor = new MidiMonitorWindow(*m_monitorBuffer, *m_pacer, this);
    m_toolPlacer->show(*m_monitor);
}

void MainWindow::buildPanels()
{
    m_form = new FormScrollArea(this);
    m_form->setObjectName(QStringLiteral("FormScrollArea"));
    m_form->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control as before; the area scrolls to the one that gets the focus.
    m_form->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    QPalette teal = client->palette();
    teal.setColor(QPalette::Window, kTeal);
    client->setPalette(teal);
    m_form->setWidget(client);
    setCentralWidget(m_form);

    m_portPanel = new PortPanel(client);
    m_kanaPanel = new KanaPanel(client);
    m_voicePanel = new VoicePanel(client);
    m_slotsPanel = new SlotsPanel(m_dialogs, client);
    m_performancePanel = new PerformancePanel(client);
    m_phrasePanel = new PhrasePanel(client);
    m_soundPanel = new SoundPanel(client);
    m_pianoPanel = new PianoPanel(client);
    m_melodyPanel = new MelodyPanel(client);
    m_serialPanel = new SerialPanel(client);
    // The piano roll and the MIDI input are windows of their own, so they belong to the main
    // window and not to the client area; neither has a row in kRegions.
    m_pianoRoll = new PianoRollWindow(m_dialogs, this);
    m_midiInput = new MidiInputWindow(this);
}

void MainWindow::placeRegions()
{
    // Both loops below look regions up with at(), which throws for a region without an entry
    // instead of adding a null panel.
    const std::map<Region, QWidget*> panels{
        {Region::Port, m_portPanel},       {Region::Kana, m_kanaPanel},
        {Region::Voice, m_voicePanel},     {Region::Slots, m_slotsPanel},
        {Region::Performance, m_performancePanel}, {Region::PhraseBank, m_phrasePanel},
        {Region::Effects, m_soundPanel},
        {Region::Piano, m_pianoPanel},     {Region::Melody, m_melodyPanel},
        {Region::Serial, m_serialPanel},
    };
    for (const RegionPlace& place : kRegions)
        panels.at(place.region)->setGeometry(place.rect);
    std::vector<QWidget*> readingOrder;
    for (Region region : kReadingOrder)
        readingOrder.push_back(panels.at(region));
    prepareForTheKeyboard(readingOrder);
}

void MainWindow::prepareForTheKeyboard(std::span<QWidget* const> regions)
{
    // The bars have to accept Tab before the chain is made, because chainTabOrder() collects only
    // widgets that take Tab at that moment. In the other order, a bar that did not yet take it
    // would be left out of the chain.
    for (QWidget* region : regions)
        makeBarsKeyboardControls(*region);
    chainTabOrder(regions);
    // Not leaked: it makes itself a child of the window and is deleted with it.
    new BarFocusFrame(*this);
}

void MainWindow::buildMenu()
{
    // The lambdas capture these references, which lead to the session's own objects, so they stay
    // usable after this function returns, for as long as the session lives.
    FileCommands& files = m_session->files();
    HistoryCommands& history = m_session->history();
    AudioExportCommands& audio = m_session->audioExport();
    using Key = QKeySequence;
    // menu           text                     objectName  command                                  shortcut
    buildMainMenu(*menuBar(), {
        {"ファイル(&F)", "新規(&N)", "N4", [&files] { files.newProject(); }, Key::New},
        {"ファイル(&F)", "開く(&O)", "LOAD1", [&files] { files.openProject(); }, Key::Open},
        {"ファイル(&F)", "最近使ったファイル(&R)", "RecentFiles1", {}},
        {"ファイル(&F)", "-", nullptr, {}},
        {"ファイル(&F)", "保存(&S)", "Save1", [&files] { files.saveProject(); }, Key::Save},
        {"ファイル(&F)", "名前を付けて保存(&A)", "SaveAs1", [&files] { files.saveProjectAs(); }, Key::SaveAs},
        {"ファイル(&F)", "-", nullptr, {}},
        {"ファイル(&F)", "SMF出力(&M)", "smf1", [&files] { files.exportSmf(); }},
        {"ファイル(&F)", "音声ファイル出力(&W)…", "AudioExport1", [&audio] { audio.exportAudio(); }},
        {"ファイル(&F)", "-", nullptr, {}},
        {"ファイル(&F)", "終了(&X)", "N1", [this] { close(); }, Key::Quit},
        {"編集(&E)", "元に戻す(&U)", kUndoItem, [&history] { history.undo(); }, Key::Undo},
        {"編集(&E)", "やり直し(&R)", kRedoItem, [&history] { history.redo(); }, Key::Redo},
        {"ツール(&T)", "SysEx送信(&S)", "SysEx1", [this] { handOverTo(m_tools.sysEx); }},
        {"ツール(&T)", "MIDI再生(&P)", "MIDI1", [this] { handOverTo(m_tools.player); }},
        {"ツール(&T)", "シリアルポート設定(&C)", "N6", [this] { showSerialSetup(); }},
        {"ツール(&T)", "ピアノロール(&R)", "PianoRoll1", [this] { showPianoRoll(); }},
        {"ツール(&T)", "MIDIモニター(&M)", "MidiMonitor1", [this] { showMidiMonitor(); }},
        {"ツール(&T)", "MIDI入力(&I)", "MidiInput1", [this] { m_toolPlacer->show(*m_midiInput); }},
        {"ヘルプ(&H)", "使い方", "Manual1", [this] { showManual(); }, "F1"},
        {"ヘルプ(&H)", "Pomelux について", "Help1", [this] { showAbout(); }},
        {"ヘルプ(&H)", "Qt について", "AboutQt1", [this] { QMessageBox::aboutQt(this, QStringLiteral("Qt について")); }},
    });
    // The table above leaves the recent files item without a command; this call gives it a
    // submenu, so it must follow buildMainMenu().
    buildRecentFilesMenu();
}

void MainWindow::buildRecentFilesMenu()
{
    auto* item = menuBar()->findChild<QAction*>(QStringLiteral("RecentFiles1"));
    m_recentFiles = new QMenu(this);
    m_recentFiles->setObjectName(QStringLiteral("RecentFilesMenu"));
    item->setMenu(m_recentFiles);
    // The list is refilled when the menu that holds the item is about to open, so it is current
    // each time the user can reach it. The containing menu is found by looking for the item among
    // the actions of each top-level menu.
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu(); menu && menu->actions().contains(item))
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::fillRecentFilesMenu);
    fillRecentFilesMenu();
}

void MainWindow::fillRecentFilesMenu()
{
    FileCommands& files = m_session->files();
    m_recentFiles->clear();
    const std::vector<std::string> paths = files.recentFiles();
    // With no files the whole submenu is greyed out, which also puts the clearing item out of
    // reach.
    m_recentFiles->menuAction()->setEnabled(!paths.empty());
    int number = 0;
    for (const std::string& path : paths) {
        // A single ampersand would mark a menu shortcut, so it is doubled: a file named a&b is put
        // in as a&&b and shown as a&b.
        const QString shown = QDir::toNativeSeparators(QString::fromStdString(path)).replace(u'&', QStringLiteral("&&"));
        // The number is raised here and used again for the object name, so the first file has the
        // key 1 and the name RecentFile1. The path is filled in last, so a percent sign in it is
        // not taken for a placeholder.
        QAction* open = m_recentFiles->addAction(QStringLiteral("&%1 %2").arg(++number).arg(shown));
        open->setObjectName(QStringLiteral("RecentFile%1").arg(number));
        // The path is copied into the handler, because the list it comes from ends with this
        // function.
        connect(open, &QAction::triggered, this, [&files, path] { files.openRecentFile(path); });
    }
    m_recentFiles->addSeparator();
    QAction* clear = m_recentFiles->addAction(QStringLiteral("一覧を消去"));
    clear->setObjectName(QStringLiteral("ClearRecentFiles1"));
    connect(clear, &QAction::triggered, this, [this, &files] {
        files.clearRecentFiles();
        fillRecentFilesMenu();
    });
}

void MainWindow::wirePanels()
{
    wirePortPanel(m_session->ports());
    wireKanaPanel(m_session->score());
    wirePerformances(m_session->performances());
    wirePhrasePanel(m_session->phrases());
    wireSoundPanel(m_session->sound());
    connect(m_melodyPanel, &MelodyPanel::generateRequested, this, [this] { m_session->melody().generateMelody(); });
    wirePiano(m_session->piano());
    wireMidiInput(m_session->midiInput());
    wireSerialPanel(m_session->serial());
    // The slot panel's controls are moved by hand, outside any command: each move is a step once it ends.
    new HandEdits(*m_slotsPanel, [this] { m_session->history().takeStep(); });
}

void MainWindow::wirePortPanel(PortCommands& c)
{
    // The index is read from the panel when the signal arrives, so the command gets the entry
    // selected then.
    connect(m_portPanel, &PortPanel::portChosen, this, [this, &c] { c.choosePort(m_portPanel->selectedIndex()); });
    connect(m_portPanel, &PortPanel::refreshRequested, this, [&c] { c.refreshPorts(); });
    connect(m_portPanel, &PortPanel::connectRequested, this, [&c] { c.connectPort(); });
    connect(m_portPanel, &PortPanel::disconnectRequested, this, [&c] { c.disconnectPort(); });
    // Plug and find; the commands skip a poll while a command or a loop runs, and the list is
    // never rebuilt under the user's hand while it is open.
    auto* portPoll = new QTimer(this);
    portPoll->setObjectName(QStringLiteral("PortPollTimer"));
    portPoll->setInterval(kPortPollMs);
    // One timer serves both kinds of port, every 2000 ms.
    connect(portPoll, &QTimer::timeout, this, [this, &c] {
        if (!m_portPanel->choosing())
            c.pollPorts();
        // Outside the condition above: an open port list holds back only the port poll, not that
        // of the MIDI input.
        m_session->midiInput().poll();
    });
    portPoll->start();
}

void MainWindow::wireMidiInput(MidiInputCommands& c)
{
    MidiInputWindow* window = m_midiInput;
    // The sources are read again each time the window appears, as they are when the user asks for
    // a refresh.
    connect(window, &MidiInputWindow::shown, this, [&c] { c.refreshSources(); });
    connect(window, &MidiInputWindow::sourceChosen, this, [window, &c] { c.chooseSource(window->selectedIndex()); });
    connect(window, &MidiInputWindow::refreshRequested, this, [&c] { c.refreshSources(); });
    connect(window, &MidiInputWindow::connectRequested, this, [&c] { c.connect(); });
    connect(window, &MidiInputWindow::disconnectRequested, this, [&c] { c.disconnect(); });
    connect(window, &MidiInputWindow::restartRequested, this, [&c] { c.restartTurn(); });
    // The signal carries no values; the adapter in Views reads the options from the window.
    connect(window, &MidiInputWindow::optionsChanged, this, [this, &c] { c.setOptions(m_views->midiInput.options()); });
}

void MainWindow::wireKanaPanel(ScoreCommands& c)
{
    connect(m_kanaPanel, &KanaPanel::kanaPressed, this, [&c](const KanaKey& key) { c.pressKana(key); });
    connect(m_kanaPanel, &KanaPanel::readingModeToggled, this, [&c](bool ticked) { c.setReadingMode(ticked); });
    connect(m_kanaPanel, &KanaPanel::eraseLastRequested, this, [&c] { c.eraseLastSyllable(); });
    connect(m_kanaPanel, &KanaPanel::clearRequested, this, [&c] { c.clearScore(); });
    // Typed lyrics take a detour through the window's own enterLyrics(), which can show a message
    // about the parts that were refused.
    connect(m_kanaPanel, &KanaPanel::lyricsTyped, this, [this](const QString& text) { enterLyrics(text); });
    // The slots panel's selection and caret signals are connected here because they act on the
    // Score, not on the slots.
    connect(m_slotsPanel, &SlotsPanel::slotSelected, this, [&c](int k) { c.selectSlot(k); });
    connect(m_slotsPanel, &SlotsPanel::caretAfterSlot, this, [&c](int k) { c.placeCaretAfterSlot(k); });
}

void MainWindow::wirePerformances(PerformanceCommands& c)
{
    // Starting goes through runLoop(), since readAloud() returns only when the reading has ended
    // and a close may have been confirmed meanwhile. Stopping calls the command directly: it has
    // to reach a reading that is still in progress.
    connect(m_performancePanel, &PerformancePanel::readAloudRequested, this,
            [this, &c] { runLoop([&c] { c.readAloud(); }); });
    connect(m_performancePanel, &PerformancePanel::stopRequested, this, [&c] { c.stopReadAloud(); });
    connect(m_phrasePanel, &PhrasePanel::continuousReadRequested, this,
            [this, &c] { runLoop([&c] { c.readContinuously(); }); });
    connect(m_phrasePanel, &PhrasePanel::continuousStopRequested, this, [&c] { c.stopContinuousReading(); });
}

void MainWindow::wirePhrasePanel(BankCommands& c)
{
    connect(m_phrasePanel, &PhrasePanel::registerRequested, this, [&c] { c.registerPhrase(); });
    connect(m_phrasePanel, &PhrasePanel::recallRequested, this, [&c](int k) { c.recallPhrase(k); });
    connect(m_phrasePanel, &PhrasePanel::eraseRequested, this, [&c](int k) { c.erasePhrase(k); });
    connect(m_phrasePanel, &PhrasePanel::refreshRequested, this, [&c] { c.refreshLyricList(); });
}

void MainWindow::wireSoundPanel(SoundCommands& c)
{
    connect(m_soundPanel, &SoundPanel::barChanged, this, [&c](SoundBar bar) { c.changeSoundBar(bar); });
    connect(m_soundPanel, &SoundPanel::variationChosen, this, [&c](int index) { c.chooseVariation(index); });
    connect(m_soundPanel, &SoundPanel::applyRequested, this, [&c] { c.applyVariation(); });
    connect(m_soundPanel, &SoundPanel::eqTypeChosen, this, [&c](EqType type) { c.chooseEqType(type); });
    connect(m_soundPanel, &SoundPanel::systemMessageRequested, this,
            [&c](SystemMessage message) { c.sendSystemMessage(message); });
}

void MainWindow::wirePiano(PianoCommands& c)
{
    m_keyFilter = std::make_unique<PianoKeyFilter>(*this);
    PianoKeyFilter* keys = m_keyFilter.get();
    connect(keys, &PianoKeyFilter::keyPressed, this, [&c](int key, bool autoRepeat) { c.keyDown({key, autoRepeat}); });
    connect(keys, &PianoKeyFilter::keyReleased, this, [&c](int key, bool autoRepeat) { c.keyUp({key, autoRepeat}); });
    // A release that arrives elsewhere has its own signal and command, so the session can tell it
    // from an ordinary one.
    connect(keys, &PianoKeyFilter::keyReleasedElsewhere, this,
            [&c](int key, bool autoRepeat) { c.keyUpElsewhere({key, autoRepeat}); });
    // Once the keyboard is lost, the releases of keys still down may not arrive, so they are let
    // go here.
    connect(keys, &PianoKeyFilter::keyboardLost, this, [&c] { c.releaseHeldKeys(); });
}

void MainWindow::wireSerialPanel(SerialCommands& c)
{
    // Receiving is a loop like the readings, and a close confirmed while it runs is completed in
    // the same way.
    connect(m_serialPanel, &SerialPanel::receiveRequested, this, [this, &c] { runLoop([&c] { c.receiveSerial(); }); });
    connect(m_serialPanel, &SerialPanel::receiveStopRequested, this, [&c] { c.stopSerialReceive(); });
    connect(m_serialPanel, &SerialPanel::setupRequested, this, [this] { showSerialSetup(); });
}

void MainWindow::wirePianoRoll()
{
    // Needs the session's score and bank, so it cannot be done where Views is built.
    m_views->marks.follow(m_session->state().score, m_session->bank());
    // The roll asks the pacer before it paints, so that painting gives way whenever the pacer does
    // not allow side work.
    m_pianoRoll->roll().setPaintAllowed([this] { return m_pacer->sideWorkAllowed(); });
    m_pianoRoll->roll().setSource(
        [this](int k) {
            // Number 0 stands for the Score being edited, with values from the slots panel; any
            // other number is a phrase of the bank, drawn at the speed set in the phrase panel.
            // Both are read at each call, so the roll holds no copy that could go stale.
            return k == 0 ? scoreRoll(m_session->state().score, *m_slotsPanel)
                          : bankRoll(m_session->bank(), k, m_phrasePanel->speedPosition());
        },
        [this] { return m_slotsPanel->solfegeTicked(); });
    PianoRollWidget* roll = &m_pianoRoll->roll();
    // The panels announce a change and the roll is only scheduled for a repaint, so several
    // changes in a row can share one. The empty qOverload picks the update() without arguments.
    connect(m_slotsPanel, &SlotsPanel::valuesChanged, roll, qOverload<>(&QWidget::update));
    connect(m_kanaPanel, &KanaPanel::scoreShown, roll, qOverload<>(&QWidget::update));
}

void MainWindow::setPerformanceShown(bool shown) { m_views->marks.setShown(shown); }

void MainWindow::showPianoRoll() { m_toolPlacer->show(*m_pianoRoll); }

// Uses the geometry kept from the last run if it still fits the screen, and otherwise computes a
// size and a place. The sizes handled here are of two kinds: resize() takes the inside of the
// window, while move() and the screen's area concern it with its frame.
void MainWindow::placeOnScreen()
{
    const QScreen* shown = QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QByteArray kept = m_views->settings.bytes(kWindowGeometryKey);
    // The check comes after restoring because it needs the resulting frame. A window that would
    // reach outside the available area, perhaps after a change of screen, is laid out afresh
    // below.
    if (!kept.isEmpty() && restoreGeometry(kept) && available.contains(frameGeometry()))
        return;
    // The frame's own size is what the window manager adds; without one it is nothing.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize room = available.size() - frameExtra;
    // A bar that one side needs takes room from the other, which gets it back where the screen
    // has it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize designed = m_designedSize;
    // With a designed size of 900 x 800, a bar of 16 and room for 1280 x 700, the height is cut to
    // 700. The vertical bar this brings would cover 16 pixels of the form, so the width grows to
    // 916. The width is then not below 900, and the height stays at 700.
    int width = std::min(designed.width(), room.width());
    int height = std::min(designed.height(), room.height());
    if (height < designed.height())
        width = std::min(designed.width() + bar, room.width());
    if (width < designed.width())
        height = std::min(designed.height() + bar, room.height());
    // The limit is first widened on both sides, because resize() cannot pass the current maximum;
    // allowRoomForScrollBars() then narrows it to what the new size calls for.
    setMaximumSize(designed + QSize(bar, bar));
    resize(width, height);
    allowRoomForScrollBars();
    // Built from the size just chosen plus the frame's share, so the centring does not rest on
    // when the window system reports the new frame.
    QRect frame(frameGeometry().topLeft(), QSize(width, height) + frameExtra);
    frame.moveCenter(available.center());
    // Where centring leaves neither side room for a tool window, the window keeps to the left
    // edge and leaves the room on the right.
    const int roomBeside = (available.width() - frame.width()) / 2 - ToolWindowPlacer::kGap;
    // Half of what the frame leaves free is the room on either side, less the gap. On a screen
    // 1600 wide, a frame of 900 leaves 350 minus the gap; if that is too narrow, the window moves
    // left and all 700 lie on its right.
    if (roomBeside < kToolRoom)
        frame.moveLeft(available.left());
    move(frame.topLeft());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    allowRoomForScrollBars();
}

// Each limit depends on the other side, since a bar that scrolls one direction takes room from the
// other. For a designed size of 900 x 800 and a bar of 16, a window of 900 x 700 may be up to 916
// wide but still no more than 800 high. It is run after every resize to keep the limits in step.
void MainWindow::allowRoomForScrollBars()
{
    if (!m_designedSize.isValid())
        return;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setMaximumSize(m_designedSize.width() + (height() < m_designedSize.height() ? bar : 0),
                   m_designedSize.height() + (width() < m_designedSize.width() ? bar : 0));
}

template <typename Command>
void MainWindow::runLoop(Command&& command)
{
    command();
    // closeEvent() refuses to close while a loop runs but records the user's consent. Here the
    // close is asked for again, with no second question, once no loop is left. The zero timer lets
    // this handler return first.
    if (m_closeConfirmed && !m_session->loopRunning())
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::enterLyrics(const QString& text)
{
    const std::vector<std::string> refused = m_session->score().enterLyrics(text.toStdString());
    // The field is emptied only if nothing was refused; otherwise the text stays for the user to
    // correct. The refused parts are listed without a separator, each in its own brackets.
    if (refused.empty()) {
        m_kanaPanel->clearTypedLyrics();
        return;
    }
    QStringList names;
    for (const std::string& typed : refused)
        names << QStringLiteral("「%1」").arg(QString::fromStdString(typed));
    m_dialogs.message(this, kLyricsRefused.arg(names.join(QString())));
}

// The MIDI port is disconnected before the tool opens and is not connected again here, hence the
// reminder at the end. It is shown even when no tool is set.
void MainWindow::handOverTo(QDialog* tool)
{
    m_session->ports().disconnectPort();
    if (tool)
        m_dialogs.runModal(*tool);
    m_dialogs.inform(this, kReconnectReminder, kReminderTitle);
}

void MainWindow::showAbout()
{
    if (m_tools.about)
        m_dialogs.runModal(*m_tools.about);
}

void MainWindow::showManual()
{
    // The page is looked for until it is found once. After a failure no window exists, so the next
    // request searches again; after a success the same window is shown each time.
    if (!m_manual) {
        const std::optional<QString> page = findManual(m_manualPlaces);
        if (!page) {
            m_dialogs.message(this, kManualMissing.arg(m_manualPlaces.join(QLatin1Char('\n'))));
            return;
        }
        m_manual = new ManualWindow(*page, this);
    }
    m_toolPlacer->show(*m_manual);
}

void MainWindow::showSerialSetup()
{
    // Taken from Views, so new settings go through the port that also drives the lamp.
    SerialPort& port = m_views->serialPort;
    SerialSetupDialog dialog(port.settings(), port.portNames(), this);
    m_dialogs.runModal(dialog);
    // Settings are applied only after the dialog was accepted. guarded() turns a standard
    // exception from the port into a message instead of letting it leave the slot.
    if (dialog.result() == QDialog::Accepted)
        guarded(m_dialogs, this, [&] { port.applySettings(dialog.settings()); });
}

bool MainWindow::confirmQuit()
{
    FileCommands& files = m_session->files();
    // One question at most: with unsaved changes the offer to save also decides about quitting,
    // and the plain question is asked only when nothing has changed.
    return files.changed() ? files.offerToSave() : m_dialogs.confirm(this, kQuitQuestion);
}

// May run twice for one quit. During a loop, the first pass asks, tells the session to quit and
// refuses the event; the loop returns, runLoop() closes again, and the second pass skips the
// question and accepts. Without a loop the first pass does it all.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeConfirmed) {
        if (!confirmQuit()) {
            event->ignore();
            return;
        }
        m_session->quit();
        // Set only after consent, so a refused close leaves the session untouched and the next
        // attempt asks again.
        m_closeConfirmed = true;
    }
    // The window outlives every running handler: while a loop runs, the loop has been told to
    // stop, and the window closes once it has returned.
    event->setAccepted(!m_session->loopRunning());
    // Kept for the pass that really closes, so the geometry is stored once. The shown tool windows
    // are recorded before the piano roll is closed, while it still counts as shown.
    if (event->isAccepted()) {
        m_views->settings.setBytes(kWindowGeometryKey, saveGeometry());
        m_toolPlacer->rememberShown();
        m_pianoRoll->close();
    }
}

}  // namespace pomelux
