#include "ui/guard.h"

#include <exception>

namespace pomelux {

void guarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& body, const QString& text)
{
    try {
        body();
    } catch (const std::exception&) {
        dialogs.message(parent, text);
    }
}

}  // namespace pomelux
