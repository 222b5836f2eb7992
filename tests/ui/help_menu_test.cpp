/*
 * Checks the help menu's entries on the main window, then the parts behind them on their own: the
 * search for the manual's page, the pictures that page shows and the layout of the version box.
 * The menu tests go through the fixture, whose dialogs record messages and modal boxes instead of
 * showing them. The exception is Qt's own About box, which really opens and has to be closed from
 * a timer.
 */
#include "support/main_window_fixture.h"
#include "support/temporary_directory.h"
#include "ui/about_box.h"
#include "ui/manual_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>

namespace pomelux::test {
namespace {

class HelpMenu : public MainWindowTest {
protected:
    QAction* item(const char* objectName) const { return find<QAction>(objectName); }
    // Null until the manual has been opened, since the window is looked up among the main window's
    // children.
    ManualWindow* manual() const { return window->findChild<ManualWindow*>(); }
};

TEST_F(HelpMenu, F1OpensTheManualShippedWithTheProgram)
{
    EXPECT_EQ(item("Manual1")->shortcut(), QKeySequence(Qt::Key_F1));
    window->show();
    item("Manual1")->trigger();
    ASSERT_NE(manual(), nullptr);
    EXPECT_TRUE(manual()->isVisible());
    EXPECT_TRUE(manual()->isWindow()) << "a window of its own, not a part of the main window";
    const QUrl source = manual()->browser().source();
    EXPECT_TRUE(source.isLocalFile());
    EXPECT_TRUE(source.toLocalFile().endsWith(QStringLiteral("/pomelux/manual/index.html"))) << source.toString().toStdString();
    EXPECT_EQ(manual()->browser().documentTitle(), QStringLiteral("Pomelux 使い方"));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    item("Manual1")->trigger();
    EXPECT_EQ(window->findChildren<ManualWindow*>().size(), 1) << "shown again, not opened twice";
}

TEST_F(HelpMenu, AMissingManualIsNamedInAMessage)
{
    TemporaryDirectory nowhere;
    const QString page = QString::fromStdString((nowhere.path() / "index.html").string());
    // Replaces the search list with a single page that doesn't exist yet, so a manual installed on
    // the machine can't be found instead.
    window->setManualPlaces({page});
    item("Manual1")->trigger();
    EXPECT_EQ(manual(), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral("message: 使い方のページが見つかりません。")));
    EXPECT_TRUE(dialogs.shown.first().contains(page)) << dialogs.shown.first().toStdString();

    dialogs.shown.clear();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>t</title></head><body>installed later</body></html>");
    // Closing flushes the page to disk before the second try looks for it. That try must search
    // anew and not remember the earlier failure.
    file.close();
    item("Manual1")->trigger();
    ASSERT_NE(manual(), nullptr) << "looked for again at the next try";
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(HelpMenu, AboutShowsTheVersionBoxAndAboutQtShowsQts)
{
    QDialog about;
    about.setObjectName("TAboutBox");
    // The fixture's dialogs only record the object name of what would be shown modally, so a plain
    // QDialog with the right name is enough.
    window->setToolDialogs({&about, nullptr, nullptr});
    item("Help1")->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{"modal: TAboutBox"});

    QString title;
    QString text;
    // Queued before the trigger, which blocks until the box is closed. Title and text are copied
    // out while the box still exists.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    item("AboutQt1")->trigger();
    EXPECT_EQ(title, QStringLiteral("Qt について"));
    EXPECT_TRUE(text.contains(QString::fromLatin1(qVersion()))) << text.toStdString();
}

TEST(ManualPlaces, TheInstalledPlaceComesFirst)
{
    const QStringList places = manualPlaces(QStringLiteral("/usr/bin"));
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), QStringLiteral("/usr/share/pomelux/manual/index.html"));
    EXPECT_EQ(findManual({QStringLiteral("/nonexistent/index.html")}), std::nullopt);
    // "/" exists but is a directory, so existence alone must not count as a find.
    EXPECT_EQ(findManual({QStringLiteral("/nonexistent/index.html"), QStringLiteral("/")}), std::nullopt)
        << "a folder is no page";
}

// What the manual shows must be there: every screenshot it names lies beside its page.
TEST(Manual, EveryPictureItShowsIsShipped)
{
    const std::optional<QString> page = findManual(manualPlaces(QCoreApplication::applicationDirPath()));
    ASSERT_TRUE(page) << "no manual in the build folder";
    QFile file(*page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const QDir folder = QFileInfo(*page).dir();
    int pictures = 0;
    // Takes the src value from within a single img tag: `<img alt="x" src="a.png">` gives a.png.
    // The whitespace before src keeps out attributes that merely end in it, such as data-src.
    const QRegularExpression image(QStringLiteral(R"(<img[^>]*\ssrc="([^"]+)\")"));
    for (auto match = image.globalMatch(html); match.hasNext(); ++pictures) {
        const QString name = match.next().captured(1);
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).isFile()) << name.toStdString();
    }
    // Also guards the loop above, which would pass without checking anything if the pattern
    // matched no tag.
    EXPECT_GE(pictures, 10) << "a screenshot of every panel";
}

TEST(AboutBox, KeepsItsDesignedTextsAndFitsWhatItSays)
{
    AboutBox box(nullptr);
    EXPECT_EQ(box.objectName(), "TAboutBox");
    EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(box.findChild<QLabel*>("ProductName")->text(), QStringLiteral("Pomelux"));
    EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), QStringLiteral("Version 5.4"));
    auto* ok = box.findChild<QPushButton*>("OKButton");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(box.findChild<QLabel*>("Licence")->text().contains(QStringLiteral("ライセンス")));
    EXPECT_TRUE(box.findChild<QLabel*>("HomePage")->text().contains(QStringLiteral("https://")));

    // Shown before measuring, because the layout gives the labels their final sizes only then.
    box.show();
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // A wrapping label's height depends on the width it was given, so it is asked for that
        // width. Its size hint says nothing about being cut off sideways, hence the width check
        // for the other labels only.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height()) << label->objectName().toStdString() << " is cut off";
        if (!label->wordWrap()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString() << " is cut off";
        }
        // Mapped to the box's coordinates, since a label can be large enough for its text and
        // still reach past the edge.
        EXPECT_TRUE(box.rect().contains(label->mapTo(&box, label->rect().bottomRight())))
            << label->objectName().toStdString();
    }
    ok->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace pomelux::test
