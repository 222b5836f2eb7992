#include "ui/midi_player_dialog.h"

#include "ui/qt_settings_store.h"

#include "session/port_lister.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace pomelux {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressIntervalMs = 50;

// One line a row, each short enough for the note's width, so that no line breaks where Japanese
// typesetting forbids it (before ー, 。, 、 or a small kana).
constexpr const char* kNote[] = {
    "【MIDI再生について】",
    "当ソフトではMIDIデバイス（音源）の変更は",
    "出来ません。",
    "別の音源で鳴らす場合は、aconnect や",
    "qjackctl などで「使用されるデバイス」の",
    "出力先を音源につないでください。",
};

// The player's buttons are coloured: a green triangle plays, a red square stops. Qt greys the
// icon of a disabled button by itself.
QIcon playerIcon(bool play)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    if (play) {
        painter.setBrush(QColor(0, 170, 0));
        painter.drawPolygon(QPolygon({{5, 3}, {17, 10}, {5, 17}}));
    } else {
        painter.setBrush(QColor(210, 0, 0));
        painter.drawRect(4, 4, 12, 12);
    }
    return QIcon(pixmap);
}

const FileDialogSpec kOpenDialog{QStringLiteral("OpenDialog1"), false, {QStringLiteral("SMF(*.mid)")}, QString(),
                                  QStringLiteral("MIDIファイルを開く")};

}  // namespace

MidiPlayerDialog::MidiPlayerDialog(MidiOut& out, PortLister& ports, PlayerClock& clock, Dialogs& dialogs,
                                   QWidget* parent)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_lister(ports),
      m_player(out, clock),
      // The project's own file dialog, with its Japanese labels.
      m_chooseFile([&dialogs](QWidget* owner) { return dialogs.chooseFile(owner, kOpenDialog).value_or(QString()); })
{
    setObjectName(QStringLiteral("TAboutBox2"));
    setWindowTitle(QStringLiteral("MIDI再生"));
    setFixedSize(380, 290);

    auto* caption = new QLabel(QStringLiteral("使用されるデバイス"), this);
    caption->setGeometry(10, 12, 130, 24);
    m_device = makeChild<QLineEdit>(this, "Edit1", {140, 12, 230, 24});
    m_device->setReadOnly(true);
    m_device->setAccessibleName(QStringLiteral("使用されるデバイス"));

    auto* open = makeChild<QPushButton>(this, "Button1", {10, 50, 80, 30}, QStringLiteral("開く"));
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &MidiPlayerDialog::chooseAndOpen);

    auto* media = makeChild<QFrame>(this, "MediaPlayer1", {100, 50, 64, 30});
    struct ButtonRow {
        const char* objectName;
        int x;
        bool play;
        const char* name;
        void (MidiPlayerDialog::*clicked)();
    };
    // objectName  x   play   accessible name  click
    const ButtonRow rows[] = {
        {"btPlay", 0, true, "再生", &MidiPlayerDialog::playClicked},
        {"btStop", 32, false, "停止", &MidiPlayerDialog::stopClicked},
    };
    for (const ButtonRow& row : rows) {
        auto* button = makeChild<QToolButton>(media, row.objectName, {row.x, 0, 32, 30});
        button->setIcon(playerIcon(row.play));
        button->setIconSize({20, 20});
        button->setAccessibleName(QString::fromUtf8(row.name));
        button->setToolTip(QString::fromUtf8(row.name));
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, row.clicked);
        (row.play ? m_play : m_stop) = button;
    }

    m_repeat = makeChild<QCheckBox>(this, "CheckBox1", {180, 54, 100, 24}, QStringLiteral("リピート"));

    auto* memo = makeChild<QPlainTextEdit>(this, "Memo1", {10, 92, 360, 140});
    QStringList lines;
    for (const char* line : kNote)
        lines << QString::fromUtf8(line);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    memo->setAccessibleName(QStringLiteral("MIDI再生について"));

    m_progress = makeChild<QProgressBar>(this, "LoadProgress", {240, 250, 130, 24});
    m_progress->setRange(0, kProgressSteps);
    m_progress->setFormat(QStringLiteral("読み込み中 %p%"));
    m_progress->setAccessibleName(QStringLiteral("読み込みの進み具合"));
    m_progress->hide();
    m_loadTimer.setInterval(kProgressIntervalMs);
    connect(&m_loadTimer, &QTimer::timeout, this, &MidiPlayerDialog::followLoad);

    auto* done = makeChild<QPushButton>(this, "OKButton", {150, 246, 80, 32}, QStringLiteral("終了"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &MidiPlayerDialog::finish);

    // The report comes from the player's thread; the dialog takes it on its own.
    m_player.onEnd([this](MidiFilePlayer::Outcome outcome, std::uint64_t playback) {
        QMetaObject::invokeMethod(
            this, [this, outcome, playback] { playbackEnded(outcome, playback); }, Qt::QueuedConnection);
    });
}

MidiPlayerDialog::~MidiPlayerDialog()
{
    // The player's thread reports to this dialog: it ends while the dialog is still whole.
    m_player.close();
}

void MidiPlayerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Listed once, when first needed; a file's open lists again for the device 0 of then.
    if (std::exchange(m_listingAsked, true))
        return;
    m_lister.list([dialog = QPointer(this)](const std::vector<std::string>& names) {
        if (!dialog)
            return;
        dialog->m_lister.show(names);
        dialog->m_device->setText(names.empty() ? QString() : QString::fromStdString(names.front()).left(kLongestDeviceName));
    });
}

void MidiPlayerDialog::enableButtons(bool play, bool stop)
{
    m_play->setEnabled(play);
    m_stop->setEnabled(stop);
}

void MidiPlayerDialog::chooseAndOpen()
{
    const QString path = m_chooseFile(this);
    if (!path.isEmpty())
        openFile(path);
}

void MidiPlayerDialog::openFile(const QString& path)
{
    // The file open now stays open and playing until the new one has loaded: a file that cannot
    // be played changes nothing.
    dropLoad();
    guarded(m_dialogs, this, [&] {
        m_load = std::make_unique<MidiFileLoad>(path.toStdString(), m_loader);
        m_progress->setValue(0);
        m_progress->show();
        m_loadTimer.start();
    });
}

void MidiPlayerDialog::followLoad()
{
    if (!m_load)
        return;
    m_progress->setValue(static_cast<int>(m_load->progress() * kProgressSteps));
    if (!m_load->finished())
        return;
    const std::unique_ptr<MidiFileLoad> load = std::move(m_load);
    dropLoad();
    guarded(m_dialogs, this, [&] {
        m_player.open(load->take());
        enableButtons(true, false);
    });
}

void MidiPlayerDialog::dropLoad()
{
    m_load.reset();
    m_loadTimer.stop();
    m_progress->hide();
}

void MidiPlayerDialog::playClicked()
{
    guarded(m_dialogs, this, [&] {
        enableButtons(false, true);
        m_player.play();
    });
}

void MidiPlayerDialog::stopClicked()
{
    guarded(m_dialogs, this, [&] {
        m_repeat->setChecked(false);
        m_player.rewind();
        enableButtons(true, false);
        m_player.stop();
    });
}

void MidiPlayerDialog::playbackEnded(MidiFilePlayer::Outcome outcome, std::uint64_t playback)
{
    // A report about an earlier file, or an earlier playback of this one, is out of date.
    if (playback != m_player.currentPlayback())
        return;
    guarded(m_dialogs, this, [&] {
        if (outcome == MidiFilePlayer::Outcome::Successful && m_repeat->isChecked()) {
            m_player.rewind();
            m_player.play();
        } else if (outcome == MidiFilePlayer::Outcome::Successful) {
            enableButtons(true, false);
        } else if (outcome == MidiFilePlayer::Outcome::Superseded) {
            m_player.close();
        }
    });
}

void MidiPlayerDialog::finish()
{
    m_repeat->setChecked(false);
    accept();
}

void MidiPlayerDialog::done(int result)
{
    dropLoad();
    enableButtons(false, false);
    guarded(m_dialogs, this, [&] { m_player.close(); });
    QDialog::done(result);
}

}  // namespace pomelux
