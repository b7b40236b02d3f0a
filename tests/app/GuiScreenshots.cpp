// Draws every page of the main window, the About window and the help window into PNG files
// of the folder given as the first argument, for a look at the layout. The window runs its
// real calculations on the tiles of the folder given as the second argument (default: the
// working directory): the default example as it starts, then with the mechanisms shown, in
// imperial units with a flat earth, and in a larger window. Run it under a display server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" gui_screenshots OUTDIR RUNTIMEDIR

#include "Aboutform.h"
#include "Application.h"
#include "HelpWindow.h"
#include "Profile.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

void Save(QWidget* w, const QString& file) {
    QApplication::processEvents();
    QTest::qWait(200);
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    }
}

void SavePages(TMainForm& form, const QString& prefix) {
    const char* names[] = {"input", "profile", "prediction", "tables"};
    for (int i = 0; i < 4; ++i) {
        form.PageControl->setCurrentIndex(i);
        Save(&form, prefix + names[i] + ".png");
    }
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TApplication::SetUpProgram();
    const QString out =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    QDir().mkpath(out);
    if (argc > 2) {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    }
    TMainForm form;
    TAbout about(&form);
    form.SetAboutForm(&about);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "the window did not become active\n");
    }
    std::printf("window %dx%d, map %dx%d\n", form.width(), form.height(), form.MapImage->width(),
                form.MapImage->height());
    SavePages(form, out + "/1-");
    form.Mechanisms->setChecked(true);
    form.PageControl->setCurrentIndex(2);
    Save(&form, out + "/2-prediction-mechanisms.png");
    form.FlatEarth->setChecked(true);
    form.Imperial->click();
    SavePages(form, out + "/3-imperial-flat-");
    form.Metric->click();
    form.FlatEarth->setChecked(false);
    form.NGR->click();
    form.BitBtn1Click();
    form.PageControl->setCurrentIndex(0);
    Save(&form, out + "/4-ngr-input.png");
    form.resize(1100, 700);
    form.BitBtn1Click();
    SavePages(form, out + "/5-large-");
    form.About1Click();
    Save(&about, out + "/6-about.png");
    form.Help1Click();
    if (auto* help = form.findChild<THelpWindow*>()) {
        Save(help, out + "/7-help.png");
    }
    return 0;
}
