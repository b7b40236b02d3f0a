// Start-up of the desktop program: the application object with its title and help file,
// the main window, then the About window (hidden), and the event loop until the main
// window closes.

#include "Aboutform.h"
#include "Application.h"
#include "Dialogs.h"
#include "Profile.h"

#include <exception>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    try {
        TApplication::SetUpProgram();
        TMainForm form;
        TAbout about(&form);
        form.SetAboutForm(&about);
        form.show();
        return TApplication::exec();
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QStringLiteral("An unexpected error occurred."));
    }
    return 0;
}
