/*
 * Connects the program's logic to the Qt widgets, so that callers deal in standard strings,
 * numbers and enums instead of Qt types. The panel views forward each call to their widget and
 * store no values, so a read gives what the panel reports at that moment. WindowButtons finds its
 * buttons by object name once, at construction, and then switches them by enum value. The file
 * chooser turns an enum value into a dialog description through a table, and hands it to Dialogs
 * with the parent window. Text crosses the border as UTF-8, except for single serial characters.
 */
#include "ui/panel_adapters.h"

#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/kana_panel.h"
#include "ui/melody_panel.h"
#include "ui/midi_input_window.h"
#include "ui/performance_panel.h"
#include "ui/phrase_panel.h"
#include "ui/piano_panel.h"
#include "ui/port_panel.h"
#include "ui/sound_panel.h"
#include "ui/slots_panel.h"
#include "ui/serial_panel.h"
#include "ui/voice_panel.h"

#include <QAbstractButton>

#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>

namespace pomelux {

void MidiInputWindowView::setSourceNames(const std::vector<std::string>& names) { m_window.setSourceNames(names); }
void MidiInputWindowView::selectSource(int index) { m_window.selectSource(index); }
void MidiInputWindowView::showMissingChoice(const std::string& name) { m_window.showMissingChoice(name); }
void MidiInputWindowView::showConnection(const std::optional<std::string>& source) { m_window.showConnection(source); }
void MidiInputWindowView::showOptions(const Options& options)
{
    // Three bools in a row: the compiler would not notice two of them swapped.
    m_window.showOptions(options.inTurn, options.recording, options.withLengths);
}
void MidiInputWindowView::showActivity() { m_window.showActivity(); }
MidiInputControls::Options MidiInputWindowView::options() const
{
    // Designated initialisers must follow the order in which Options declares its members. The
    // length tick is passed on even when recording is off, so a caller has to look at both.
    return {.inTurn = m_window.inTurn(), .recording = m_window.recording(), .withLengths = m_window.withLengths()};
}

void PortPanelView::setPortNames(const std::vector<std::string>& names) { m_panel.setPortNames(names); }
void PortPanelView::selectPort(int index) { m_panel.selectPort(index); }
void PortPanelView::showMissingChoice(const std::string& name) { m_panel.showMissingChoice(name); }

void KanaPanelView::showScore(const std::string& text) { m_panel.showScore(text); }
void KanaPanelView::selectInScore(int start, int length) { m_panel.selectInScore(start, length); }
int KanaPanelView::previewLength() const { return m_panel.previewLength(); }
void KanaPanelView::setPreviewLength(int milliseconds) { m_panel.setPreviewLength(milliseconds); }
bool KanaPanelView::readingModeTicked() const { return m_panel.readingModeTicked(); }

bool PerformancePanelView::repeat() const { return m_panel.repeatTicked(); }
void PerformancePanelView::setRepeat(bool ticked) { m_panel.setRepeat(ticked); }

VoiceSetting VoicePanelView::readVoice(DrumVariant variant) const { return m_panel.read(variant); }

int PhrasePanelView::selectedPhrase() const { return m_panel.selectedPhrase(); }
void PhrasePanelView::selectPhrase(int k) { m_panel.select(k); }
// Converted here because the panel takes a QString; lyrics() below needs no conversion, as the
// panel already returns standard strings.
void PhrasePanelView::setLyric(int k, const std::string& text) { m_panel.setLyric(k, QString::fromStdString(text)); }
std::array<std::string, PhraseBank::kPhrases> PhrasePanelView::lyrics() const { return m_panel.lyrics(); }
void PhrasePanelView::setLyricList(const std::string& text) { m_panel.setLyricList(QString::fromStdString(text)); }
int PhrasePanelView::repeatCount(int phrase) const { return m_panel.repeatCount(phrase); }
bool PhrasePanelView::limitToFive() const { return m_panel.limitToFive(); }
bool PhrasePanelView::repeatAll() const { return m_panel.repeatAll(); }
int PhrasePanelView::speedPosition() const { return m_panel.speedPosition(); }

int SoundPanelView::position(SoundBar bar) const { return m_panel.position(bar); }
void SoundPanelView::setPosition(SoundBar bar, int position) { m_panel.setPosition(bar, position); }
void SoundPanelView::showValue(SoundBar bar, int value) { m_panel.showValue(bar, value); }
// The text fields are handed over as text, without parsing or a range check here, so the caller
// must cope with empty or non-numeric input.
std::string SoundPanelView::controllerNumberText() const { return m_panel.controllerNumberText().toStdString(); }
std::string SoundPanelView::variationMsbText() const { return m_panel.variationMsbText().toStdString(); }
std::string SoundPanelView::variationLsbText() const { return m_panel.variationLsbText().toStdString(); }
void SoundPanelView::setVariationTexts(const std::string& msb, const std::string& lsb)
{
    m_panel.setVariationTexts(QString::fromStdString(msb), QString::fromStdString(lsb));
}

bool SerialPanelView::outputTicked() const { return m_panel.outputTicked(); }
SerialFormat SerialPanelView::format() const { return m_panel.format(); }
bool SerialPanelView::type1LineFeed() const { return m_panel.type1LineFeed(); }
bool SerialPanelView::type2LineFeed() const { return m_panel.type2LineFeed(); }
std::string SerialPanelView::noteOnByteText() const { return m_panel.noteOnByteText().toStdString(); }
std::string SerialPanelView::noteOffByteText() const { return m_panel.noteOffByteText().toStdString(); }
int SerialPanelView::pollPause() const { return m_panel.pollPause(); }
bool SerialPanelView::singAfterRecall() const { return m_panel.singAfterRecall(); }
bool SerialPanelView::ringing() const { return m_panel.ringing(); }
int SerialPanelView::ringPasses() const { return m_panel.ringPasses(); }
int SerialPanelView::cutPause() const { return m_panel.cutPause(); }
// Latin-1 gives every byte a character of its own: 0xE9 becomes U+00E9, where a lone 0xE9 read as
// UTF-8 would be an incomplete sequence.
void SerialPanelView::showReceived(char character) { m_panel.showReceived(QString(QChar::fromLatin1(character))); }
void SerialPanelView::setLampLit(bool lit) { m_panel.setLampLit(lit); }

namespace {

// Ties an enum value to the object name under which the window's button is found; renaming the
// widget means changing its row too.
struct LockedButtonRow {
    LockedButton button;
    const char* objectName;
};

// In the enum's order, so that a button's value is its row.
constexpr LockedButtonRow kLockedButtonRows[] = {
    // button                              objectName
    {LockedButton::ReadAloud, "Button117"},
    {LockedButton::StopReadAloud, "Button152"},
    {LockedButton::ContinuousReading, "Button120"},
    {LockedButton::StopContinuousReading, "Button125"},
    {LockedButton::Connect, "Button48"},
    {LockedButton::Disconnect, "Button139"},
    {LockedButton::SerialReceive, "Button166"},
    {LockedButton::StopSerialReceive, "Button167"},
};
// Stops the build when a row is added or removed without kLockedButtonCount changing to match.
static_assert(std::size(kLockedButtonRows) == kLockedButtonCount);

// Compares each row's enum value with its index at compile time. If the rows of StopReadAloud and
// ContinuousReading changed places, row 1 would hold the value 2 and the result would be false.
constexpr bool rowsInEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kLockedButtonRows); ++i)
        if (static_cast<std::size_t>(kLockedButtonRows[i].button) != i)
            return false;
    return true;
}
static_assert(rowsInEnumOrder());

// The one index for both kLockedButtonRows and m_buttons, valid for the table because of the two
// assertions above.
std::size_t rowOf(LockedButton button) { return static_cast<std::size_t>(button); }

}  // namespace

QString lockedButtonName(LockedButton button)
{
    // The index is not checked at run time, so `button` must be one of the values listed in the
    // table.
    return QString::fromLatin1(kLockedButtonRows[rowOf(button)].objectName);
}

// The window must already hold all the listed buttons, so this has to be constructed after its
// panels are built. A button replaced later is not looked up again.
WindowButtons::WindowButtons(QWidget& window)
{
    for (const LockedButtonRow& row : kLockedButtonRows) {
        // findChild searches all levels below the window, so a button may sit inside any panel,
        // and the base class admits push buttons and tool buttons alike.
        auto* found = window.findChild<QAbstractButton*>(QString::fromLatin1(row.objectName));
        // Fails at construction with the missing object name, rather than at the first attempt to
        // enable or disable that button.
        if (!found)
            throw std::logic_error(std::string("the window has no button ") + row.objectName + " for a loop to lock");
        m_buttons.at(rowOf(row.button)) = found;
    }
}

void WindowButtons::setButtonEnabled(LockedButton button, bool enabled)
{
    // The last call wins, as nothing is counted: two calls that disable a button are undone by a
    // single one that enables it.
    m_buttons.at(rowOf(button))->setEnabled(enabled);
}

namespace {

// A string_view need not end in a null character, so its length is passed along with the pointer.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct FileDialogRow {
    FileDialog dialog;
    const char* objectName;
    bool save;
    const char* title;
    // The list only refers to an array that lives as long as the row it initialises. Rows
    // therefore belong in the static table; a copy taken from a temporary row would be left
    // pointing at a dead array.
    std::initializer_list<const char*> filters;
    const char* defaultSuffix;
};

// Rows are found by their `dialog` field, so their order is free, unlike that of
// kLockedButtonRows.
const FileDialogRow kFileDialogs[] = {
    // dialog                  objectName     save   title             filters                                    suffix
    {FileDialog::SaveProject, "SaveDialog1", true, "名前を付けて保存", {"Pomelux (*.kns)"}, "kns"},
    {FileDialog::OpenProject, "OpenDialog1", false, "開く", {"セーブデータ(*.kns)", "旧セーブデータ(*.txt)"}, "kns"},
    {FileDialog::ExportSmf, "SaveDialog2", true, "SMF出力", {"SMF(*.mid)"}, "mid"},
    {FileDialog::ExportAudio, "SaveDialog4", true, "音声ファイル出力",
     {"WAVファイル (*.wav)", "FLACファイル (*.flac)", "Ogg Vorbisファイル (*.ogg)"}, ""},
};

// Searches the table and builds a fresh description from the matching row. For OpenProject it
// passes over the SaveProject row, then returns "OpenDialog1" with save false and two filters.
FileDialogSpec specOf(FileDialog dialog)
{
    for (const FileDialogRow& row : kFileDialogs) {
        if (row.dialog != dialog)
            continue;
        FileDialogSpec spec{QString::fromLatin1(row.objectName), row.save, {}, QString::fromLatin1(row.defaultSuffix),
                            QString::fromUtf8(row.title)};
        // The filters keep the order of the table, so that is where to change the order in which
        // they are handed to the dialog.
        for (const char* filter : row.filters)
            spec.filters << QString::fromUtf8(filter);
        return spec;
    }
    // Reached when a FileDialog value has no row. No assertion covers this table, so a forgotten
    // row shows only when that dialog is asked for.
    throw std::logic_error("a file dialog without a row in kFileDialogs");
}

}  // namespace

void MessageBoxErrors::reportError(const std::exception& error, std::string_view text)
{
    showFailure(m_dialogs, &m_parent, error, fromUtf8(text));
}

std::optional<std::string> DialogFileChooser::chooseFile(FileDialog dialog)
{
    const std::optional<QString> path = m_dialogs.chooseFile(&m_parent, specOf(dialog));
    if (!path)
        return std::nullopt;
    // The path leaves as UTF-8; code that opens the file must read it as such. No path at all is
    // reported by the empty optional above.
    return path->toStdString();
}

bool DialogFileChooser::confirm(std::string_view question) { return m_dialogs.askYesNo(&m_parent, fromUtf8(question)); }

SaveAnswer DialogFileChooser::askToSave(std::string_view question)
{
    // The answer is passed on as a SaveAnswer, not reduced to a bool as in confirm().
    return m_dialogs.askToSave(&m_parent, fromUtf8(question));
}

int MelodyPanelView::centre() const { return m_panel.centre(); }
int MelodyPanelView::rate() const { return m_panel.rate(); }
bool MelodyPanelView::lengthsTicked() const { return m_panel.lengthsTicked(); }
// Forwarded without consulting lengthsTicked(), so a caller for whom the tick matters must ask for
// it separately.
int MelodyPanelView::lengthUnit() const { return m_panel.lengthUnit(); }
int MelodyPanelView::lengthRate() const { return m_panel.lengthRate(); }

bool PianoPanelView::pianoTicked() const { return m_panel.pianoTicked(); }
int PianoPanelView::octavePosition() const { return m_panel.octavePosition(); }
void PianoPanelView::setOctavePosition(int position) { m_panel.setOctavePosition(position); }
void PianoPanelView::showNote(const std::string& name) { m_panel.showNote(QString::fromStdString(name)); }
// This tick box belongs to the slots panel, which is why the view needs that panel besides the
// piano panel.
bool PianoPanelView::solfegeTicked() const { return m_slotsPanel.solfegeTicked(); }

}  // namespace pomelux
