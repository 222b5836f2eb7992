/*
 * Fills a two-column table with the piano's note keys, the octave keys and Space, then puts the
 * naming rule and a Close button below it. The rows are worked out once, in the constructor, for
 * the octave position passed in, so an open dialog does not follow a later octave change.
 */
#include "ui/key_map_dialog.h"

#include "piano/piano_controls.h"
#include "piano/piano_keys.h"
#include "score/note_names.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pomelux {

namespace {

constexpr int kSemitonesPerOctave = 12;

QString keyName(int code) { return QKeySequence(code).toString(QKeySequence::NativeText); }

void addRow(QTableWidget& table, const QString& key, const QString& plays)
{
    // The row count before the insertion is the index of the new last row. The table takes
    // ownership of both items.
    const int row = table.rowCount();
    table.insertRow(row);
    table.setItem(row, 0, new QTableWidgetItem(key));
    table.setItem(row, 1, new QTableWidgetItem(plays));
}

}  // namespace

QString noteNamingRule() { return QString::fromUtf8(kNoteNamingRule.data(), static_cast<int>(kNoteNamingRule.size())); }

KeyMapDialog::KeyMapDialog(int octavePosition, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyMap"));
    setWindowTitle(QStringLiteral("キー配置"));

    auto* table = new QTableWidget(0, 2, this);
    table->setObjectName(QStringLiteral("KeyMapTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("キー"), QStringLiteral("音")});
    table->setAccessibleName(windowTitle());
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const NoteNames& names = NoteNameTable();
    for (const NoteKey& key : noteKeys()) {
        // The key's semitones are subtracted, so a larger value gives a smaller step: position 5
        // and semitones 3 give 12 * 5 - 3 = 57. The step must not be negative, since it is cast to
        // an unsigned index for the name table.
        const int pitchStep = kSemitonesPerOctave * octavePosition - key.semitones;
        addRow(*table, keyName(key.code),
               QStringLiteral("%1（ノート番号 %2）")
                   .arg(QString::fromStdString(names.at(static_cast<std::size_t>(pitchStep))))
                   .arg(noteOfPitchStep(pitchStep)));
    }
    for (const OctaveKey& key : octaveKeys())
        addRow(*table, QStringLiteral("%1（テンキーも）").arg(keyName(key.code)),
               QStringLiteral("オクターブ %1 へ").arg(octaveNumber(key.position)));
    addRow(*table, keyName(Qt::Key_Space), QStringLiteral("すべての音を止める"));
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* rule = new QLabel(QStringLiteral("音名は %1。ｷｰﾎﾞｰﾄﾞ鍵盤にチェックがあるとき、文字を入力する欄の外で鳴ります。")
                                .arg(noteNamingRule()),
                            this);
    rule->setObjectName(QStringLiteral("KeyMapRule"));
    rule->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(rule);
    layout->addWidget(buttons);
    resize(320, 560);
}

}  // namespace pomelux
