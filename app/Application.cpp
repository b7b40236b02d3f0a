#include "Application.h"

#include "morrowen/Version.h"

#include "Dialogs.h"

#include <exception>

using namespace morrowen;

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::SetUpProgram() {
    QApplication::setApplicationName(QStringLiteral("Morrowen Calculator"));
    QApplication::setApplicationVersion(QString::fromLatin1(morrowen::Version));
    qApp->setProperty("HelpFile", QStringLiteral("morrowen.hlp")); // as Help1Click sets it
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QStringLiteral("An unexpected error occurred."));
    }
    return false;
}
