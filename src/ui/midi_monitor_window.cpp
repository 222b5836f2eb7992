#include "ui/midi_monitor_window.h"

#include "monitor/message_decoder.h"
#include "monitor/monitor_buffer.h"
#include "monitor/side_work_pacer.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace pomelux {

MidiMonitorWindow::MidiMonitorWindow(MonitorBuffer& buffer, const SideWorkPacer& pacer, QWidget* parent)
    : QWidget(parent, Qt::Window), m_buffer(buffer), m_pacer(pacer)
{
    setObjectName(QStringLiteral("MidiMonitor"));
    setWindowTitle(QStringLiteral("MIDIモニター"));
    resize(760, 420);
    // Beside the main window on a narrow screen, where its lines scroll.
    setMinimumWidth(kNarrowest);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("MonitorLog"));
    m_log->setReadOnly(true);
    m_log->setUndoRedoEnabled(false);  // else every line appended would be kept a second time
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setMaximumBlockCount(kShownLines);
    m_log->setAccessibleName(QStringLiteral("送信したMIDIメッセージ"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamilies({fixed.family(), QStringLiteral("Noto Sans Mono CJK JP")});
    m_log->setFont(fixed);

    m_pause = new QPushButton(QStringLiteral("一時停止"), this);
    m_pause->setObjectName(QStringLiteral("MonitorPause"));
    m_pause->setCheckable(true);
    setHint(m_pause, QStringLiteral("表示を止めます（記録は続きます）"));
    auto* clearButton = new QPushButton(QStringLiteral("クリア"), this);
    clearButton->setObjectName(QStringLiteral("MonitorClear"));
    setHint(clearButton, QStringLiteral("記録と表示を消去します"));
    auto* copyButton = new QPushButton(QStringLiteral("すべてコピー"), this);
    copyButton->setObjectName(QStringLiteral("MonitorCopyAll"));
    setHint(copyButton, QStringLiteral("表示中の全行をテキストでコピーします"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(clearButton);
    buttons->addWidget(copyButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_log);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &MidiMonitorWindow::refreshWhenAllowed);
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused)
            refreshWhenAllowed();
    });
    connect(clearButton, &QPushButton::clicked, this, &MidiMonitorWindow::clear);
    connect(copyButton, &QPushButton::clicked, this, &MidiMonitorWindow::copyAll);
}

void MidiMonitorWindow::refresh()
{
    if (m_pause->isChecked())
        return;
    const std::vector<MonitorEntry> entries = m_buffer.since(m_nextShown, kMostLinesPerRefresh);
    if (entries.empty())
        return;
    QStringList lines;
    if (entries.front().sequence > m_nextShown)
        lines << QStringLiteral("…（表示する前に古い %1 件が上書きされました）").arg(entries.front().sequence - m_nextShown);
    for (const MonitorEntry& entry : entries)
        lines << QString::fromStdString(monitorLine(entry));
    m_nextShown = entries.back().sequence + 1;
    append(lines);
    // Painted now, while allowed: left to the next event processing, the paint could fall on a
    // performance's event-processing point. Only what changed is painted: a repaint of the view
    // would paint the window under it too.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void MidiMonitorWindow::append(const QStringList& lines)
{
    const int excess = m_log->blockCount() + static_cast<int>(lines.size()) - kShownLines;
    if (excess <= 0) {
        m_log->appendPlainText(lines.join(u'\n'));
        return;
    }
    // The oldest lines give way in the edit that brings the new ones. Followed at its bottom, the
    // view's scroll bar then stands as it was and is not painted again (appendPlainText moves it
    // down and back up): Qt fills its gradients on a pool of threads, which a repaint five times
    // a second would keep alive and add to. Scrolled back, the lines being read stay in place.
    QScrollBar* bar = m_log->verticalScrollBar();
    const int readFrom = bar->value();
    const bool following = readFrom == bar->maximum();
    QTextCursor cursor(m_log->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u'\n' + lines.join(u'\n'));
    cursor.endEditBlock();
    if (!following)
        bar->setValue(readFrom - excess);
}

void MidiMonitorWindow::refreshWhenAllowed()
{
    if (m_pacer.sideWorkAllowed())
        refresh();
}

QString MidiMonitorWindow::shownText() const { return m_log->toPlainText(); }

void MidiMonitorWindow::clear()
{
    m_buffer.clear();
    m_nextShown = m_buffer.next();
    m_log->clear();
}

void MidiMonitorWindow::copyAll() { QGuiApplication::clipboard()->setText(shownText()); }

void MidiMonitorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshWhenAllowed();
    m_timer->start();
}

void MidiMonitorWindow::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

}  // namespace pomelux
