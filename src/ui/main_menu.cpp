/*
 * Turns a flat list of items into a menu bar, opening a new menu where the menu title changes.
 * Each action gets its object name, its key bindings and, if given, its command, with the bar as
 * the connection's context.
 */
#include "ui/main_menu.h"

#include <QMenu>
#include <QMenuBar>

namespace pomelux {

namespace {

struct UsualKey {
    QKeySequence::StandardKey key;
    const char* sequence;
};

// Where a desktop binds a standard key otherwise or not at all (the offscreen platform binds
// neither Quit nor SaveAs), the key users of every desktop expect is bound too.
// standard key               sequence
constexpr UsualKey kUsualKeys[] = {
    {QKeySequence::New, "Ctrl+N"},          {QKeySequence::Open, "Ctrl+O"},  {QKeySequence::Save, "Ctrl+S"},
    {QKeySequence::SaveAs, "Ctrl+Shift+S"}, {QKeySequence::Quit, "Ctrl+Q"},  {QKeySequence::Undo, "Ctrl+Z"},
    {QKeySequence::Redo, "Ctrl+Shift+Z"},   {QKeySequence::HelpContents, "F1"},
};

QList<QKeySequence> bindingsOf(const MenuShortcut& shortcut)
{
    // A portable text wins over a standard key and is then the sole binding.
    if (shortcut.portableText)
        return {QKeySequence(QString::fromLatin1(shortcut.portableText), QKeySequence::PortableText)};
    const QKeySequence::StandardKey key = shortcut.key;
    QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    for (const UsualKey& usual : kUsualKeys) {
        const QKeySequence sequence(QString::fromLatin1(usual.sequence), QKeySequence::PortableText);
        // A sequence the desktop already binds is not added twice: if Save has Ctrl+S, the list
        // stays as it is. UnknownKey matches no row here.
        if (usual.key == key && !bindings.contains(sequence))
            bindings << sequence;
    }
    return bindings;
}

}  // namespace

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
            // Only the latest menu is compared, so the items of one menu must stand together; a
            // title that comes back after another would open a second menu of the same name.
            if (!menu || menu->title() != title)
                menu = bar.addMenu(title);
            if (text == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            action = menu->addAction(text);
        }
        action->setObjectName(QString::fromLatin1(item.objectName));
        action->setShortcuts(bindingsOf(item.shortcut));
        if (item.run)
            QObject::connect(action, &QAction::triggered, &bar, item.run);
    }
}

}  // namespace pomelux
