/*
 * Builds a fixed-size dialog whose one button, also the default for Enter, accepts and so closes
 * it; the object name is decoded as Latin-1.
 */
#include "ui/tool_dialogs.h"

#include "ui/widgets.h"

#include <QPushButton>

namespace pomelux {

ToolDialog::ToolDialog(const char* objectName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    setFixedSize(320, 120);
    auto* done = makeChild<QPushButton>(this, "OKButton", {120, 76, 80, 30}, QStringLiteral("終了"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pomelux
