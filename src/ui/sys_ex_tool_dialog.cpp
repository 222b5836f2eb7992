/*
 * Builds the SysEx window from constant tables of captions, fields and buttons, and hands the
 * user's actions to the SysExTool it owns. The tool reads and writes the line edits through the
 * Fields adapter, so the edits come first, then the adapter, then the tool. Button commands go
 * through run(), which passes them to guarded(); a choice of port goes to the tool directly. The
 * port names arrive by callback after the first show, and closing the dialog leads through done(),
 * which runs closePort before the window goes.
 */
#include "ui/sys_ex_tool_dialog.h"

#include "session/port_lister.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace pomelux {

namespace {

// Handed to guarded() with each command that run() starts.
const QString kToolErrorText = QStringLiteral("エラー");

// The strings are UTF-8 and become QStrings in buildFields(). `field` decides which slot of
// m_edits the line edit takes, so the order of the rows does not matter to the tool.
struct FieldRow {
    ToolField field;
    const char* objectName;
    QRect place;
    const char* initial;
    bool readOnly;
    bool blue;  // the instructions call the direct command's arguments the blue fields
    const char* accessibleName;
};

// field                       objectName  place                   initial read-only blue name
constexpr FieldRow kFieldRows[] = {
    {ToolField::Command,       "Edit1",  {122, 74, 30, 24},  "0D", true,  false, "コマンド"},
    {ToolField::Argument1,     "Edit2",  {156, 74, 30, 24},  "0A", false, true,  "引数1"},
    {ToolField::Argument2,     "Edit3",  {190, 74, 30, 24},  "48", false, true,  "引数2"},
    {ToolField::Argument3,     "Edit4",  {224, 74, 30, 24},  "00", false, true,  "引数3"},
    {ToolField::Argument4,     "Edit5",  {258, 74, 30, 24},  "7F", false, true,  "引数4"},
    {ToolField::ProgramStatus, "Edit6",  {10, 190, 36, 24},  "",   false, false, "プログラムチェンジ C0-CF"},
    {ToolField::ProgramMiddle, "Edit7",  {50, 190, 36, 24},  "00", false, false, "プログラムチェンジ 2バイト目"},
    {ToolField::ProgramNumber, "Edit8",  {90, 190, 36, 24},  "",   false, false, "プログラムチェンジ 0-7F"},
    {ToolField::ProgramResult, "Edit9",  {10, 224, 320, 24}, "",   true,  false, "プログラムチェンジ変換結果"},
    {ToolField::NoteStatus,    "Edit10", {10, 282, 36, 24},  "",   false, false, "ノートオン 90-9F"},
    {ToolField::NoteNumber,    "Edit11", {50, 282, 36, 24},  "",   false, false, "ノートオン ノート 0-7F"},
    {ToolField::NoteVelocity,  "Edit12", {90, 282, 36, 24},  "",   false, false, "ノートオン ベロシティ 0-7F"},
    {ToolField::NoteResult,    "Edit13", {10, 316, 320, 24}, "",   true,  false, "ノートオン変換結果"},
};
// Checks the count only: each ToolField must still have a row of its own, since a field left out
// would leave a null pointer in its slot of m_edits.
static_assert(std::size(kFieldRows) == SysExToolDialog::kFieldCount);

// Fixed text beside the fields. The labels made from these rows are not kept in a member; the
// dialog owns them as their parent.
struct CaptionRow {
    const char* text;
    QRect place;
};

// caption                                      place
constexpr CaptionRow kCaptions[] = {
    {"コマンド直接入力",                        {10, 52, 200, 20}},
    {"F0 43 79 09 11",                          {10, 76, 110, 20}},
    {"F7",                                      {294, 76, 20, 20}},
    {"MIDI Message 3byte(8bit)→4byte(7bit)", {10, 146, 320, 20}},
    {"プログラムチェンジ",                      {140, 170, 140, 20}},
    {"C0-CF",                                   {10, 170, 40, 20}},
    {"0-7F",                                    {90, 170, 40, 20}},
    {"ノートオン",                              {140, 262, 140, 20}},
    {"90-9F",                                   {10, 262, 40, 20}},
    {"0-7F",                                    {50, 262, 40, 20}},
    {"0-7F",                                    {90, 262, 40, 20}},
};

// One entry is one line of the memo, which does not wrap: a sentence too long for its width is
// broken by hand over several entries.
constexpr const char* kInstructions[] = {
    "【操作手順】",
    "①このウィンドが開かれると、一旦ポートが切断されるの",
    "でNSX-39に再接続してください",
    "②送信を押すと、”がっけんおとなの・・・”と発声します（",
    "テスト）",
    "③青い入力部に16進数でコマンドを入力し送信を押しま",
    "す",
    "④このウィンドが閉じられると、ポートが切断されるので",
    "再度接続してください",
    "-------------------------------------------",
    "　0D ** ** ** **  =  コマンドを実行する場合",
    "　例",
    "　　　 0A 01 00 08   (音量8）",
    "　　　 0A 04 01 00   (1オクターブ上げる）",
    "　　　 04 64 62 7F   (MIDIメッセージ）",
    "",
    "-------------------------------------------",
    "　0D 0A 48 00 **　=  コマンドスロットを実行する場合 ",
    "　例",
    "　　　 0A 48 00 7E   (ねぎ）",
    "  　　 0A 48 00 7F   (がっけんおとなのかがくまがじん）",
    "",
    "--------------------------------------------",
    "コマンドの詳細は、ポケットミクカスタマイズガイド参照",
};
static_assert(std::size(kInstructions) == 24);

}  // namespace

// The tool's access to the line edits, with text passed as UTF-8. It keeps a reference to the
// dialog's array, not a copy, so m_edits has to outlive it; being declared before m_fields, it is
// destroyed after it.
class SysExToolDialog::Fields : public SysExToolFields {
public:
    explicit Fields(const std::array<QLineEdit*, kFieldCount>& edits) : m_edits(edits) {}
    std::string text(ToolField field) const override { return edit(field)->text().toStdString(); }
    void setText(ToolField field, const std::string& text) override
    {
        edit(field)->setText(QString::fromStdString(text));
    }

private:
    // The enum's value is the index, unchecked, just as buildFields() stored the edit.
    QLineEdit* edit(ToolField field) const { return m_edits[static_cast<std::size_t>(field)]; }
    const std::array<QLineEdit*, kFieldCount>& m_edits;
};

SysExToolDialog::SysExToolDialog(MidiOut& out, PortLister& ports, Pacer& pacer, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_lister(ports)
{
    setObjectName(QStringLiteral("TAboutBox1"));
    setWindowTitle(QStringLiteral("SysEx送信"));
    // The controls are placed in absolute pixels with no layout to move them, so the window must
    // not change size.
    setFixedSize(700, 470);
    buildFields();
    m_fields = std::make_unique<Fields>(m_edits);
    m_tool = std::make_unique<SysExTool>(out, pacer, *m_fields);
    buildPortRow();
    buildButtons();

    auto* memo = makeChild<QPlainTextEdit>(this, "Memo1", {340, 10, 350, 402});
    QStringList lines;
    for (const char* line : kInstructions)
        lines << QString::fromUtf8(line);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setAccessibleName(QStringLiteral("操作手順"));
}

// Defaulted here rather than in the header, where Fields is only declared: unique_ptr needs the
// complete type to delete it.
SysExToolDialog::~SysExToolDialog() = default;

void SysExToolDialog::buildPortRow()
{
    m_ports = makeChild<QComboBox>(this, "ComboBox1", {10, 12, 250, 26});
    m_ports->setEditable(true);
    // By default Enter would append the typed text as an item, one that stands for no listed port.
    m_ports->setInsertPolicy(QComboBox::NoInsert);
    m_ports->setCurrentIndex(-1);
    m_ports->setEditText(QStringLiteral("NSX-39に再接続して下さい"));
    m_ports->setAccessibleName(QStringLiteral("MIDIポート一覧"));
    // activated comes only from the user's choice, so the setCurrentIndex(-1) in fillPortList()
    // does not reach the tool.
    connect(m_ports, &QComboBox::activated, this, [this](int index) { m_tool->choosePort(index); });
    // Typing gives up the chosen item: -1 is the combo box's index for none. textEdited, unlike
    // textChanged, stays silent when code sets the text, so neither the prompt nor fillPortList()
    // ends up here.
    connect(m_ports->lineEdit(), &QLineEdit::textEdited, this, [this] { m_tool->choosePort(-1); });

    auto* connectButton = makeChild<QPushButton>(this, "Button2", {266, 12, 64, 26}, QStringLiteral("接続"));
    connect(connectButton, &QPushButton::clicked, this, [this] { run(&SysExTool::connectPort); });
}

// std::exchange returns the flag's old value: false on the first show, which goes on to list the
// ports, true on later ones, which return.
void SysExToolDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Listed once, when first needed; the list is not refreshed afterwards.
    if (std::exchange(m_listingAsked, true))
        return;
    // The names may come after the dialog is gone; the QPointer is null by then and the callback
    // does nothing.
    m_lister.list([dialog = QPointer(this)](const std::vector<std::string>& names) {
        if (dialog)
            dialog->fillPortList(names);
    });
}

void SysExToolDialog::fillPortList(const std::vector<std::string>& names)
{
    m_lister.show(names);
    // The first item would become the selection: the text stays the prompt, or what the user typed.
    const QString text = m_ports->currentText();
    // Items are appended in the order of `names`, and choosePort() is given the item's index. A
    // name of 40 characters loses its last 9.
    for (const std::string& name : names)
        m_ports->addItem(QString::fromStdString(name).left(kLongestPortName));
    m_ports->setCurrentIndex(-1);
    m_ports->setEditText(text);
}

void SysExToolDialog::buildFields()
{
    for (const CaptionRow& caption : kCaptions) {
        auto* label = new QLabel(QString::fromUtf8(caption.text), this);
        label->setGeometry(caption.place);
    }
    for (const FieldRow& row : kFieldRows) {
        auto* edit = makeChild<QLineEdit>(this, row.objectName, row.place, QString::fromUtf8(row.initial));
        edit->setReadOnly(row.readOnly);
        // An editable field takes one byte as two hexadecimal digits. The limit would also cut
        // text set by code, so the read-only fields, which include the two conversion results, go
        // without it.
        if (!row.readOnly)
            edit->setMaxLength(2);
        // Hexadecimal only: no input method composing kana into the field.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        if (row.blue)
            edit->setStyleSheet(QStringLiteral("QLineEdit { background: #cfe3ff; }"));
        edit->setAccessibleName(QString::fromUtf8(row.accessibleName));
        m_edits[static_cast<std::size_t>(row.field)] = edit;
    }
}

void SysExToolDialog::buildButtons()
{
    struct ButtonRow {
        const char* objectName;
        QRect place;
        const char* caption;
        const char* hint;
        void (SysExTool::*command)();
    };
    // objectName  place                  caption           hint                          command
    const ButtonRow rows[] = {
        {"Button1", {10, 104, 80, 28},   "送信",           "直接入力したコマンドを送信", &SysExTool::sendDirectCommand},
        {"Button3", {140, 188, 90, 28},   "変換↓",          "プログラムチェンジを変換",   &SysExTool::convertProgramChange},
        {"Button4", {140, 280, 90, 28},   "変換↓",          "ノートオンを変換",           &SysExTool::convertNoteOn},
        {"Button5", {10, 360, 80, 28},  "発声",           "変換したコマンドを送信",     &SysExTool::sound},
        {"Button6", {96, 360, 80, 28},  "消音",           "ベロシティ0で送信",          &SysExTool::mute},
        {"Button7", {10, 428, 80, 30},   "リセット",       "音源をリセット",             &SysExTool::resetModule},
        {"Button8", {96, 428, 110, 30},  "テキストクリア", "変換結果を消去",             &SysExTool::clearTexts},
    };
    for (const ButtonRow& row : rows) {
        auto* button = makeChild<QPushButton>(this, row.objectName, row.place, QString::fromUtf8(row.caption));
        // The caption is set already, so setHint() leaves it as the accessible name and makes the
        // hint the description.
        setHint(button, QString::fromUtf8(row.hint));
        // In a dialog a push button is auto-default at first and would take over Enter while
        // focused; with that off, these leave Enter to the default button.
        button->setAutoDefault(false);
        // `rows` ends with this function while the connection lives on, so the member pointer is
        // captured by value.
        connect(button, &QPushButton::clicked, this, [this, command = row.command] { run(command); });
    }
    auto* done = makeChild<QPushButton>(this, "OKButton", {600, 428, 90, 30}, QStringLiteral("終了"));
    done->setDefault(true);
    // accept() calls the virtual done(), so this way out closes the port too.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

// The common path of the commands, closing included. unique_ptr has no ->* operator, hence the
// get().
void SysExToolDialog::run(void (SysExTool::*command)())
{
    guarded(m_dialogs, this, [this, command] { (m_tool.get()->*command)(); }, kToolErrorText);
}

// Esc and the window's close button go through reject(), which also ends in done(), so this one
// override serves each way of closing.
void SysExToolDialog::done(int result)
{
    // Comes before the base call, which hides the window and ends a modal exec(), after which the
    // dialog's owner may destroy it.
    run(&SysExTool::closePort);
    QDialog::done(result);
}

}  // namespace pomelux
