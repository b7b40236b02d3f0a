// Draws every page of the main window, the About window and the help window into PNG files
// of the folder given as the first argument, for a look at the layout. The first picture
// shows the window as it starts; the others carry made-up chart points, table lines and a
// map so that the charts can be judged too. Run it under a display server, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" gui_screenshots OUTDIR [RUNTIMEDIR]

#include "Aboutform.h"
#include "Application.h"
#include "HelpWindow.h"
#include "Profile.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

void Save(QWidget* w, const QString& file) {
    QApplication::processEvents();
    QTest::qWait(200);
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    }
}

// A made-up path of 40 km over a hill, drawn as the Calculate run will draw it.
void FillDemoProfile(TMainForm& f) {
    Chart* c = f.Chart1;
    for (auto s : {f.Series1, f.Series2, f.Series8, f.Series9, f.Series10}) {
        c->Clear(s);
    }
    c->SetAxisTitle(Chart::Axis::Left, "Height (m)");
    c->SetAxisTitle(Chart::Axis::Bottom, "Range (km)");
    c->SetAxisMinimum(Chart::Axis::Left, 0);
    c->SetAxisMaximum(Chart::Axis::Left, 1.5 * (420 + 31));
    f.Profile->clear();
    f.Profile->addItem("Range Height");
    const int n = 200;
    const double d = 40;
    for (int i = 0; i < n; ++i) {
        const double x = d * i / (n - 1);
        const double bulge = x * (d - x) / (12.74 * 1.333);
        const double ground = 80 + 300 * std::exp(-std::pow((x - 24) / 5, 2)) +
                              20 * std::sin(x * 1.7) + 40 * std::sin(x * 0.4);
        const double los = 95 + (130 - 95) * x / d + 230 * std::exp(-std::pow((x - 24) / 14, 2));
        const double fresnel = 17.3 * std::sqrt(x * (d - x) / (1.2968 * d));
        c->AddPoint(f.Series1, x, ground + bulge, QColor(128, 64, 0));
        c->AddPoint(f.Series2, x, bulge, QColor(192, 192, 192));
        c->AddPoint(f.Series8, x, bulge + los, Qt::black);
        c->AddPoint(f.Series9, x, bulge + los + fresnel, QColor(255, 0, 0));
        c->AddPoint(f.Series10, x, bulge + los - fresnel, QColor(255, 0, 0));
        f.Profile->addItem(QString::asprintf("%.2f   %d", x, static_cast<int>(ground)));
    }
}

void FillDemoPrediction(TMainForm& f, bool mechanisms) {
    const double p[20] = {0.001, 0.002, 0.003, 0.005, 0.01, 0.02, 0.03, 0.05, 0.1, 0.2,
                          0.3,   0.5,   1,     2,     3,    5,    10,   20,   30,  50};
    Chart* c = f.Chart2;
    c->SetAxisAutomatic(Chart::Axis::Left, true, true);
    c->SetLegendVisible(false);
    for (auto s : {f.Series3, f.Series4, f.Series5, f.Series6, f.Series7}) {
        c->Clear(s);
    }
    f.PredictionList->clear();
    f.PredictionList->addItem("%Time, Predicted, FSL, Diffraction, Troposcatter, Ducting");
    for (int i = 0; i < 20; ++i) {
        const double lp = std::log10(p[i]);
        const double total = 150 + 9 * lp + 0.4 * lp * lp;
        const double diff = 158 + 1.2 * lp;
        const double tropo = 185 + 4 * lp;
        const double duct = 175 + 17 * lp;
        c->AddPoint(f.Series3, p[i], total, QColor(128, 0, 128));
        if (mechanisms) {
            c->SetLegendVisible(true);
            c->AddPoint(f.Series5, p[i], diff, QColor(255, 0, 0));
            c->AddPoint(f.Series6, p[i], tropo, QColor(0, 128, 128));
            c->AddPoint(f.Series7, p[i], duct, QColor(0, 0, 255));
        }
        f.PredictionList->addItem(QString::asprintf(
            "%.3f   %.1f,   %.1f,   %.1f,   %.1f,   %.1f dB", p[i], total, 0.0, diff, tropo, duct));
    }
}

void FillDemoInputPage(TMainForm& f) {
    f.MPL->setText("150 dB");
    TMainForm::SetLabelBackground(f.MPL, QColor(0, 255, 0));
    f.PTYPE->setText("Not Line of Sight");
    f.PathType->setText("Trans Horizon Path");
    f.PathLength->setText("DX = 170.4 km  az = 137/318 deg");
    f.StartHeight->setText("TX ASL 231 m");
    f.EndHeight->setText("Invalid Data or RX located in Sea");
    f.GasLoss->setText("Gas Loss = 1.2 dB");
    const QSize size = f.MapImage->size();
    QImage map(size, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const double h = 0.5 + 0.5 * std::sin(x * 0.03) * std::cos(y * 0.025);
            map.setPixelColor(x, y, QColor::fromHsvF(0.25 + 0.7 * h, 0.7, 0.9));
        }
    }
    f.MapBitmap = map;
    f.MapImage->SetImage(map);
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Morrowen Calculator");
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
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
    Save(&form, out + "/0-start.png");
    FillDemoInputPage(form);
    FillDemoProfile(form);
    FillDemoPrediction(form, false);
    const char* names[] = {"1-input", "2-profile", "3-prediction", "4-tables"};
    for (int i = 0; i < 4; ++i) {
        form.PageControl->setCurrentIndex(i);
        Save(&form, out + "/" + names[i] + ".png");
    }
    form.PageControl->setCurrentIndex(2);
    FillDemoPrediction(form, true);
    Save(&form, out + "/5-prediction-mechanisms.png");
    form.resize(1100, 700);
    form.PageControl->setCurrentIndex(0);
    Save(&form, out + "/6-input-large.png");
    form.PageControl->setCurrentIndex(1);
    Save(&form, out + "/7-profile-large.png");
    form.About1Click();
    Save(&about, out + "/8-about.png");
    if (argc > 2) {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    }
    form.Help1Click();
    if (auto* help = form.findChild<THelpWindow*>()) {
        Save(help, out + "/9-help.png");
    }
    return 0;
}
