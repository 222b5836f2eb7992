/*
 * Builds the kana chart and the fields below it at fixed pixel positions, and turns clicks and
 * typing into signals. The panel keeps no Score of its own: a press only emits a signal, and the
 * owner answers by calling showScore() with the new text. selectInScore() and markSung() then work
 * on character positions in that shown text.
 */
#include "ui/kana_panel.h"

#include "score/kana_table.h"
#include "ui/keyboard_focus.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace pomelux {

namespace {

constexpr int kKeyWidth = 32;
constexpr int kKeyHeight = 23;
constexpr int kRightEdge = 548;      // the chart reads from here leftwards
constexpr int kVoicedGap = 10;       // between わ and the voiced columns
constexpr int kPlainTop = 20;
constexpr int kContractedTop = kPlainTop + 5 * kKeyHeight + 6;
constexpr int kFirstVoicedColumn = 10;

// Columns count from the right edge, so a higher column lies further left. Plain column 0, row 0
// gives x = 548 - 32 = 516, y = 20; plain column 10 gives x = 548 - 352 - 10 = 186, the last 10
// being the gap. Contracted keys take no gap and start at y = 20 + 115 + 6 = 141.
QRect keyRect(const KanaKey& key)
{
    const bool plain = key.block == KanaBlock::Plain;
    const int gap = plain && key.column >= kFirstVoicedColumn ? kVoicedGap : 0;
    const int x = kRightEdge - (key.column + 1) * kKeyWidth - gap;
    const int y = (plain ? kPlainTop : kContractedTop) + key.row * kKeyHeight;
    return {x, y, kKeyWidth, kKeyHeight};
}

}  // namespace

KanaPanel::KanaPanel(QWidget* parent) : RegionFrame(QStringLiteral("音声記号"), parent)
{
    buildKeyboard();

    const int below = kContractedTop + 5 * kKeyHeight + 6;
    m_display = makeChild<QLineEdit>(this, "Edit1", {8, below, 412, 38});
    m_display->setReadOnly(true);
    m_display->setAccessibleName(QStringLiteral("読み上げる音声記号"));
    QFont large = m_display->font();
    large.setPointSize(18);
    large.setBold(true);
    m_display->setFont(large);
    keepSelectionVisible(m_display);

    // The keyboard's last row is empty right of ふぉ, just above the Score display.
    const int typedRow = kContractedTop + 4 * kKeyHeight + 1;
    auto* lyricsCaption = makeChild<QLabel>(this, "LyricsCaption", {80, typedRow, 56, 22}, QStringLiteral("歌詞入力"));
    m_lyrics = makeChild<QLineEdit>(this, "EditLyrics", {136, typedRow, 412, 22});
    m_lyrics->setPlaceholderText(QStringLiteral("例：さくら　サクラ　sakura（Enterで音声記号に入力）"));
    m_lyrics->setAccessibleName(QStringLiteral("歌詞入力"));
    m_lyrics->setAccessibleDescription(QStringLiteral("ひらがな・カタカナ・ローマ字を入力してEnter"));
    lyricsCaption->setBuddy(m_lyrics);
    // The field keeps its text here; the receiver calls clearTypedLyrics() when it has taken it.
    connect(m_lyrics, &QLineEdit::returnPressed, this, [this] { emit lyricsTyped(m_lyrics->text()); });

    auto* bs = makeChild<QPushButton>(this, "Button138", {424, below, 60, 38}, QStringLiteral("BS"));
    setHint(bs, QStringLiteral("一文字消去"));
    auto* clear = makeChild<QPushButton>(this, "Button118", {488, below, 60, 38}, QStringLiteral("消去"));
    setHint(clear, QStringLiteral("入力された音声記号を消去"));

    const int controls = below + 42;
    auto* caption = makeChild<QLabel>(this, "Label1", {8, controls, 52, 22}, QStringLiteral("発声時間"));
    m_previewLength = makeChild<QSlider>(this, "TrackBar1", {60, controls, 110, 22}, Qt::Horizontal);
    m_previewLength->setRange(10, 500);
    m_previewLength->setValue(100);
    m_previewLength->setAccessibleName(caption->text());
    caption->setBuddy(m_previewLength);
    m_readingMode = makeChild<QCheckBox>(this, "CheckBox4", {176, controls, 380, 22},
                                         QStringLiteral("読み上げモードを使う　（10文字まで　キーボード入力不可）"));
    // Ticked before the connection below is made, so the starting state emits no
    // readingModeToggled.
    m_readingMode->setChecked(true);

    connect(m_readingMode, &QCheckBox::toggled, this, &KanaPanel::readingModeToggled);
    connect(bs, &QPushButton::clicked, this, &KanaPanel::eraseLastRequested);
    connect(clear, &QPushButton::clicked, this, &KanaPanel::clearRequested);
}

void KanaPanel::buildKeyboard()
{
    for (const KanaKey& key : KanaTable) {
        const QByteArray name = "Button" + QByteArray::number(key.button);
        // The length is passed along because the text is given as pointer and size, with no need
        // for a terminator.
        auto* button = makeChild<QPushButton>(this, name.constData(), keyRect(key),
                                              QString::fromUtf8(key.kana.data(), static_cast<int>(key.kana.size())));
        // The key is captured by value, so the handler does not depend on the loop's reference.
        connect(button, &QPushButton::clicked, this, [this, key] { emit kanaPressed(key); });
    }
}

void KanaPanel::showScore(const std::string& text)
{
    m_display->setText(QString::fromStdString(text));
    emit scoreShown();
}

void KanaPanel::selectInScore(int start, int length)
{
    // While the user moves a bar with the keys, the focus stays on it, or the next arrow key would
    // land in this display.
    if (!keyboardWorksABar())
        m_display->setFocus();
    if (length > 0)
        m_display->setSelection(start, length);
    else
        m_display->setCursorPosition(start);
}

void KanaPanel::markSung(int start, int length)
{
    // A negative length is kept as 0, so sungMark() reports no mark rather than a backward range.
    m_sungMark = {start, std::max(0, length)};
    markCharacters(m_display, start, length);
}

int KanaPanel::previewLength() const { return m_previewLength->value(); }

bool KanaPanel::readingModeTicked() const { return m_readingMode->isChecked(); }

void KanaPanel::setPreviewLength(int milliseconds) { m_previewLength->setValue(milliseconds); }

void KanaPanel::clearTypedLyrics() { m_lyrics->clear(); }

}  // namespace pomelux
