// The window tests never see the settings or data folders of the user running them: an
// elevation model saved in the user's settings must not change what a test finds.

#include "ElevationModels.h"
#include "ModelFixture.h"
#include "UserIsolation.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace morrowen;

namespace {

bool Under(const QString& path, const QString& root) {
    return !root.isEmpty() && QDir::cleanPath(path).startsWith(QDir::cleanPath(root) + '/');
}

} // namespace

// In this process every settings file, of the user and of the system, in either format, and
// every data folder lie under the tests' own temporary folder.
TEST(UserIsolation, SettingsAndDataFoldersAreTheTestsOwn) {
    const QString root = gui_test::IsolatedRoot();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            const QSettings settings(format, scope, QStringLiteral("morrowen"),
                                     QStringLiteral("morrowen"));
            SCOPED_TRACE(settings.fileName().toStdString());
            EXPECT_TRUE(Under(settings.fileName(), root));
        }
    }
    // The settings ElevationModels reads: QSettings("morrowen", "morrowen").
    EXPECT_TRUE(
        Under(QSettings(QStringLiteral("morrowen"), QStringLiteral("morrowen")).fileName(), root));
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Under(qEnvironmentVariable(name), root))
            << qEnvironmentVariable(name).toStdString();
    }
    EXPECT_TRUE(ElevationModelPaths().isEmpty());
}

// A user whose settings name an elevation model (written here into a home folder of the
// test's making, never the machine's own): a window test run under that home finds what it
// finds without it. The control run, with the folders of the environment kept, shows that
// the model would have changed its result.
TEST(UserIsolation, AModelInTheUsersSettingsChangesNoResult) {
    if (!gui_test::CanWriteModel()) {
        GTEST_SKIP() << "built without GDAL: no elevation model to write";
    }
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString home = user.path() + QStringLiteral("/home");
    const QString config = home + QStringLiteral("/.config");
    const QString model = user.path() + QStringLiteral("/model.tif");
    ASSERT_TRUE(gui_test::WriteModel(model));
    {
        // Where QSettings("morrowen", "morrowen") of that user lives, in its own format.
        QSettings settings(config + QStringLiteral("/morrowen/morrowen.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("terrain/elevationModels"), QStringList{model});
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // No tiles of an installed program in the control run either.
    env.insert(QStringLiteral("XDG_DATA_HOME"), user.path() + QStringLiteral("/no-data"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), user.path() + QStringLiteral("/no-data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto run = [&](const QStringList& extra) {
        QProcess test;
        test.setProcessEnvironment(env);
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(QCoreApplication::applicationFilePath(),
                   QStringList{QStringLiteral("--gtest_filter=CalculateTest.NoTilesAtAll")} +
                       extra);
        EXPECT_TRUE(test.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(test.readAll());
        return std::make_pair(test.exitStatus() == QProcess::NormalExit ? test.exitCode() : -1,
                              output);
    };
    const auto [isolated, isolatedOutput] = run({});
    EXPECT_EQ(isolated, 0) << isolatedOutput.toStdString();
    EXPECT_TRUE(isolatedOutput.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << isolatedOutput.toStdString();
    const auto [control, controlOutput] = run({QStringLiteral("--keep-user-folders")});
    EXPECT_NE(control, 0) << controlOutput.toStdString();
    EXPECT_TRUE(controlOutput.contains(QStringLiteral("[  FAILED  ] CalculateTest.NoTilesAtAll")))
        << controlOutput.toStdString();
}
