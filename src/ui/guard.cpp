#include "ui/guard.h"

#include "files/file_store.h"

#include <cstdio>

namespace pomelux {

namespace {

/// The failure's text, then the file and the reason where the failure has them.
QString shownText(const std::exception& error, const QString& text)
{
    const auto* file = dynamic_cast<const FileError*>(&error);
    if (!file)
        return text;
    QString shown = text + QLatin1Char('\n') + QString::fromStdString(file->path());
    if (!file->reason().empty())
        shown += QLatin1Char('\n') + QString::fromStdString(file->reason());
    return shown;
}

}  // namespace

void showFailure(Dialogs& dialogs, QWidget* parent, const std::exception& error, const QString& text)
{
    std::fprintf(stderr, "pomelux: %s\n", error.what());
    dialogs.message(parent, shownText(error, text));
}

void guarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& body, const QString& text)
{
    try {
        body();
    } catch (const std::exception& error) {
        showFailure(dialogs, parent, error, text);
    }
}

}  // namespace pomelux
