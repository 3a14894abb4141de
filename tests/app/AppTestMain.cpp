// Window tests run on Qt's offscreen platform, with one application object for the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/LocaleSettings.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::InitLocaleFromEnvironment();
    return RUN_ALL_TESTS();
}
