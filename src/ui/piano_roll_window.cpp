#include "ui/piano_roll_window.h"

#include "files/disk_file_store.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/piano_roll_widget.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pomelux {

namespace {

const QString kTitle = QStringLiteral("ピアノロール");
const QString kIdle = QStringLiteral("停止中");
const QString kOverwriteQuestion = QStringLiteral("上書きしますか？");
const QString kWriteError = QStringLiteral("書き込みエラー！");

const FileDialogSpec kImageDialog{QStringLiteral("SaveDialog3"), true, {QStringLiteral("PNG画像(*.png)")},
                                  QStringLiteral("png"), QStringLiteral("画像として保存")};

}  // namespace

PianoRollWindow::PianoRollWindow(Dialogs& dialogs, QWidget* parent) : QWidget(parent, Qt::Window), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PianoRoll"));
    setWindowTitle(kTitle);
    // The roll keeps its size; on a narrow screen the window may be narrower and the roll scrolls.
    auto* rollView = new QScrollArea(this);
    rollView->setObjectName(QStringLiteral("PianoRollScroll"));
    rollView->setFrameShape(QFrame::NoFrame);
    rollView->setFocusPolicy(Qt::NoFocus);
    rollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_roll = new PianoRollWidget(rollView);
    rollView->setWidget(m_roll);
    m_status = new QLabel(kIdle, this);
    m_status->setObjectName(QStringLiteral("PianoRollStatus"));
    // A text of another length must not lay the window out again.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* save = new QPushButton(QStringLiteral("画像として保存"), this);
    save->setObjectName(QStringLiteral("SaveImage"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(save);
    auto* column = new QVBoxLayout(this);
    column->addWidget(rollView);
    column->addLayout(bottom);

    // Room below the roll for the bar it shows when the window is narrowed.
    rollView->setFixedHeight(m_roll->height() + rollView->horizontalScrollBar()->sizeHint().height());
    const QMargins margins = column->contentsMargins();
    const QSize full(m_roll->width() + margins.left() + margins.right(), column->sizeHint().height());
    setMinimumSize(kNarrowest, full.height());
    setMaximumSize(full);
    resize(full);

    connect(save, &QPushButton::clicked, this, &PianoRollWindow::saveImage);
}

void PianoRollWindow::syllableSung(int slot, const QElapsedTimer& since)
{
    m_roll->startCursor(0, slot - 1, since);
    m_status->setText(QStringLiteral("読み上げ中　%1文字目").arg(slot));
}

void PianoRollWindow::phraseSyllableSung(int phrase, int record, const QElapsedTimer& since)
{
    m_roll->startCursor(phrase, record, since);
    m_status->setText(QStringLiteral("連続読上げ中　ﾌﾚｰｽﾞ %1　%2文字目").arg(phrase).arg(record + 1));
}

void PianoRollWindow::performanceEnded()
{
    m_roll->stopCursor();
    m_status->setText(kIdle);
}

void PianoRollWindow::saveImage()
{
    const std::optional<QString> path = m_dialogs.chooseFile(this, kImageDialog);
    if (!path)
        return;
    DiskFileStore disk;
    const std::string name = path->toStdString();
    if (disk.exists(name) && !m_dialogs.askYesNo(this, kOverwriteQuestion))
        return;
    // Made in memory and written as the program writes every file: only a regular file is
    // replaced, and only once the whole image is on disk.
    QByteArray image;
    QBuffer buffer(&image);
    buffer.open(QIODevice::WriteOnly);
    if (!m_roll->grab().save(&buffer, "PNG")) {
        m_dialogs.message(this, kWriteError);
        return;
    }
    guarded(
        m_dialogs, this,
        [&] { disk.write(name, {reinterpret_cast<const std::uint8_t*>(image.constData()), std::size_t(image.size())}); },
        kWriteError);
}

}  // namespace pomelux
