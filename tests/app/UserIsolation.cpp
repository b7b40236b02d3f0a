#include "UserIsolation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace morrowen::gui_test {

namespace {

std::unique_ptr<QTemporaryDir>& Root() {
    static std::unique_ptr<QTemporaryDir> root;
    return root;
}

} // namespace

void IsolateFromTheUser() {
    Root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gui-test-XXXXXX"));
    if (!Root()->isValid()) {
        std::fprintf(stderr, "no temporary folder for the window tests' settings\n");
        std::exit(2);
    }
    const QString root = Root()->path();
    const auto folder = [&root](const char* name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return QFile::encodeName(path);
    };
    qputenv("HOME", folder("home"));
    qputenv("XDG_CONFIG_HOME", folder("home/.config"));
    qputenv("XDG_CONFIG_DIRS", folder("config-dirs"));
    qputenv("XDG_DATA_HOME", folder("home/.local/share"));
    qputenv("XDG_DATA_DIRS", folder("data-dirs"));
    qputenv("XDG_CACHE_HOME", folder("home/.cache"));
    QStandardPaths::setTestModeEnabled(true);
    // Whether QSettings follows the test mode depends on the Qt version and platform, and it
    // never moves the system scope: every format and scope is set here.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope,
                           QFile::decodeName(folder("settings/user")));
        QSettings::setPath(format, QSettings::SystemScope,
                           QFile::decodeName(folder("settings/system")));
    }
}

QString IsolatedRoot() {
    return Root() ? Root()->path() : QString();
}

} // namespace morrowen::gui_test
