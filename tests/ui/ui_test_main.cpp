#include "support/fresh_config_home.h"

#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

// Widget tests run on the offscreen platform: no display is needed. Qt reads XDG_CONFIG_HOME
// once, so each test's own settings folder is given to QSettings directly.
int main(int argc, char** argv)
{
    pomelux::test::useFreshConfigHome([](const std::string& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
