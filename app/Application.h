#pragma once
// The application object of the desktop program: an exception that escapes an event
// handler is shown in a message box (ShowMessage) and the program goes on.

#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The program's name "Morrowen Calculator" and its help file. The name is the
    // application's name only, not its display name: the desktop appends a display name to
    // every window title that does not end with it, which doubled the main window's title
    // and cut the About window's.
    static void SetUpProgram();
};
