/*
 * Checks through QAccessible, as a screen reader would, that the shown main window names its
 * controls and its effect list's items, and that its bars have their labels. The fixture shows the
 * window first, because walk() leaves out what is invisible. controls() picks from walk() the
 * widgets that take Tab focus, and the first test judges these one by one and then by caption. The
 * other tests query their widgets directly and do not rest on the walk.
 */
#include "support/main_window_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMap>

#include <gtest/gtest.h>

#include <vector>

namespace pomelux::test {
namespace {

/// The window as assistive technology walks it: every interface below the window's, through
/// QAccessible alone.
class AccessibleWindow : public MainWindowTest {
protected:
    // Until the window is shown its children count as invisible, and walk() would find the window
    // alone.
    void SetUp() override { window->show(); }

    // Depth first with a stack of its own, so the last child comes before the first: the order is
    // not that of the screen. An invisible child is left out with everything below it. The
    // interfaces belong to QAccessible and must not be deleted.
    std::vector<QAccessibleInterface*> walk() const
    {
        std::vector<QAccessibleInterface*> found;
        std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window.get())};
        while (!pending.empty()) {
            QAccessibleInterface* next = pending.back();
            pending.pop_back();
            found.push_back(next);
            for (int i = 0; i < next->childCount(); ++i)
                if (QAccessibleInterface* child = next->child(i); child && !child->state().invisible)
                    pending.push_back(child);
        }
        return found;
    }

    /// The controls a user works: whatever takes the keyboard.
    std::vector<QAccessibleInterface*> controls() const
    {
        std::vector<QAccessibleInterface*> found;
        // Interfaces without a QObject, such as the items of a list, drop out at the cast; widgets
        // that take focus by click alone drop out at the TabFocus bit.
        for (QAccessibleInterface* accessible : walk())
            if (auto* widget = qobject_cast<QWidget*>(accessible->object()); widget && (widget->focusPolicy() & Qt::TabFocus))
                found.push_back(accessible);
        return found;
    }

    static QString nameOf(QAccessibleInterface* accessible) { return accessible->text(QAccessible::Name); }
    static std::string describe(QAccessibleInterface* accessible)
    {
        // Needs an interface with an object, which those from controls() have.
        return accessible->object()->metaObject()->className() + (" " + accessible->object()->objectName().toStdString()) +
               " \"" + nameOf(accessible).toStdString() + "\"";
    }
};

// Every control has a name, without spaces around it; a button's name holds its caption, and
// buttons of the same caption have names of their own.
TEST_F(AccessibleWindow, EveryControlHasANameThatHoldsItsCaptionAndTellsEqualCaptionsApart)
{
    QMap<QString, QStringList> namesByCaption;
    const std::vector<QAccessibleInterface*> found = controls();
    // Keeps the loop below from passing because the walk found few controls or none.
    EXPECT_GT(found.size(), 250U);
    for (QAccessibleInterface* accessible : found) {
        const QString name = nameOf(accessible);
        EXPECT_FALSE(name.isEmpty()) << describe(accessible);
        EXPECT_EQ(name, name.trimmed()) << describe(accessible);
        if (const auto* button = qobject_cast<QAbstractButton*>(accessible->object()); button && !button->text().isEmpty()) {
            const QString caption = button->text().remove(QLatin1Char('&')).trimmed();
            EXPECT_TRUE(name.contains(caption)) << describe(accessible);
            namesByCaption[caption] << name;
        }
    }
    for (auto [caption, names] : namesByCaption.asKeyValueRange()) {
        // Counted first, because removeDuplicates() shortens the list in place: three buttons of
        // one caption with two equal names would give 2 against 3.
        const qsizetype shown = names.size();
        names.removeDuplicates();
        EXPECT_EQ(names.size(), shown) << caption.toStdString() << ": " << names.join(", ").toStdString();
    }
    const struct {
        const char* objectName;
        const char* name;
    } equalCaptions[] = {
        {"Button152", "停止（読み上げ）"},  {"Button125", "停止（連続読上げ）"}, {"Button167", "停止（シリアル受信）"},
        {"CheckBox5", "リピート（読み上げ）"}, {"CheckBox2", "リピート（連続読上げ）"},
        {"CheckBox9", "+LF（TYPE1）"},      {"CheckBox8", "+LF（TYPE2）"},        {"RadioButton23", "ﾌﾚｰｽﾞ　1"},
    };
    // The loops above prove that names differ, not what they say, so some are held to their exact
    // words.
    for (const auto& [objectName, name] : equalCaptions)
        EXPECT_EQ(nameOf(QAccessible::queryAccessibleInterface(find<QWidget>(objectName))), QString::fromUtf8(name))
            << objectName;
    // The name loses the trailing space, the caption keeps it.
    EXPECT_EQ(find<QAbstractButton>("RadioButton23")->text(), QStringLiteral("ﾌﾚｰｽﾞ　1 ")) << "the caption as designed";
}

// The effect list keeps its two blank items, and a screen reader names every item.
TEST_F(AccessibleWindow, EveryItemOfTheEffectListHasAName)
{
    auto* list = find<QComboBox>("ComboBox2");
    ASSERT_EQ(list->count(), 83);
    EXPECT_TRUE(list->itemText(81).isEmpty());
    EXPECT_TRUE(list->itemText(82).isEmpty());
    // The popup is not opened here, so its view is queried directly rather than reached by walk().
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list->view());
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface* table = view->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 83);
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* item = table->cellAt(row, 0);
        ASSERT_NE(item, nullptr) << row;
        EXPECT_FALSE(item->text(QAccessible::Name).trimmed().isEmpty()) << row;
    }
    // The number in the name is the row counted from 0, which tells the two blank items, 81 and
    // 82, apart.
    EXPECT_EQ(table->cellAt(81, 0)->text(QAccessible::Name), QStringLiteral("空欄（81）"));
}

// A label that shows a bar's value or note labels that bar for assistive technology.
TEST_F(AccessibleWindow, TheLabelsThatShowABarsValueLabelIt)
{
    const struct {
        const char* label;
        const char* bar;
    } pairs[] = {
        {"Label6", "ScrollBar1"},   {"Label15", "ScrollBar10"}, {"Label31", "TrackBar21"}, {"Label30", "TrackBar23"},
        {"Label32", "TrackBar25"},  {"Label24", "ScrollBar13"}, {"Label38", "ScrollBar18"}, {"Label5", "ScrollBar28"},
        {"Label44", "TrackBar26"},  {"Label50", "ScrollBar31"}, {"Label41", "ScrollBar19"}, {"Label18", "ScrollBar33"},
        {"Label1", "TrackBar1"},
    };
    for (const auto& [label, bar] : pairs) {
        QAccessibleInterface* labelled = QAccessible::queryAccessibleInterface(find<QWidget>(bar));
        QAccessibleInterface* labelling = QAccessible::queryAccessibleInterface(find<QLabel>(label));
        bool tied = false;
        // Asked of the bar, the relations give the labels that describe it; there may be several,
        // and one match is enough.
        for (const auto& [other, relation] : labelled->relations(QAccessible::Label))
            tied = tied || other->object() == labelling->object();
        EXPECT_TRUE(tied) << label << " labels " << bar;
    }
}

}  // namespace
}  // namespace pomelux::test
