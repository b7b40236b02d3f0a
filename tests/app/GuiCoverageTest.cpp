// The page "Coverage" with real runs over the regional tiles of runtime/, offscreen: a small
// run fills the image through the palette, another palette or threshold draws the kept losses
// again without a run, a bad palette file changes nothing, Cancel and closing the window stop
// a large run, a click on a cell calculates the link to it, changed inputs grey the result,
// the mode and the thread count reach the run, and saving writes the files of each format.

#include "CoveragePanel.h"
#include "Dialogs.h"
#include "MainForm.h"
#include "Numedit.h"
#include "UserIsolation.h"
#include "calc/MapImage.h"
#include "geo/Locator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace morrowen;

namespace {

// The message boxes and the two file dialogs of one test.
class Dialogs {
public:
    Dialogs()
        : savedMessage_(ShowMessageHook()), savedField_(NumEditMessageHook()),
          savedSave_(AskSaveFileNameHook()), savedOpen_(AskOpenFileNameHook()) {
        ShowMessageHook() = [this](QWidget*, const QString& text) { messages.push_back(text); };
        NumEditMessageHook() = [this](QWidget*, const QString& text) { messages.push_back(text); };
        AskSaveFileNameHook() = [this](QWidget*, const QString&, const QString&,
                                       const QString& filter) -> std::optional<QString> {
            saveFilters.push_back(filter);
            return saveAnswer;
        };
        AskOpenFileNameHook() = [this](QWidget*, const QString&,
                                       const QString&) -> std::optional<QString> {
            return openAnswer;
        };
    }
    ~Dialogs() {
        ShowMessageHook() = savedMessage_;
        NumEditMessageHook() = savedField_;
        AskSaveFileNameHook() = savedSave_;
        AskOpenFileNameHook() = savedOpen_;
    }
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    QStringList messages;
    QStringList saveFilters;
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;

private:
    ShowMessageFunction savedMessage_;
    std::function<void(QWidget*, const QString&)> savedField_;
    AskSaveFileNameFunction savedSave_;
    AskOpenFileNameFunction savedOpen_;
};

// A window whose Calculate runs are recorded (and still made).
class CountingForm : public TMainForm {
public:
    std::vector<CalcInputs> calculated;

protected:
    void Calculate(const CalcInputs& inputs) override {
        calculated.push_back(inputs);
        TMainForm::Calculate(inputs);
    }
};

class CoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(MORROWEN_RUNTIME_DIR)));
        form_ = std::make_unique<CountingForm>();
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QApplication::processEvents();
        page_ = form_->CoveragePage;
        ASSERT_NE(page_, nullptr);
        form_->PageControl->setCurrentWidget(page_);
    }
    void TearDown() override {
        form_.reset();
        QDir::setCurrent(savedDir_);
    }
    void Ask(const char* radius, const char* arcSeconds) {
        page_->Radius->setText(QString::fromLatin1(radius));
        page_->Resolution->setText(QString::fromLatin1(arcSeconds));
        page_->CalculateButton->click();
    }
    // A run to its end; false when it did not end within two minutes.
    bool RunToEnd(const char* radius, const char* arcSeconds) {
        Ask(radius, arcSeconds);
        return QTest::qWaitFor([this] { return !page_->Running(); }, 120000);
    }

    Dialogs dialogs_;
    QString savedDir_;
    std::unique_ptr<CountingForm> form_;
    CoveragePanel* page_ = nullptr;
};

// Every cell's pixel against the colour its loss takes under the palette.
int PixelsDifferingFromPalette(const QImage& image, const GeoGrid& grid, const Palette& palette) {
    int differing = 0;
    for (int row = 0; row < grid.Height(); ++row) {
        for (int col = 0; col < grid.Width(); ++col) {
            const float loss = grid.At(row, col);
            const Rgba want = grid.HasValue(loss) ? PaletteColour(palette, loss) : ClearColour;
            const QColor got = image.pixelColor(col, row);
            const bool same =
                want.a == 0 ? got.alpha() == 0 : got == QColor(want.r, want.g, want.b, want.a);
            differing += same ? 0 : 1;
        }
    }
    return differing;
}

int OpaquePixels(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            opaque += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
    }
    return opaque;
}

TEST_F(CoverageTest, SmallRunFillsTheImageThroughThePalette) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
    ASSERT_TRUE(page_->Result().has_value());
    const CoverageResult& result = *page_->Result();
    EXPECT_EQ(result.end, CoverageEnd::Completed);
    EXPECT_EQ(page_->Runs(), 1);
    // The transmitter is the field's: 53.0 N 2.2 W.
    EXPECT_NEAR(result.txLat, 53.0, 1e-9);
    EXPECT_NEAR(result.txLon, -2.2, 1e-9);
    const QImage& image = page_->View->Image();
    ASSERT_EQ(image.width(), result.loss.Width());
    ASSERT_EQ(image.height(), result.loss.Height());
    EXPECT_GT(OpaquePixels(image), image.width() * image.height() / 2);
    EXPECT_EQ(PixelsDifferingFromPalette(image, result.loss, DefaultLossPalette()), 0);
    EXPECT_EQ(page_->Progress->value(), page_->Progress->maximum());
    EXPECT_FALSE(page_->CancelButton->isEnabled());
    EXPECT_TRUE(page_->SaveButton->isEnabled());
    // The summary line of the kept losses.
    const CoverageSummary s = SummariseCoverage(result, form_->ReadInputs().rxGain);
    const QString summary = page_->Summary->text();
    EXPECT_TRUE(summary.startsWith(QString::number(s.cells) + QStringLiteral(" cells")))
        << summary.toStdString();
    ASSERT_TRUE(s.medianLossDb.has_value());
    EXPECT_TRUE(summary.contains(QString::number(*s.medianLossDb, 'f', 1)))
        << summary.toStdString();
}

TEST_F(CoverageTest, PaletteAndThresholdRedrawWithoutANewRun) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    const GeoGrid& grid = page_->Result()->loss;
    const double rxGain = form_->ReadInputs().rxGain;
    // Pass or fail needs the received level's values.
    page_->LevelEnabled->setChecked(true);
    page_->Eirp->setText(QStringLiteral("30"));
    struct Case {
        const char* threshold;
        double value;
    };
    for (const Case& c : {Case{"-90", -90}, Case{"-60", -60}}) {
        page_->Threshold->setText(QString::fromLatin1(c.threshold));
        page_->PaletteBox->setCurrentIndex(CoveragePanel::PassOrFail);
        EXPECT_EQ(PixelsDifferingFromPalette(page_->View->Image(), grid,
                                             PassFailPalette(30 + rxGain, c.value)),
                  0)
            << c.threshold;
        EXPECT_TRUE(page_->Summary->text().contains(QStringLiteral("at or above ") +
                                                    QString::number(c.value, 'f', 1)))
            << page_->Summary->text().toStdString();
    }
    page_->PaletteBox->setCurrentIndex(CoveragePanel::LossSteps);
    EXPECT_EQ(PixelsDifferingFromPalette(page_->View->Image(), grid, DefaultLossPalette()), 0);
    // Unticking the level while pass or fail is shown goes back to the loss palette.
    page_->PaletteBox->setCurrentIndex(CoveragePanel::PassOrFail);
    page_->LevelEnabled->setChecked(false);
    EXPECT_EQ(page_->PaletteBox->currentIndex(), CoveragePanel::LossSteps);
    EXPECT_EQ(PixelsDifferingFromPalette(page_->View->Image(), grid, DefaultLossPalette()), 0);
    EXPECT_EQ(page_->Runs(), 1);
}

TEST_F(CoverageTest, PaletteFiles) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    const GeoGrid& grid = page_->Result()->loss;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&folder](const char* name, const char* text) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    const QString bad = write("bad.txt", "# two stops\n90, 255, 0, 0\n80, 0, 0, 255\n");
    const QString good = write("good.txt", "90, 255, 0, 0\n120, 0, 0, 255\n");
    const QImage before = page_->View->Image();
    const auto choose = [this](const QString& file) {
        dialogs_.openAnswer = file;
        page_->PaletteBox->setCurrentIndex(CoveragePanel::FromFile);
        emit page_->PaletteBox->activated(CoveragePanel::FromFile);
    };
    choose(bad);
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(bad)) << dialogs_.messages[0].toStdString();
    EXPECT_TRUE(dialogs_.messages[0].contains(QStringLiteral("line 3")))
        << dialogs_.messages[0].toStdString();
    EXPECT_EQ(page_->PaletteBox->currentIndex(), CoveragePanel::LossSteps);
    EXPECT_EQ(page_->View->Image(), before);
    // The dialog cancelled: nothing changes and nothing is said.
    dialogs_.openAnswer.reset();
    page_->PaletteBox->setCurrentIndex(CoveragePanel::FromFile);
    emit page_->PaletteBox->activated(CoveragePanel::FromFile);
    EXPECT_EQ(dialogs_.messages.size(), 1);
    EXPECT_EQ(page_->PaletteBox->currentIndex(), CoveragePanel::LossSteps);
    choose(good);
    EXPECT_EQ(dialogs_.messages.size(), 1);
    EXPECT_EQ(page_->PaletteBox->currentIndex(), CoveragePanel::FromFile);
    std::string error;
    const std::optional<Palette> palette = ReadPalette(good.toStdString(), error);
    ASSERT_TRUE(palette.has_value()) << error;
    EXPECT_EQ(PixelsDifferingFromPalette(page_->View->Image(), grid, *palette), 0);
    EXPECT_EQ(page_->Runs(), 1);
}

TEST_F(CoverageTest, CancelStopsALargeRun) {
    Ask("100", "10");
    ASSERT_TRUE(page_->Running());
    EXPECT_TRUE(page_->CancelButton->isEnabled());
    // The window answers while the run goes on: the progress comes through its events.
    ASSERT_TRUE(QTest::qWaitFor([this] { return page_->Progress->value() > 0; }, 60000));
    EXPECT_TRUE(page_->Running());
    page_->CancelButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page_->Running(); }, 60000));
    EXPECT_LT(page_->Progress->value(), page_->Progress->maximum());
    EXPECT_FALSE(page_->Result().has_value());
    EXPECT_TRUE(page_->View->Image().isNull());
    EXPECT_TRUE(page_->View->Text().contains(QStringLiteral("cancelled")))
        << page_->View->Text().toStdString();
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
    // A run after it completes as any other.
    ASSERT_TRUE(RunToEnd("5", "30"));
    EXPECT_TRUE(page_->Result().has_value());
    EXPECT_EQ(page_->Runs(), 2);
}

TEST_F(CoverageTest, ANewRunReplacesTheOneUnderWay) {
    Ask("100", "10");
    ASSERT_TRUE(page_->Running());
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    EXPECT_EQ(page_->Runs(), 2);
    // The map is the small run's, and no late end of the first replaces it.
    const int width = page_->Result()->loss.Width();
    QTest::qWait(100);
    ASSERT_TRUE(page_->Result().has_value());
    EXPECT_EQ(page_->Result()->loss.Width(), width);
    EXPECT_LT(page_->Result()->loss.Width(), 200);
}

TEST_F(CoverageTest, ClosingTheWindowMidRunIsSafe) {
    Ask("100", "10");
    ASSERT_TRUE(page_->Running());
    ASSERT_TRUE(QTest::qWaitFor([this] { return page_->Progress->value() > 0; }, 60000));
    form_->close();
    EXPECT_FALSE(page_->Running());
    QApplication::processEvents(); // the cancelled run's queued end finds nothing to do
    form_.reset();
    QApplication::processEvents();
    // Destroyed without closing, mid-run.
    form_ = std::make_unique<CountingForm>();
    form_->StartLoc->setText(QStringLiteral("53.0 N 2.2 W"));
    form_->CoveragePage->Radius->setText(QStringLiteral("100"));
    form_->CoveragePage->Resolution->setText(QStringLiteral("10"));
    form_->CoverageClick();
    EXPECT_TRUE(form_->CoveragePage->Running());
    form_.reset();
    QApplication::processEvents();
}

TEST_F(CoverageTest, AClickCalculatesTheLinkToTheCell) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    const GeoGrid& grid = page_->Result()->loss;
    struct Case {
        QRadioButton* format;
        int formatCode;
        double tolerance; // degrees: the precision of the format's text
    };
    // Degrees to 5 decimals; a grid reference of 100 m; an 8-character locator (15" x 7.5').
    for (const Case& c : {Case{form_->DEG, LocatorFormat::Degrees, 1e-5},
                          Case{form_->NGR, LocatorFormat::NationalGrid, 0.002},
                          Case{form_->LOC, LocatorFormat::Maidenhead, 0.0045}}) {
        if (c.formatCode == LocatorFormat::Degrees) {
            form_->DEG->setChecked(true);
        } else {
            // The format's example link goes into the fields; the clicked cell replaces its RX.
            c.format->click();
            form_->PageControl->setCurrentWidget(page_);
        }
        const std::size_t before = form_->calculated.size();
        const int row = grid.Height() / 4;
        const int col = grid.Width() * 3 / 4;
        const QPoint at = page_->View->CellPosition(row, col);
        ASSERT_GE(at.x(), 0);
        QTest::mouseClick(page_->View, Qt::LeftButton, {}, at);
        const GeoPoint centre = grid.CellCentre(row, col);
        const CLocator rx(form_->EndLoc->text().toStdString(), c.formatCode);
        ASSERT_TRUE(rx.IsValid()) << form_->EndLoc->text().toStdString();
        EXPECT_NEAR(rx.GetLatitude(), centre.lat, c.tolerance)
            << form_->EndLoc->text().toStdString();
        EXPECT_NEAR(rx.GetLongitude(), centre.lon, c.tolerance)
            << form_->EndLoc->text().toStdString();
        ASSERT_EQ(form_->calculated.size(), before + 1);
        EXPECT_EQ(form_->calculated.back().endText, form_->EndLoc->text().toStdString());
        ASSERT_TRUE(form_->ShownInputs().has_value());
        EXPECT_EQ(form_->ShownInputs()->endText, form_->EndLoc->text().toStdString());
    }
    EXPECT_EQ(page_->Runs(), 1);
}

TEST_F(CoverageTest, ChangedInputsGreyTheResult) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    EXPECT_FALSE(page_->IsStale());
    // The RX's place, the drawing switches and the k-factor leave the losses as they are.
    form_->EndLoc->setText(QStringLiteral("52.9N 2.1W"));
    form_->FlatEarth->setChecked(true);
    form_->Kfact->setText(QStringLiteral("2"));
    EXPECT_FALSE(page_->IsStale());
    EXPECT_FALSE(page_->View->IsStale());
    struct Case {
        QLineEdit* field;
        const char* changed;
    };
    for (const Case& c :
         {Case{form_->FREQ, "2"}, Case{form_->StartLoc, "53.1 N 2.2 W"}, Case{form_->TX_H, "20"},
          Case{page_->Radius, "6"}, Case{page_->Resolution, "20"}, Case{page_->RxMast, "10"},
          Case{page_->Threads, "1"}}) {
        const QString was = c.field->text();
        c.field->setText(QString::fromLatin1(c.changed));
        EXPECT_TRUE(page_->IsStale()) << c.changed;
        EXPECT_TRUE(page_->View->IsStale()) << c.changed;
        EXPECT_FALSE(page_->Summary->isEnabled()) << c.changed;
        c.field->setText(was);
        EXPECT_FALSE(page_->IsStale()) << c.changed;
        EXPECT_TRUE(page_->Summary->isEnabled()) << c.changed;
    }
    // An empty thread count and 0 both ask for one per core: the same map.
    ASSERT_TRUE(page_->Threads->text().isEmpty());
    page_->Threads->setText(QStringLiteral("0"));
    EXPECT_FALSE(page_->IsStale());
    page_->Threads->clear();
    // The switches: the page's mode and the window's sea level.
    for (QCheckBox* box : {page_->Exact, form_->SeaLevel}) {
        const std::string name = box->text().toStdString();
        box->toggle();
        EXPECT_TRUE(page_->IsStale()) << name;
        EXPECT_TRUE(page_->View->IsStale()) << name;
        EXPECT_FALSE(page_->Summary->isEnabled()) << name;
        box->toggle();
        EXPECT_FALSE(page_->IsStale()) << name;
        EXPECT_FALSE(page_->View->IsStale()) << name;
        EXPECT_TRUE(page_->Summary->isEnabled()) << name;
    }
    // The RX mast follows the page's until one is typed here.
    form_->RX_H->setText(QStringLiteral("12"));
    EXPECT_EQ(page_->RxMast->text(), QStringLiteral("12"));
    EXPECT_TRUE(page_->IsStale());
    QTest::keyClick(page_->RxMast, Qt::Key_Backspace);
    QTest::keyClicks(page_->RxMast, QStringLiteral("5"));
    EXPECT_EQ(page_->RxMast->text(), QStringLiteral("15"));
    form_->RX_H->setText(QStringLiteral("8"));
    EXPECT_EQ(page_->RxMast->text(), QStringLiteral("15"));
}

TEST_F(CoverageTest, TheModeReachesTheRunAndTheSummaryNamesIt) {
    struct Case {
        bool exact;
        const char* named; // in the summary
        const char* notNamed;
    };
    for (const Case& c : {Case{false, " rays of ", "exact"}, Case{true, "exact", "rays"}}) {
        page_->Exact->setChecked(c.exact);
        ASSERT_TRUE(RunToEnd("3", "30")) << c.named;
        ASSERT_TRUE(page_->Result().has_value()) << c.named;
        const CoverageResult& result = *page_->Result();
        // Exact mode has no rays; the ray map has as many as the disc's edge has cells.
        if (c.exact) {
            EXPECT_EQ(result.rays, 0);
        } else {
            EXPECT_GT(result.rays, 0);
        }
        const QString summary = page_->Summary->text();
        EXPECT_TRUE(summary.contains(QString::fromLatin1(c.named))) << summary.toStdString();
        EXPECT_FALSE(summary.contains(QString::fromLatin1(c.notNamed))) << summary.toStdString();
        if (!c.exact) {
            EXPECT_TRUE(summary.contains(QStringLiteral("by %1 rays of %2 points")
                                             .arg(result.rays)
                                             .arg(result.pointsPerRay)))
                << summary.toStdString();
        }
        // Over the tiles: no word of sea level.
        EXPECT_FALSE(summary.contains(QStringLiteral("sea level"))) << summary.toStdString();
    }
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
    EXPECT_EQ(page_->Runs(), 2);
}

TEST_F(CoverageTest, ThreadCountField) {
    const int most = CoveragePanel::MaxThreads();
    ASSERT_GE(most, 1);
    EXPECT_EQ(page_->Threads->Max(), most);
    page_->Radius->setText(QStringLiteral("2"));
    struct Case {
        QString text;
        std::optional<int> threads; // nothing: refused before any run
    };
    const std::vector<Case> cases = {{QString(), 0},
                                     {QStringLiteral("0"), 0},
                                     {QStringLiteral("1"), 1},
                                     {QString::number(most), most},
                                     {QString::number(most + 1), std::nullopt},
                                     {QStringLiteral("1.5"), std::nullopt},
                                     {QStringLiteral("-1"), std::nullopt}};
    for (const Case& c : cases) {
        const std::string text = c.text.toStdString();
        page_->Threads->setText(c.text);
        dialogs_.messages.clear();
        const int runs = page_->Runs();
        page_->CalculateButton->click();
        if (!c.threads) {
            EXPECT_EQ(page_->Runs(), runs) << text;
            ASSERT_EQ(dialogs_.messages.size(), 1) << text;
            EXPECT_TRUE(dialogs_.messages[0].contains(QString::number(most)))
                << text << ": " << dialogs_.messages[0].toStdString();
            continue;
        }
        EXPECT_EQ(page_->Runs(), runs + 1) << text;
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page_->Running(); }, 120000)) << text;
        EXPECT_TRUE(dialogs_.messages.isEmpty())
            << text << ": " << dialogs_.messages.join('\n').toStdString();
        EXPECT_TRUE(page_->Result().has_value()) << text;
        CoverageRequest request;
        request.threads = -1;
        page_->ReadInto(request);
        EXPECT_EQ(request.threads, *c.threads) << text;
    }
    // Left empty, the field is left and Enter taken without a word; a count beyond the
    // machine's is refused on leaving.
    dialogs_.messages.clear();
    page_->Threads->clear();
    page_->Threads->setFocus();
    QTest::keyClick(page_->Threads, Qt::Key_Enter);
    page_->Radius->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
    EXPECT_TRUE(page_->Threads->text().isEmpty());
    page_->Threads->setFocus();
    page_->Threads->setText(QString::number(most + 1));
    QTest::keyClick(page_->Threads, Qt::Key_Enter);
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(page_->Threads->hasFocus());
}

TEST_F(CoverageTest, PercentageFieldOfTheMethod) {
    // The classic method: one of its 20; P.452-18 any from 0.001 to 50.
    form_->Method->setCurrentIndex(0);
    EXPECT_FALSE(page_->PercentChoice->isHidden());
    EXPECT_TRUE(page_->PercentEdit->isHidden());
    EXPECT_EQ(page_->PercentChoice->count(), 20);
    form_->Method->setCurrentIndex(1);
    EXPECT_TRUE(page_->PercentChoice->isHidden());
    EXPECT_FALSE(page_->PercentEdit->isHidden());
    page_->PercentEdit->setText(QStringLiteral("60"));
    page_->Radius->setText(QStringLiteral("5"));
    page_->CalculateButton->click();
    EXPECT_FALSE(page_->Running());
    EXPECT_EQ(page_->Runs(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(QStringLiteral("50")))
        << dialogs_.messages[0].toStdString();
    page_->PercentEdit->setText(QStringLiteral("7"));
    CoverageRequest request;
    page_->ReadInto(request);
    EXPECT_EQ(request.percent, 7);
    form_->Method->setCurrentIndex(0);
    page_->PercentChoice->setCurrentIndex(page_->PercentChoice->findText(QStringLiteral("0.1")));
    page_->ReadInto(request);
    EXPECT_EQ(request.percent, 0.1);
}

TEST_F(CoverageTest, SavingEachFormat) {
    ASSERT_TRUE(RunToEnd("5", "30"));
    ASSERT_TRUE(page_->Result().has_value());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        std::vector<const char*> written;
    };
    std::vector<Case> cases = {{"map.kml", {"map.kml", "map.png", "map-key.png"}},
                               {"area.png", {"area.png", "area.pgw"}}};
#ifdef MORROWEN_TEST_GDAL
    cases.push_back({"loss.tif", {"loss.tif"}});
#endif
    for (const Case& c : cases) {
        dialogs_.saveAnswer = folder.filePath(QString::fromLatin1(c.name));
        page_->SaveButton->click();
        EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
        for (const char* file : c.written) {
            EXPECT_GT(QFileInfo(folder.filePath(QString::fromLatin1(file))).size(), 0) << file;
        }
    }
    const QByteArray png = [&] {
        QFile file(folder.filePath(QStringLiteral("area.png")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_EQ(png.toStdString(), EncodePng(MapImage(page_->Result()->loss, DefaultLossPalette())));
    // A folder that does not exist: the message names the file.
    const QString missing = folder.filePath(QStringLiteral("no/such/map.png"));
    dialogs_.saveAnswer = missing;
    page_->SaveButton->click();
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(missing)) << dialogs_.messages[0].toStdString();
    dialogs_.messages.clear();
    dialogs_.saveAnswer = folder.filePath(QStringLiteral("map.bmp"));
    page_->SaveButton->click();
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(QStringLiteral("map.bmp")));
}

TEST_F(CoverageTest, NoTerrainIsRefusedUnlessSeaLevelIsAskedFor) {
    QTemporaryDir empty; // no tiles here, none in the test's own data folders
    ASSERT_TRUE(empty.isValid());
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    page_->Radius->setText(QStringLiteral("5"));
    form_->CoverageClick();
    EXPECT_FALSE(page_->Running());
    EXPECT_EQ(page_->Runs(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(QStringLiteral("No terrain tiles")))
        << dialogs_.messages[0].toStdString();
    EXPECT_TRUE(dialogs_.messages[0].contains(QDir(empty.path()).absolutePath()))
        << dialogs_.messages[0].toStdString();
    form_->SeaLevel->setChecked(true);
    form_->CoverageClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page_->Running(); }, 120000));
    EXPECT_EQ(page_->Runs(), 1);
    ASSERT_TRUE(page_->Result().has_value());
    EXPECT_GT(OpaquePixels(page_->View->Image()), 0);
    EXPECT_TRUE(page_->Summary->text().contains(QStringLiteral("over sea level")))
        << page_->Summary->text().toStdString();
    // The map holds only under the switch that made it.
    EXPECT_FALSE(page_->IsStale());
    form_->SeaLevel->setChecked(false);
    EXPECT_TRUE(page_->IsStale());
    EXPECT_TRUE(page_->View->IsStale());
    form_->SeaLevel->setChecked(true);
    EXPECT_FALSE(page_->IsStale());
}

} // namespace
