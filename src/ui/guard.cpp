#include "ui/guard.h"

#include <cstdio>

namespace pomelux {

void showFailure(Dialogs& dialogs, QWidget* parent, const std::exception& error, const QString& text)
{
    std::fprintf(stderr, "pomelux: %s\n", error.what());
    dialogs.message(parent, text);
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
