/*
 * Builds the fixed-size version dialog in its constructor, from absolutely placed widgets and
 * texts fixed at compile time. Nothing changes after that; the OK button only closes the dialog.
 */
#include "ui/about_box.h"

#include "ui/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pomelux {

namespace {

const QString kWhat = QStringLiteral("USB で接続する小さな歌う MIDI 音源 NSX-39 に、日本語の短いフレーズを歌わせるプログラムです。");
const QString kLicence = QStringLiteral("ライセンス：プロプライエタリ（All rights reserved）");
// The macro is joined to its neighbours by the preprocessor's literal concatenation, so it must be
// a string literal; it serves as both the link's target and its visible text.
const QString kHomePage = QStringLiteral("ホームページ：<a href=\"" POMELUX_HOMEPAGE "\">" POMELUX_HOMEPAGE "</a>");

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // The children sit at fixed coordinates without a layout, so a new row needs this height and
    // the button's position changed with it.
    setFixedSize(340, 280);

    auto* panel = makeChild<QFrame>(this, "Panel1", {10, 10, 320, 120});
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* product = makeChild<QLabel>(panel, "ProductName", {10, 24, 300, 30}, QStringLiteral("Pomelux"));
    // Starting from the label's own font keeps its family.
    QFont large = product->font();
    large.setPointSize(16);
    large.setBold(true);
    product->setFont(large);
    product->setAlignment(Qt::AlignCenter);
    auto* version = makeChild<QLabel>(panel, "Version", {10, 66, 300, 24}, QStringLiteral("Version " POMELUX_VERSION));
    version->setAlignment(Qt::AlignCenter);

    auto* what = makeChild<QLabel>(this, "Comments", {14, 136, 312, 40}, kWhat);
    what->setWordWrap(true);
    makeChild<QLabel>(this, "Licence", {14, 180, 312, 20}, kLicence);
    auto* home = makeChild<QLabel>(this, "HomePage", {14, 202, 312, 20}, kHomePage);
    home->setTextFormat(Qt::RichText);
    // Without this a click would only emit linkActivated, which nothing here handles.
    home->setOpenExternalLinks(true);

    auto* ok = makeChild<QPushButton>(this, "OKButton", {130, 236, 80, 30}, QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pomelux
