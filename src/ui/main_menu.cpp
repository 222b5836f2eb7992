#include "ui/main_menu.h"

#include <QMenu>
#include <QMenuBar>

namespace pomelux {

void buildMainMenu(QMenuBar& bar, const std::vector<MenuItem>& items)
{
    bar.setObjectName(QStringLiteral("MainMenu1"));
    QMenu* menu = nullptr;
    for (const MenuItem& item : items) {
        const QString text = QString::fromUtf8(item.text);
        QAction* action = nullptr;
        if (!item.menu) {
            action = bar.addAction(text);
        } else {
            const QString title = QString::fromUtf8(item.menu);
            if (!menu || menu->title() != title)
                menu = bar.addMenu(title);
            if (text == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            action = menu->addAction(text);
        }
        action->setObjectName(QString::fromLatin1(item.objectName));
        if (item.shortcut != QKeySequence::UnknownKey)
            action->setShortcuts(item.shortcut);
        if (item.run)
            QObject::connect(action, &QAction::triggered, &bar, item.run);
    }
}

}  // namespace pomelux
