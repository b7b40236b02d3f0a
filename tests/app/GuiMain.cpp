// main() of the window tests: folders of their own instead of the user's settings, data and
// home (UserIsolation.h), the program's own application object, offscreen unless the
// environment names another platform, in a locale whose decimal separator is the point
// (the cases write their numbers with it, whatever the user running them has).
//
// --keep-user-folders leaves the folders of the environment as they are: only the isolation
// test's control run gives it, over a home folder of its own making.

#include "Application.h"
#include "UserIsolation.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    bool keepUserFolders = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep-user-folders") == 0) {
            keepUserFolders = true;
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            argv[argc] = nullptr;
            break;
        }
    }
    if (!keepUserFolders) {
        morrowen::gui_test::IsolateFromTheUser();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
