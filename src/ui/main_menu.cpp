#include "ui/main_menu.h"

#include "ui/main_window.h"

#include <QMenu>
#include <QMenuBar>

namespace pomelux {

namespace {

using Handler = void (MainWindow::*)();

struct MenuItem {
    const char* menu;        // the top-level menu it belongs to
    const char* text;        // "-" is a separator
    const char* objectName;
    Handler handler;
};

// menu          text                     objectName  handler
const MenuItem kMenuItems[] = {
    {"ファイル(&F)", "新規(&N)", "N4", &MainWindow::N4Click},
    {"ファイル(&F)", "開く(&O)", "LOAD1", &MainWindow::LOAD1Click},
    {"ファイル(&F)", "-", nullptr, nullptr},
    {"ファイル(&F)", "名前を付けて保存(&A)", "SaveAs1", &MainWindow::SaveAs1Click},
    {"ファイル(&F)", "-", nullptr, nullptr},
    {"ファイル(&F)", "SMF出力", "smf1", &MainWindow::smf1Click},
    {"ファイル(&F)", "-", nullptr, nullptr},
    {"ファイル(&F)", "終了(&X)", "N1", &MainWindow::N1Click},
    {"ツール(&T)", "SysEx送信", "SysEx1", &MainWindow::SysEx1Click},
    {"ツール(&T)", "MIDI再生", "MIDI1", &MainWindow::MIDI1Click},
    {"ツール(&T)", "シリアルポート設定", "N6", &MainWindow::N6Click},
};

}  // namespace

void buildMainMenu(MainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* menu = nullptr;
    for (const MenuItem& item : kMenuItems) {
        const QString title = QString::fromUtf8(item.menu);
        if (!menu || menu->title() != title)
            menu = bar->addMenu(title);
        if (QString::fromUtf8(item.text) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::fromLatin1(item.objectName));
        QObject::connect(action, &QAction::triggered, &window, item.handler);
    }
    // "ヘルプ(&H)" is a top-level item of its own, with no submenu.
    QAction* help = bar->addAction(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("Help1"));
    QObject::connect(help, &QAction::triggered, &window, &MainWindow::Help1Click);
}

}  // namespace pomelux
