#pragma once

#include "ui/dialogs.h"

#include <exception>
#include <functional>

namespace pomelux {

/// Tells the user that a handler failed with `text` and, below it in the box, the file and the
/// reason of a FileError; writes the cause to stderr.
void showFailure(Dialogs& dialogs, QWidget* parent, const std::exception& error, const QString& text = kErrorText);

/// Runs a handler's body as one guarded block: a failure shows `text` and abandons the rest,
/// leaving what was already done in place. No exception leaves a Qt slot.
void guarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& body,
             const QString& text = kErrorText);

}  // namespace pomelux
