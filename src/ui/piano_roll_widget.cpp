#include "ui/piano_roll_widget.h"

#include "score/note_names.h"
#include "score/slot_controls.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace pomelux {

namespace {

constexpr int kNamesWidth = 46;
constexpr int kHeaderHeight = 22;
constexpr int kMargin = 8;
constexpr int kRows = SlotControls::kMaxPitchStep + 1;

const QColor kBackground(0xFA, 0xFA, 0xF5);
const QColor kBlackKeyRow(0xE6, 0xE6, 0xE0);
const QColor kOctaveLine(0xB0, 0xB0, 0xA8);
const QColor kBar(0x00, 0x80, 0x80);
const QColor kSungBar(0xD0, 0x20, 0x20);
const QColor kPause(0xC8, 0xC8, 0xF0);
const QColor kCursor(0xD0, 0x20, 0x20);

bool blackKey(int pitchStep)
{
    switch (noteOfPitchStep(pitchStep) % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

}  // namespace

PianoRollWidget::PianoRollWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PianoRollView"));
    setFixedSize(kWidth, kHeaderHeight + kRows * kRowHeight + kMargin);
    setAccessibleName(QStringLiteral("ピアノロール"));
    m_cursorTimer.setInterval(kCursorIntervalMs);
    connect(&m_cursorTimer, &QTimer::timeout, this, &PianoRollWidget::moveCursor);
}

void PianoRollWidget::setSource(Source source, std::function<bool()> solfege)
{
    m_source = std::move(source);
    m_solfege = std::move(solfege);
    update();
}

RollFrame PianoRollWidget::frame() const
{
    return {kNamesWidth, kHeaderHeight, width() - kNamesWidth - kMargin, kRowHeight};
}

RollLayout PianoRollWidget::layout() const { return {m_source ? m_source(m_phrase) : RollPhrase{}, frame()}; }

void PianoRollWidget::startCursor(int phrase, int index, const QElapsedTimer& since)
{
    m_phrase = phrase;
    m_cursorBar = index;
    m_sinceSyllable = since;
    if (isVisible() && !m_cursorTimer.isActive())
        m_cursorTimer.start();
    update();
}

void PianoRollWidget::stopCursor()
{
    m_cursorTimer.stop();
    m_cursorBar = -1;
    m_phrase = 0;
    update();
}

// A hidden roll has no cursor to move: its ticks would build the phrase's layout thirty times a
// second for nothing.
void PianoRollWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (cursorRunning())
        m_cursorTimer.start();
}

void PianoRollWidget::hideEvent(QHideEvent* event)
{
    m_cursorTimer.stop();
    QWidget::hideEvent(event);
}

double PianoRollWidget::cursorMs() const
{
    if (m_cursorBar < 0)
        return 0;
    const RollLayout roll = layout();
    const auto& bars = roll.bars();
    if (bars.empty())
        return 0;
    const auto index = static_cast<std::size_t>(std::min<int>(m_cursorBar, static_cast<int>(bars.size()) - 1));
    // Held at the next syllable's note: a handler run at an event-processing point may delay it,
    // and the cursor must not run ahead of the sound.
    const double limit = index + 1 < bars.size() ? bars[index + 1].noteMs : roll.totalMs();
    return std::min(bars[index].noteMs + static_cast<double>(m_sinceSyllable.elapsed()), limit);
}

const QPixmap& PianoRollWidget::background(bool solfege)
{
    const int naming = solfege ? 1 : 0;
    if (naming == m_backgroundNaming && m_background.size() == size())
        return m_background;
    m_backgroundNaming = naming;
    m_background = QPixmap(size());
    m_background.fill(kBackground);
    QPainter painter(&m_background);
    const RollFrame f = frame();
    const RollLayout rows(RollPhrase{}, f);
    const NoteNames& names = solfege ? SolfegeNameTable() : NoteNameTable();
    QFont small = font();
    small.setPixelSize(kRowHeight - 1);
    painter.setFont(small);
    for (int step = 0; step < kRows; ++step) {
        const QRect row(f.left, rows.y(step), f.width, f.rowHeight);
        if (blackKey(step))
            painter.fillRect(row, kBlackKeyRow);
        if (noteOfPitchStep(step) % 12 == 0) {
            painter.setPen(kOctaveLine);
            painter.drawLine(row.bottomLeft(), row.bottomRight());
        }
        painter.setPen(blackKey(step) ? Qt::darkGray : Qt::black);
        painter.drawText(QRect(2, row.top() - 1, kNamesWidth - 6, f.rowHeight + 2), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(names.at(static_cast<std::size_t>(step))));
    }
    return m_background;
}

void PianoRollWidget::moveCursor()
{
    if (!m_paintAllowed())
        return;
    const int x = layout().x(cursorMs());
    if (x == m_cursorX)
        return;
    const int top = kHeaderHeight;
    const int height = kRows * kRowHeight;
    constexpr int kStrip = 4;
    QRect strips(x - kStrip / 2, top, kStrip, height);
    if (m_cursorX >= 0)
        strips |= QRect(m_cursorX - kStrip / 2, top, kStrip, height);
    // One rectangle from the old place to the new: Qt blits the background into a rectangular
    // clip at once, where a region of two strips has every tall fill cut into segments and
    // handed to its thread pool, thirty times a second.
    repaint(strips);
}

void PianoRollWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.drawPixmap(event->rect(), background(m_solfege && m_solfege()), event->rect());
    const RollFrame f = frame();
    const RollPhrase phrase = m_source ? m_source(m_phrase) : RollPhrase{};
    const RollLayout roll(phrase, f);

    // The hatch a row at a time: Qt cuts a patterned fill of more than 96 lines into segments
    // for its thread pool, and the cursor crosses the pause at every tick.
    const RollRect& pause = roll.pause();
    const QBrush hatch(kPause, Qt::BDiagPattern);
    for (int y = pause.y; y < pause.y + pause.height; y += f.rowHeight)
        painter.fillRect(QRect(pause.x, y, pause.width, std::min(f.rowHeight, pause.y + pause.height - y)), hatch);

    QFont kanaFont = font();
    kanaFont.setPixelSize(kRowHeight);
    kanaFont.setBold(true);
    painter.setFont(kanaFont);
    const QFontMetrics metrics(kanaFont);
    for (std::size_t i = 0; i < roll.bars().size(); ++i) {
        const RollRect& r = roll.bars()[i].rect;
        const bool sung = m_cursorBar == static_cast<int>(i);
        // A bar of no length still sings its lyric: a thin mark shows where.
        const QRect bar(r.x, r.y, std::max(r.width, 2), r.height);
        // A cursor tick repaints a strip: text shaping outside it would only cost time.
        if (!event->rect().intersects(bar.adjusted(0, 0, 60, 0)))
            continue;
        painter.fillRect(bar, sung ? kSungBar : kBar);
        const QString kana = QString::fromStdString(phrase.notes[i].kana);
        const int textWidth = metrics.horizontalAdvance(kana) + 4;
        // In the bar when it fits, otherwise just after it.
        const bool inside = bar.width() >= textWidth;
        painter.setPen(inside ? Qt::white : (sung ? kSungBar : Qt::black));
        painter.drawText(QRect(inside ? bar.left() + 2 : bar.right() + 2, bar.top() - 1, textWidth, bar.height() + 2),
                         Qt::AlignLeft | Qt::AlignVCenter, kana);
    }

    if (event->rect().top() < kHeaderHeight) {
        painter.setFont(font());
        painter.setPen(Qt::black);
        const QString title = m_phrase == 0 ? QStringLiteral("読み上げ（%1文字）").arg(phrase.notes.size())
                                            : QStringLiteral("ﾌﾚｰｽﾞ %1").arg(m_phrase);
        painter.drawText(QRect(f.left, 2, f.width, kHeaderHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(QRect(f.left, 2, f.width, kHeaderHeight - 4), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 ms").arg(roll.totalMs()));
    }

    m_cursorX = -1;
    if (cursorRunning()) {
        m_cursorX = roll.x(cursorMs());
        // A solid rectangle, which Qt fills at once; a stroked line is rasterized into spans.
        painter.fillRect(QRect(m_cursorX - 1, f.top, 2, kRows * f.rowHeight), kCursor);
    }
}

}  // namespace pomelux
