#pragma once
// The "Coverage" page of the main window: the loss from the transmitter of "Input Data" to
// every cell of a disc around it (calc/Coverage.h), run on a worker thread with a progress
// bar and a Cancel button, drawn through a palette (calc/Palette.h) with its key beside it.
//
// The page's own inputs are the radius, the resolution, the receiver's mast (it follows the
// mast of "Input Data" until one is typed here), the time percentage (one of the 20 of the
// table, or any the method takes), the mode (rays, or each cell's own link with "Exact"), the
// worker threads and the optional EIRP and threshold of the received level. Everything else
// of the link comes from the window (TMainForm::CoverageClick), the switch "Calculate over sea
// level without terrain" among it.
//
// The losses of the last completed run are kept: another palette or threshold draws them
// again at once, without a new run. A click on a cell says where its centre is (CellChosen).
// A new run, closing the window or destroying the page cancels the run under way and waits
// for its thread; a run's results and progress reach the page through queued calls only.

#include "calc/CalcInputs.h"
#include "calc/Coverage.h"
#include "calc/Palette.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TNumEdit;

// The coverage drawn as an image, scaled to the panel with the east-west cells narrowed by
// the cosine of the latitude, the transmitter marked at the centre and the palette's key at
// the right. A stale image is drawn in greys with the note over it; without an image, the
// text (what the page waits for, or how the last run ended).
class CoverageView : public QWidget {
    Q_OBJECT
public:
    explicit CoverageView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The image (a pixel a cell), the width of a cell over its height on the ground, and the
    // key's entries.
    void SetImage(const QImage& image, double cellAspect,
                  const std::vector<morrowen::KeyEntry>& key);
    void SetText(const QString& text); // clears the image
    void SetStale(bool stale, const QString& text = QString());
    const QImage& Image() const { return image_; }
    const QString& Text() const { return text_; }
    bool IsStale() const { return stale_; }
    // Where the centre of the cell (row, column) is drawn; (-1, -1) without an image.
    QPoint CellPosition(int row, int column) const;

signals:
    void CellClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF ImageRect() const;
    int KeyWidth() const; // the room at the right for the key
    QImage image_;
    double cellAspect_ = 1;
    std::vector<morrowen::KeyEntry> key_;
    QString text_;
    bool stale_ = false;
    QString staleText_;
};

class CoveragePanel : public QWidget {
    Q_OBJECT
public:
    explicit CoveragePanel(QWidget* parent = nullptr);
    ~CoveragePanel() override;
    CoveragePanel(const CoveragePanel&) = delete;
    CoveragePanel& operator=(const CoveragePanel&) = delete;

    // The page's own inputs as the request takes them (radius, resolution, percentage, exact,
    // threads) and the receiver's mast into inputs. A field whose text is not a number reads
    // 0 (the threads: one per core).
    void ReadInto(morrowen::CoverageRequest& request) const;
    // The fields a run checks first (the threads unless left empty).
    std::vector<TNumEdit*> CheckedEdits() const;
    // The most threads the field takes: this machine's cores (at most 1024), 64 when the
    // machine does not say.
    static int MaxThreads();
    // The method chosen on "Input Data": which percentage field shows, and its limits; the
    // limits of the receiver's mast are copied from the page's (mastField).
    void SetMethod(const morrowen::MethodDescription& method, const TNumEdit& mastField);
    // The mast of "Input Data" changed: this one follows it until one is typed here.
    void FollowRxMast(const QString& text);

    // Starts a run of request (its inputs, terrain and the page's values read), after
    // cancelling and waiting for the one under way. rxGainDbi is the receiver's antenna gain
    // of the received level; terrainKey names the terrain and seaLevel is the window's switch
    // "Calculate over sea level without terrain", both for the stale test.
    void Start(morrowen::CoverageRequest request, double rxGainDbi, const QString& terrainKey,
               bool seaLevel);
    // Cancels the run under way, if any, and waits for its thread.
    void Stop();
    bool Running() const { return running_; }
    // How many runs were started.
    int Runs() const { return runs_; }

    // Greys the result when the window's inputs (now, terrainKey, seaLevel) or the page's
    // differ from those of the shown result.
    void UpdateStale(const morrowen::CalcInputs& now, const QString& terrainKey, bool seaLevel);
    bool IsStale() const { return stale_; }
    // The kept losses of the last completed run; nothing before one.
    const std::optional<morrowen::CoverageResult>& Result() const { return result_; }

    // The palette the image is drawn with now (the chosen one, with the threshold's values).
    morrowen::Palette CurrentPalette() const;

    // "Save...": asks for the file and writes it by its extension: .kml (with its PNG and
    // key PNG beside it), .png (with its world file), .tif (GeoTIFF of the losses, when built
    // with GDAL). A file that cannot be written is named in a message box.
    void SaveClick();
    // Writes the kept result to path by its extension; the sentence of a failure or empty.
    QString SaveTo(const QString& path) const;

    // Palette choices, in the list's order.
    enum PaletteChoice { LossSteps = 0, PassOrFail = 1, FromFile = 2 };

    QGroupBox* Group = nullptr;
    TNumEdit* Radius = nullptr;         // km
    TNumEdit* Resolution = nullptr;     // arc-seconds
    TNumEdit* RxMast = nullptr;         // m
    QComboBox* PercentChoice = nullptr; // the 20 of the table (a method that takes no other)
    TNumEdit* PercentEdit = nullptr;    // any the method takes
    QCheckBox* Exact = nullptr;         // each cell's own link instead of rays
    TNumEdit* Threads = nullptr;        // empty or 0: one per core
    QCheckBox* LevelEnabled = nullptr;  // EIRP and threshold given
    TNumEdit* Eirp = nullptr;           // dBm
    TNumEdit* Threshold = nullptr;      // dBm
    QComboBox* PaletteBox = nullptr;
    QPushButton* CalculateButton = nullptr; // "Calculate coverage"
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* Summary = nullptr;
    CoverageView* View = nullptr;

signals:
    // Any input of the page changed (the window tests the result for staleness).
    void Changed();
    // "Calculate coverage" was pressed: the window checks its fields and calls Start.
    void CalculateRequested();
    // A cell of the shown coverage was clicked: its centre, OSGB36 degrees.
    void CellChosen(double lat, double lon);

private:
    struct Job;
    struct ShownKey {
        morrowen::CalcInputs inputs; // normalised: what the losses depend on
        QString terrainKey;
        bool seaLevel = false;
        double radiusKm = 0;
        double arcSeconds = 0;
        double percent = 0;
        bool exact = false;
        int threads = 0;
        bool operator==(const ShownKey&) const = default;
    };
    ShownKey KeyOf(const morrowen::CalcInputs& inputs, const QString& terrainKey,
                   bool seaLevel) const;
    double ReadPercent() const;
    int ReadThreads() const;
    void Finished(const std::shared_ptr<morrowen::CoverageResult>& result, double seconds);
    void Redraw();
    void PaletteChosen(int index);
    void UpdateEnabled();
    std::optional<double> LevelValue(const TNumEdit* edit) const;

    std::thread worker_;
    std::shared_ptr<Job> job_;
    unsigned generation_ = 0;
    bool running_ = false;
    int runs_ = 0;
    bool rxMastTyped_ = false;
    bool stale_ = false;
    std::optional<morrowen::CoverageResult> result_;
    std::optional<ShownKey> shownKey_;
    ShownKey runningKey_;
    // The run had neither tiles nor elevation models: every height at sea level.
    bool runningOverSea_ = false;
    bool shownOverSea_ = false;
    double rxGainDbi_ = 0;
    double seconds_ = 0;
    std::optional<morrowen::Palette> filePalette_;
    int paletteIndex_ = LossSteps;
};
