// The main window offscreen over the regional tiles in runtime/ (its working directory
// here, as when the program runs): one whole Calculate of the default example (53.0 N 2.2 W
// to 51.5 N 1.2 W, 721 samples) with the profile table and chart, the map, the prediction
// chart and table, and the events that hand the points to the charts and repaint the
// window; and one keystroke in the transmitter field (height lookup and path summary).

#include "Application.h"
#include "MainForm.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace morrowen;

namespace {

TMainForm* window = nullptr;

void BM_WindowCalculate(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    window->PageControl->setCurrentIndex(page);
    QApplication::processEvents();
    for (auto _ : state) {
        window->BitBtn1Click();
        QApplication::processEvents(); // charts take their points, the page repaints
    }
    state.SetLabel(window->PageControl->tabText(page).toStdString());
}

void BM_LocationKeystroke(benchmark::State& state) {
    // Two texts that differ in their last character, so that every assignment is a change.
    const QString texts[2] = {QStringLiteral("53.0 N 2.2 W"), QStringLiteral("53.0 N 2.3 W")};
    int i = 0;
    for (auto _ : state) {
        window->StartLoc->setText(texts[i]);
        i ^= 1;
    }
}

} // namespace

BENCHMARK(BM_WindowCalculate)
    ->ArgName("page")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    if (!QDir::setCurrent(QStringLiteral(MORROWEN_RUNTIME_DIR))) {
        std::fprintf(stderr, "cannot change to %s\n", MORROWEN_RUNTIME_DIR);
        return 1;
    }
    TMainForm form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "the window did not become active\n");
    }
    QApplication::processEvents();
    window = &form;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
