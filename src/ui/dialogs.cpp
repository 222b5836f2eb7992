/*
 * Shows modal message boxes and file dialogs with Japanese captions, each call blocking until the
 * user answers. The message box methods go through runBox and differ in icon, title, texts and
 * buttons; those that ask something turn the button it returns into a bool or a SaveAnswer.
 * chooseFile sets up a dialog of its own, starts it in the folder remembered for that window and
 * dialog, and stores the new folder only after a file was accepted.
 */
#include "ui/dialogs.h"

#include "ui/qt_settings_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

namespace pomelux {

namespace {

// The window speaks Japanese whatever the desktop's language, and so do its message boxes.
int runBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* parent, const QString& details = {})
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Qt creates the label looked up below only for a non-empty informative text, so this call
    // must come first, and a box without details finds no label.
    box.setInformativeText(details);
    // A file's path has no spaces to wrap at: broken at a slash it reads as two names.
    if (auto* below = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        below->setWordWrap(false);
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "はい"},  {QMessageBox::No, "いいえ"},           {QMessageBox::Cancel, "キャンセル"},
        {QMessageBox::Ok, "OK"},     {QMessageBox::Save, "保存"}, {QMessageBox::Discard, "保存しない"}};
    // button() returns null for a button the box does not have, so one table serves every set of
    // buttons.
    for (auto [button, caption] : captions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(caption));
    // No caller passes both Yes and Save, so at most one of them becomes the default; a box with
    // neither leaves the choice to Qt.
    for (const QMessageBox::StandardButton preferred : {QMessageBox::Yes, QMessageBox::Save})
        if (buttons & preferred)
            box.setDefaultButton(preferred);
    return box.exec();
}

QString suffixOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    // Only the first pattern counts: "SMF(*.mid)" gives "mid", and a filter such as "(*)" gives an
    // empty string.
    return pattern.match(filter).captured(1);
}

}  // namespace

QString withFilterSuffix(const QString& name, const QStringList& filters, const QString& chosenFilter)
{
    // Only what follows the last dot is the suffix: "song.v2" saved under a "*.flac" filter has
    // the unknown suffix "v2" and becomes "song.v2.flac", while "song.FLAC" is kept as typed.
    const QString suffix = QFileInfo(name).suffix();
    // The test for an empty suffix matters when a filter has none either: the two would compare
    // equal and the name would miss the chosen filter's suffix.
    for (const QString& filter : filters)
        if (!suffix.isEmpty() && suffix.compare(suffixOf(filter), Qt::CaseInsensitive) == 0)
            return name;
    const QString chosen = suffixOf(chosenFilter);
    return chosen.isEmpty() ? name : name + QLatin1Char('.') + chosen;
}

bool QtDialogs::confirm(QWidget* parent, const QString& text)
{
    return runBox(QMessageBox::Information, QApplication::applicationName(), text,
                  QMessageBox::Yes | QMessageBox::Cancel, parent) == QMessageBox::Yes;
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& text)
{
    // Escape counts as No here, so dismissing the box never agrees to anything.
    return runBox(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                  parent) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::chooseFile(QWidget* parent, const FileDialogSpec& spec)
{
    // An instance rather than the static helpers: only an instance applies the default suffix.
    QFileDialog dialog(parent, spec.title);
    dialog.setObjectName(spec.objectName);
    dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(spec.filters);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    // The program asks "上書きしますか？" itself; asked here too, the user would answer twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const std::pair<QFileDialog::DialogLabel, const char*> labels[] = {
        {QFileDialog::LookIn, "ファイルの場所:"},
        {QFileDialog::FileName, "ファイル名:"},
        {QFileDialog::FileType, "ファイルの種類:"},
        {QFileDialog::Accept, spec.save ? "保存" : "開く"},
        {QFileDialog::Reject, "キャンセル"},
    };
    for (auto [label, text] : labels)
        dialog.setLabelText(label, QString::fromUtf8(text));
    // Two windows may have dialogs of one designed name (the player's "OpenDialog1" and the
    // project's): each keeps its own folder.
    const QString owner = parent ? parent->window()->objectName() : QString();
    // A dialog "OpenDialog1" on a window named "A" is remembered as "A/OpenDialog1"; without a
    // parent, or with an unnamed window, the dialog's name stands alone.
    const QString folderName = owner.isEmpty() ? spec.objectName : owner + QLatin1Char('/') + spec.objectName;
    // With no folder remembered, Qt picks the starting folder.
    if (const QString folder = lastFolder(folderName); !folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString chosen = dialog.selectedFiles().constFirst();
    // With a single filter the default suffix set above is enough. Here the returned name may
    // differ from the one the dialog showed, so a check for an existing file has to use the
    // returned name.
    if (spec.save && spec.filters.size() > 1)
        chosen = withFilterSuffix(chosen, spec.filters, dialog.selectedNameFilter());
    rememberFolder(folderName, chosen);
    return chosen;
}

void QtDialogs::inform(QWidget* parent, const QString& text, const QString& title)
{
    runBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
}

SaveAnswer QtDialogs::askToSave(QWidget* parent, const QString& text)
{
    switch (runBox(QMessageBox::Warning, QApplication::applicationName(), text,
                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent)) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    // Escape and the window's close button also arrive as Cancel, so dismissing the box neither
    // saves nor discards.
    default:
        return SaveAnswer::Cancel;
    }
}

void QtDialogs::message(QWidget* parent, const QString& text)
{
    runBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
}

void QtDialogs::reportFailure(QWidget* parent, const QString& text, const QString& details)
{
    runBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent, details);
}

// The dialog stays the caller's, and its result code is dropped: an outcome has to be read from
// the dialog object afterwards.
void QtDialogs::runModal(QDialog& dialog) { dialog.exec(); }

}  // namespace pomelux
