#include "ui/about_box.h"

#include "ui/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pomelux {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFixedSize(300, 190);

    auto* panel = makeChild<QFrame>(this, "Panel1", {10, 10, 280, 120});
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* product = makeChild<QLabel>(panel, "ProductName", {10, 24, 260, 30}, QStringLiteral("Pomelux"));
    QFont large = product->font();
    large.setPointSize(16);
    large.setBold(true);
    product->setFont(large);
    product->setAlignment(Qt::AlignCenter);
    auto* version = makeChild<QLabel>(panel, "Version", {10, 66, 260, 24}, QStringLiteral("Version " POMELUX_VERSION));
    version->setAlignment(Qt::AlignCenter);

    auto* ok = makeChild<QPushButton>(this, "OKButton", {110, 144, 80, 30}, QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pomelux
