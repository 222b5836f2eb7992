#include "ui/guard.h"

#include "files/file_store.h"

#include <cstdio>

namespace pomelux {

namespace {

/// What is shown below the failure's text: the file and the reason, where the failure has them.
QString detailsOf(const std::exception& error)
{
    const auto* file = dynamic_cast<const FileError*>(&error);
    if (!file)
        return {};
    QString details = QString::fromStdString(file->path());
    if (!file->reason().empty())
        details += QLatin1Char('\n') + QString::fromStdString(file->reason());
    return details;
}

}  // namespace

void showFailure(Dialogs& dialogs, QWidget* parent, const std::exception& error, const QString& text)
{
    std::fprintf(stderr, "pomelux: %s\n", error.what());
    dialogs.reportFailure(parent, text, detailsOf(error));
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
