// Start-up of the desktop program: the application object with its title and help file,
// the main window, then the About window (hidden), and the event loop until the main
// window closes. --version and --help are answered on standard output before the toolkit
// starts, so that they need no display.

#include "Aboutform.h"
#include "Application.h"
#include "Dialogs.h"
#include "MainForm.h"
#include "morrowen/Version.h"

#include <exception>
#include <iostream>
#include <string_view>

using namespace morrowen;

namespace {

constexpr const char* HelpText =
    "Usage: morrowen [--help] [--version] [Qt options]\n"
    "The window of Morrowen Calculator: the basic transmission loss of a point-to-point\n"
    "microwave link after ITU-R P.452 over terrain tiles. It reads the tiles and morrowen.hlp\n"
    "from the working directory. See morrowen(1) and morrowen-cli(1).\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--version") {
            std::cout << "morrowen (Morrowen Calculator) " << morrowen::Version << "\n";
            return 0;
        }
        if (argument == "--help") {
            std::cout << HelpText;
            return 0;
        }
    }
    Application app(argc, argv);
    try {
        Application::SetUpProgram();
        TMainForm form;
        TAbout about(&form);
        form.SetAboutForm(&about);
        form.show();
        return Application::exec();
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QStringLiteral("An unexpected error occurred."));
    }
    return 0;
}
