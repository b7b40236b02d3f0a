#pragma once
// The window tests run in folders of their own, never in the user's: the settings (where
// "Elevation models..." keeps its list), the data folders (where an installed program finds
// its tiles and help) and the home folder all lie under one temporary folder of the test
// process.

#include <QString>

namespace morrowen::gui_test {

// Points HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and
// XDG_CACHE_HOME at empty folders under a new temporary folder, turns on Qt's test mode of
// the standard paths and sets the folders of every QSettings format and scope (the system
// scope too, which the test mode leaves at /etc/xdg) under it. Call it first in main(),
// before the application object exists and before anything reads a setting.
void IsolateFromTheUser();

// The temporary folder that holds them all; empty before IsolateFromTheUser.
QString IsolatedRoot();

} // namespace morrowen::gui_test
