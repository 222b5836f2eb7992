#include "ui/panel_adapters.h"

#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/kana_panel.h"
#include "ui/performance_panel.h"
#include "ui/phrase_panel.h"
#include "ui/port_panel.h"
#include "ui/voice_panel.h"

#include <QAbstractButton>

#include <initializer_list>
#include <stdexcept>

namespace pomelux {

void PortPanelView::setPortNames(const std::vector<std::string>& names) { m_panel.setPortNames(names); }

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
void PhrasePanelView::setLyric(int k, const std::string& text) { m_panel.setLyric(k, QString::fromStdString(text)); }
std::array<std::string, PhraseBank::kPhrases> PhrasePanelView::lyrics() const { return m_panel.lyrics(); }
void PhrasePanelView::setLyricList(const std::string& text) { m_panel.setLyricList(QString::fromStdString(text)); }
int PhrasePanelView::repeatCount(int phrase) const { return m_panel.repeatCount(phrase); }
bool PhrasePanelView::limitToFive() const { return m_panel.limitToFive(); }
bool PhrasePanelView::repeatAll() const { return m_panel.repeatAll(); }
int PhrasePanelView::speedPosition() const { return m_panel.speedPosition(); }

void WindowButtons::setButtonEnabled(std::string_view objectName, bool enabled)
{
    const QString name = QString::fromLatin1(objectName.data(), static_cast<qsizetype>(objectName.size()));
    if (auto* button = m_window.findChild<QAbstractButton*>(name))
        button->setEnabled(enabled);
}

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct FileDialogRow {
    FileDialog dialog;
    const char* objectName;
    bool save;
    const char* title;
    std::initializer_list<const char*> filters;
    const char* defaultSuffix;
};

const FileDialogRow kFileDialogs[] = {
    // dialog                  objectName     save   title             filters                                    suffix
    {FileDialog::SaveProject, "SaveDialog1", true, "名前を付けて保存", {"Pomelux (*.kns)"}, "kns"},
    {FileDialog::OpenProject, "OpenDialog1", false, "開く", {"セーブデータ(*.kns)", "旧セーブデータ(*.txt)"}, "kns"},
    {FileDialog::ExportSmf, "SaveDialog2", true, "SMF出力", {"SMF(*.mid)"}, "mid"},
};

FileDialogSpec specOf(FileDialog dialog)
{
    for (const FileDialogRow& row : kFileDialogs) {
        if (row.dialog != dialog)
            continue;
        FileDialogSpec spec{QString::fromLatin1(row.objectName), row.save, {}, QString::fromLatin1(row.defaultSuffix),
                            QString::fromUtf8(row.title)};
        for (const char* filter : row.filters)
            spec.filters << QString::fromUtf8(filter);
        return spec;
    }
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
    return path->toStdString();
}

bool DialogFileChooser::confirm(std::string_view question) { return m_dialogs.askYesNo(&m_parent, fromUtf8(question)); }

}  // namespace pomelux
