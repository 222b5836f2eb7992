#include "support/fresh_config_home.h"

#include <QSettings>

#include <gtest/gtest.h>

// Each test makes an application of its own on its own X server; Qt reads XDG_CONFIG_HOME once,
// so each test's own settings folder is given to QSettings directly.
int main(int argc, char** argv)
{
    pomelux::test::useFreshConfigHome([](const std::string& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
