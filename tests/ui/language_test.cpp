#include "ui/application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace pomelux::test {
namespace {

// Qt's own buttons and dialogs speak the user's language: under a Japanese locale a standard
// button of the program is Japanese; under a language Qt has no translation for, it stays as Qt
// makes it.
TEST(QtTranslations, StandardButtonsFollowAJapaneseLocale)
{
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(translations + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "no qtbase_ja.qm in " << translations.toStdString()
                     << " (scripts/setup.sh installs qt6-translations-l10n)";
    EXPECT_FALSE(loadQtTranslations(*qApp, QLocale(QLocale::Cherokee)));
    ASSERT_TRUE(loadQtTranslations(*qApp, QLocale(QLocale::Japanese, QLocale::Japan)));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace
}  // namespace pomelux::test
