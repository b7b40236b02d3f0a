// Draws every page of the main window, the About window and the help window into PNG files
// of the folder given as the first argument, for a look at the layout. The window runs its
// real calculations on the tiles of the folder given as the second argument (default: the
// working directory): the default example as it starts, then with the mechanisms shown, in
// imperial units with a flat earth, resized, in a larger window, a line-of-sight link, a short
// link, a path that runs off the tiles, results greyed after an input changed, TX = RX, a path
// across 180 degrees where no terrain serves (then over sea level, asked for), the second
// method (with clutter at both ends, and a 60.5 m mast), an invalid
// locator, the pictures saved as PNG, SVG and PDF, the File and Edit menus, the
// elevation models' dialog, the link budget and a coverage (running, cancelled, done, pass
// or fail, greyed, exact on two threads). Messages are printed instead of shown in boxes. Run it
// under a display server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" gui_screenshots OUTDIR RUNTIMEDIR [MODEL.tif]

#include "Aboutform.h"
#include "Application.h"
#include "CoveragePanel.h"
#include "Dialogs.h"
#include "ElevationModels.h"
#include "Export.h"
#include "HelpWindow.h"
#include "LinkBudgetPanel.h"
#include "MainForm.h"
#include "Numedit.h"
#include "UserIsolation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

using namespace morrowen;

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
    // Settings and data folders of its own: the user's are neither read nor changed.
    gui_test::IsolateFromTheUser();
    Application app(argc, argv);
    Application::SetUpProgram();
    const QString out =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    QDir().mkpath(out);
    if (argc > 2) {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    }
    const auto print = [](QWidget*, const QString& text) {
        std::printf("message: %s\n", qPrintable(text));
    };
    ShowMessageHook() = print;
    NumEditMessageHook() = print;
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
    Save(&form, out + "/5-resized-input.png"); // the map made again for its size alone
    form.BitBtn1Click();
    SavePages(form, out + "/5-large-");
    form.About1Click();
    Save(&about, out + "/6-about.png");
    form.Help1Click();
    if (auto* help = form.findChild<HelpWindow*>()) {
        Save(help, out + "/7-help.png");
        help->close();
    }
    form.resize(838, 436);
    form.DEG->click();
    const auto link = [&form](const char* tx, const char* rx) {
        form.StartLoc->setText(QString::fromLatin1(tx));
        form.EndLoc->setText(QString::fromLatin1(rx));
        form.BitBtn1Click();
    };
    // Line of sight with the mechanisms: 11 km with 30 m masts near Cambridge.
    form.TX_H->setText(QStringLiteral("30"));
    form.RX_H->setText(QStringLiteral("30"));
    link("52.20N 0.10E", "52.30N 0.10E");
    form.PageControl->setCurrentIndex(2);
    Save(&form, out + "/8-line-of-sight-prediction.png");
    form.Mechanisms->setChecked(false);
    form.TX_H->setText(QStringLiteral("15"));
    form.RX_H->setText(QStringLiteral("8"));
    link("53.40N 1.85W", "53.41N 1.85W"); // 1.1 km on the Dark Peak
    SavePages(form, out + "/9-short-");
    link("50.0N 18.5E", "50.0N 21.5E"); // off the east edge of the regional tiles
    SavePages(form, out + "/10-off-the-tiles-");
    link("53.0 N 2.2 W", "51.5N 1.2 W");
    form.StartLoc->setText(QStringLiteral("53.0 N 2.3 W")); // changed, not calculated
    SavePages(form, out + "/11-stale-");
    link("53.0 N 2.2 W", "53.0 N 2.2 W");
    form.PageControl->setCurrentIndex(0);
    Save(&form, out + "/12-same-place-input.png");
    link("10N 179.5E", "10N 179.5W"); // no tile there: no answer, what to do instead
    form.PageControl->setCurrentIndex(0);
    Save(&form, out + "/13-across-180-input.png");
    SavePages(form, out + "/13-no-terrain-");
    form.SeaLevel->setChecked(true); // asked for: over sea level, said on every result
    form.BitBtn1Click();
    SavePages(form, out + "/13-sea-level-");
    form.SeaLevel->setChecked(false);
    // The default example with the second method of the list, its own inputs enabled.
    form.Method->setCurrentIndex(1);
    link("53.0 N 2.2 W", "51.5N 1.2 W");
    SavePages(form, out + "/14-second-method-");
    // A short suburban link with clutter at both ends, where the method's own fields say so.
    for (const auto& [control, value] : {std::pair{"TX_CLUT", "12"},
                                         {"TX_CLUT_KM", "0.5"},
                                         {"RX_CLUT", "12"},
                                         {"RX_CLUT_KM", "0.5"}}) {
        if (auto* edit = qobject_cast<QLineEdit*>(form.MethodInput(control))) {
            edit->setText(QString::fromLatin1(value));
        }
    }
    form.TX_H->setText(QStringLiteral("10"));
    form.RX_H->setText(QStringLiteral("10"));
    link("51.50 N 1.20 W", "51.53 N 1.18 W");
    SavePages(form, out + "/15-clutter-");
    // The same with a 60.5 m tower: P.452-18's mast fields take decimals up to 1000 m.
    form.TX_H->SetValue(60.5);
    link("53.0 N 2.2 W", "51.5N 1.2 W");
    SavePages(form, out + "/15-tall-mast-");
    form.Method->setCurrentIndex(0);
    // A locator of 7 characters after a valid pair: no distance of the earlier pair stays.
    form.LOC->click();
    form.BitBtn1Click();
    form.StartLoc->setText(QStringLiteral("JO30EM5"));
    form.PageControl->setCurrentIndex(0);
    Save(&form, out + "/15-invalid-locator-input.png");
    form.DEG->click();
    form.BitBtn1Click();
    // The pictures that leave the window, each as PNG and SVG (the SVG drawn again as a
    // PNG to look at) and PDF, and the menus that save them.
    const std::pair<QWidget*, const char*> pictures[] = {
        {form.Chart1, "profile"}, {form.Chart2, "prediction"}, {form.MapImage, "map"}};
    for (const auto& [widget, name] : pictures) {
        for (const char* suffix : {".png", ".svg", ".pdf"}) {
            const QString file = out + "/16-export-" + name + suffix;
            const QString problem = SavePicture(widget, file);
            std::printf("%s %s\n", problem.isEmpty() ? "wrote" : qPrintable(problem),
                        qPrintable(file));
        }
        QSvgRenderer svg(out + "/16-export-" + name + ".svg");
        QImage drawn(svg.defaultSize(), QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        drawn.save(out + "/16-export-" + name + "-svg.png");
    }
    for (QMenu* menu : {form.FileMenu, form.EditMenu}) {
        menu->popup(form.mapToGlobal(QPoint(20, 20)));
        Save(menu, out + "/17-menu-" + menu->title() + ".png");
        menu->hide();
    }
    ElevationModelsDialog models(&form);
    models.show();
    Save(&models, out + "/18-elevation-models.png");
    models.hide();
    // With an elevation model (the third argument, a GeoTIFF round Luxembourg): the link over
    // the tiles, the model added (the results greyed), then calculated over it.
    if (argc > 3) {
        const QString model = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        link("49.55N 6.0E", "49.95N 6.3E");
        form.PageControl->setCurrentIndex(0);
        Save(&form, out + "/19-model-before-input.png");
        ElevationModelsDialog added(&form);
        added.AddPath(model);
        added.AddPath(out + "/16-export-profile.svg"); // no elevation model: refused
        added.show();
        Save(&added, out + "/19-model-dialog.png");
        SetElevationModelPaths(added.Paths()); // as its OK does
        added.hide();
        form.ElevationModelsChanged();
        Save(&form, out + "/19-model-added-input.png");
        form.BitBtn1Click();
        SavePages(form, out + "/19-model-");
    }
    // The link budget of a 30 km 18 GHz line-of-sight link with 38 dBi antennas: 18 dBm out,
    // a -75 dBm threshold and 30 mm/h of rain miss 99.99 %; a -95 dBm threshold meets it.
    form.FREQ->setText(QStringLiteral("18"));
    form.TX_G->setText(QStringLiteral("38"));
    form.RX_G->setText(QStringLiteral("38"));
    form.TX_H->setText(QStringLiteral("30"));
    form.RX_H->setText(QStringLiteral("30"));
    form.BudgetPage->Enabled->setChecked(true);
    form.BudgetPage->Edit(0)->setText(QStringLiteral("18"));
    form.BudgetPage->Edit(1)->setText(QStringLiteral("-75"));
    link("53.0 N 2.2 W", "52.794 N 2.488 W");
    form.PageControl->setCurrentWidget(form.BudgetPage);
    Save(&form, out + "/20-budget-not-met.png");
    form.BudgetPage->Edit(1)->setText(QStringLiteral("-95"));
    form.BitBtn1Click();
    Save(&form, out + "/20-budget-met.png");
    // The coverage of the default example's TX, 20 km at 15", through the loss palette, then
    // pass or fail at a -90 dBm threshold with 40 dBm EIRP, then greyed by another frequency.
    form.BudgetPage->Enabled->setChecked(false);
    form.FREQ->setText(QStringLiteral("1.2968"));
    form.TX_G->setText(QStringLiteral("20"));
    form.RX_G->setText(QStringLiteral("20"));
    form.TX_H->setText(QStringLiteral("15"));
    form.RX_H->setText(QStringLiteral("8"));
    link("53.0 N 2.2 W", "51.5N 1.2 W");
    CoveragePanel& coverage = *form.CoveragePage;
    form.PageControl->setCurrentWidget(&coverage);
    const auto run = [&form, &coverage](const char* radius, const char* arcSeconds) {
        coverage.Radius->setText(QString::fromLatin1(radius));
        coverage.Resolution->setText(QString::fromLatin1(arcSeconds));
        form.CoverageClick();
    };
    // A large one under way, then cancelled.
    run("100", "10");
    Save(&form, out + "/21-coverage-running.png");
    coverage.CancelButton->click();
    if (!QTest::qWaitFor([&coverage] { return !coverage.Running(); }, 300000)) {
        std::fprintf(stderr, "the cancelled coverage did not end\n");
    }
    Save(&form, out + "/21-coverage-cancelled.png");
    coverage.LevelEnabled->setChecked(true);
    coverage.Eirp->setText(QStringLiteral("40"));
    coverage.Threshold->setText(QStringLiteral("-90"));
    run("20", "15");
    if (!QTest::qWaitFor([&coverage] { return !coverage.Running(); }, 300000)) {
        std::fprintf(stderr, "the coverage did not end\n");
    }
    std::printf("coverage: %s\n", qPrintable(coverage.Summary->text()));
    Save(&form, out + "/21-coverage.png");
    coverage.PaletteBox->setCurrentIndex(CoveragePanel::PassOrFail);
    Save(&form, out + "/21-coverage-pass-fail.png");
    form.FREQ->setText(QStringLiteral("2"));
    Save(&form, out + "/21-coverage-stale.png");
    // The same disc with each cell's own link, on two threads.
    form.FREQ->setText(QStringLiteral("1.2968"));
    coverage.Exact->setChecked(true);
    coverage.Threads->setText(QStringLiteral("2"));
    run("20", "15");
    if (!QTest::qWaitFor([&coverage] { return !coverage.Running(); }, 300000)) {
        std::fprintf(stderr, "the exact coverage did not end\n");
    }
    std::printf("exact coverage: %s\n", qPrintable(coverage.Summary->text()));
    Save(&form, out + "/21-coverage-exact.png");
    return 0;
}
