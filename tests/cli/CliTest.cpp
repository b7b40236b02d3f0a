// morrowen-cli run as a user runs it: arguments in, standard output, standard error and the
// exit status out. Synthetic tiles are written by the tests; the real numbers come from the
// regional tiles in runtime/.

#include "tests/common/CalcTestTile.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using calc_test::ReadAll;
using calc_test::TempDir;
using calc_test::WriteTile;
using nlohmann::json;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs morrowen-cli with args, its output captured in files of folder.
Outcome RunCli(const std::vector<std::string>& args, const fs::path& folder) {
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{MORROWEN_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, MORROWEN_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string SavedBytes(const json& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line.get<std::string>() + "\r\n";
    }
    return bytes + "\n";
}

const std::string Runtime = MORROWEN_RUNTIME;
const std::vector<std::string> DefaultLink = {"link", "--tx", "53.0 N 2.2 W", "--rx",
                                              "51.5N 1.2 W"};

std::vector<std::string> Plus(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace

TEST(CommandLine, BadInputIsOneSentenceAndNothingIsWritten) {
    TempDir dir;
    WriteTile(dir.path);
    fs::create_directories(dir.path / "bad");
    WriteTile(dir.path / "bad", "NROWS abc\n");
    const std::string tiles = dir.path.string();
    const std::string profile = (dir.path / "hill.csv").string();
    WriteText(profile, "# distance km, height m\n0, 100\n\n2.5;120\n");
    const std::string shifted = (dir.path / "shifted.csv").string();
    WriteText(shifted, "1,100\n2,100\n");
    const std::string backwards = (dir.path / "backwards.csv").string();
    WriteText(backwards, "0,100\n5,100\n5,100\n");
    const std::string batch = (dir.path / "links.csv").string();
    WriteText(batch, "tx,rx,power\n53N 1.5W,52.5N 1.5W,1\n");
    const std::string out = (dir.path / "profile.dat").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"link", "--tx", "XYZ", "--rx", "51.5N 1.2 W"},
         2,
         "the TX location 'XYZ' is not a valid degrees location"},
        {{"link", "--tx", "53N 2W", "--rx", "51.5N 1.2 Q"},
         2,
         "the RX location '51.5N 1.2 Q' is not a valid degrees location"},
        {Plus(DefaultLink, {"--format", "ngr"}), 2,
         "the TX location '53.0 N 2.2 W' is not a valid national grid location"},
        {Plus(DefaultLink, {"--format", "xyz"}), 2, "the format 'xyz' is not one of deg, ngr, loc"},
        {Plus(DefaultLink, {"--freq", "0.5", "--profile-out", out}), 2,
         "the frequency must be between 0.7 and 30 GHz"},
        {Plus(DefaultLink, {"--tx-mast", "10.5"}), 2,
         "the transmitter mast height must be a whole number between 0 and 30 m"},
        {Plus(DefaultLink, {"--k", "abc"}), 2, "the k-factor 'abc' is not a number"},
        {Plus(DefaultLink, {"--wvd", "nan"}), 2, "the water vapour density 'nan' is not a number"},
        {Plus(DefaultLink, {"--bogus"}), 2, "--bogus"},
        {Plus(DefaultLink, {"--terrain-dir", tiles + "/none"}), 2,
         "the terrain directory '" + tiles + "/none' does not exist"},
        {Plus(DefaultLink, {"--terrain-dir", tiles + "/bad", "--profile-out", out}), 1,
         tiles + "/bad/UKMAP.HDR: NROWS is not a number: 'abc'"},
        {{"predict", "--profile-in", tiles + "/none.csv", "--lat", "52"},
         2,
         "cannot read the file '" + tiles + "/none.csv': No such file or directory"},
        {{"predict", "--profile-in", profile, "--lat", "52"},
         2,
         "line 4 of '" + profile + "' is not 'distance km, height m': '2.5;120'"},
        {{"predict", "--profile-in", shifted, "--lat", "52"},
         2,
         "line 1 of '" + shifted +
             "' does not start the profile at 0 km (the transmitter): '1,100'"},
        {{"predict", "--profile-in", backwards, "--lat", "52"},
         2,
         "line 3 of '" + backwards + "' does not lie beyond the line before it: '5,100'"},
        {{"predict", "--profile-in", profile, "--lat", "95"},
         2,
         "the latitude '95' is not a number of degrees from -90 to 90"},
        {{"height", "53", "190", "--terrain-dir", tiles},
         2,
         "the longitude '190' is not a number of degrees from -180 to 180"},
        {{"batch", batch, "--terrain-dir", tiles},
         2,
         "the column 'power' on line 1 of '" + batch + "' is not an option of link"},
        {{"batch", batch, "--threads", "1.5"},
         2,
         "the thread count '1.5' is not a whole number from 0 to 1024"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += arg + " ";
        }
        SCOPED_TRACE(shown);
        const Outcome outcome = RunCli(c.args, dir.path);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(CommandLine, Convert) {
    TempDir dir;
    // SU: square S at (0, 0) and U in column 4, row 1: 400 km east, 100 km north; plus 55 km
    // and 88 km. JO30EM55 lies at about 6.4 E, 50.5 N.
    Outcome outcome = RunCli({"convert", "--format", "ngr", "su550880", "--json"}, dir.path);
    EXPECT_EQ(outcome.status, 0);
    json doc = json::parse(outcome.out);
    EXPECT_EQ(doc["valid"], true);
    EXPECT_EQ(doc["text"]["national_grid"], "SU550880");
    EXPECT_EQ(doc["easting"], 455000);
    EXPECT_EQ(doc["northing"], 188000);
    EXPECT_NEAR(doc["lat"].get<double>(), 51.6, 0.05);
    EXPECT_NEAR(doc["lon"].get<double>(), -1.2, 0.05);

    outcome = RunCli({"convert", "--format", "loc", "JO30EM55", "--json"}, dir.path);
    doc = json::parse(outcome.out);
    EXPECT_EQ(doc["text"]["maidenhead"], "JO30EM55");
    EXPECT_EQ(doc["text"]["national_grid"], "Invalid"); // east of the grid's 5 E
    EXPECT_NEAR(doc["lat"].get<double>(), 50.5, 0.05);
    EXPECT_NEAR(doc["lon"].get<double>(), 6.4, 0.05);

    outcome = RunCli({"convert", "51.5N 1.2 W"}, dir.path);
    EXPECT_NE(outcome.out.find("Degrees        51.50000 N   1.20000 W\n"), std::string::npos);

    outcome = RunCli({"convert", "XYZ", "--json"}, dir.path);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(json::parse(outcome.out)["valid"], false);
    EXPECT_NE(outcome.err.find("the location 'XYZ' is not a valid degrees location"),
              std::string::npos);
}

TEST(CommandLine, Height) {
    TempDir dir;
    WriteTile(dir.path);
    const std::string tiles = dir.path.string();
    Outcome outcome = RunCli({"height", "53", "-1.5", "--terrain-dir", tiles, "--json"}, dir.path);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(json::parse(outcome.out),
              json::parse(R"({"lat": 53, "lon": -1.5, "interpolated_m": 100, "nearest_m": 100})"));
    outcome = RunCli({"height", "53", "1.5", "--terrain-dir", tiles, "--json"}, dir.path);
    const json sea = json::parse(outcome.out);
    EXPECT_TRUE(sea["interpolated_m"].is_null());
    EXPECT_TRUE(sea["nearest_m"].is_null());
    outcome = RunCli({"height", "53", "-1.5", "--terrain-dir", tiles}, dir.path);
    EXPECT_EQ(outcome.out, "Interpolated height  100 m\nNearest node height  100 m\n");
}

TEST(CommandLine, LinkOverTheRegionalTiles) {
    TempDir dir;
    const fs::path profileOut = dir.path / "profile.dat";
    const fs::path predictionOut = dir.path / "452.dat";
    const Outcome outcome =
        RunCli(Plus(DefaultLink, {"--terrain-dir", Runtime, "--json", "--profile-out",
                                  profileOut.string(), "--prediction-out", predictionOut.string()}),
               dir.path);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const json doc = json::parse(outcome.out);

    // About 180 km at 157 degrees, back 338 (the window's example path, reversed): 722
    // samples 0.25 km apart up to 180.25 km and the receiver at 180.35 km.
    EXPECT_EQ(doc["labels"]["path_length"], "DX = 180.3 km  az = 157/338 deg");
    EXPECT_NEAR(doc["path"]["distance_km"].get<double>(), 180.35, 0.01);
    EXPECT_EQ(doc["profile"]["sample_count"], 723);
    EXPECT_EQ(doc["profile"]["spacing_km"], 0.25);
    EXPECT_EQ(doc["profile"]["height_m"].size(), 723u);
    EXPECT_EQ(doc["profile_lines"].size(), 724u);
    EXPECT_EQ(doc["profile_lines"][0], "Range Height");
    EXPECT_EQ(doc["inputs"]["frequency_ghz"], 1.2968);
    // 20 dBi at both ends: 40 dB above the constant 184.6 dB.
    EXPECT_NEAR(doc["reference_level_db"].get<double>(), 224.6, 1e-9);
    EXPECT_EQ(doc["labels"]["gas_loss"], "Gas Loss = 1.0 dB"); // 180.35 km x 0.0054735 dB/km
    EXPECT_EQ(doc["prediction"]["percentages"].size(), 20u);
    EXPECT_EQ(doc["prediction"]["total_db"].size(), 20u);
    EXPECT_EQ(doc["prediction_lines"].size(), 21u);
    EXPECT_EQ(doc["median_loss_db"], doc["prediction"]["total_db"][19]);
    EXPECT_NEAR(doc["margin_db"].get<double>(),
                doc["reference_level_db"].get<double>() - doc["median_loss_db"].get<double>(),
                1e-9);
    const int pathClass = doc["prediction"]["path_class"];
    EXPECT_GE(pathClass, 1);
    EXPECT_EQ(doc["analysis"]["dlt"].is_null(), pathClass != 3);
    EXPECT_EQ(doc["tx"]["ground_m"], doc["profile"]["tx_top_m"].get<int>() - 15);
    EXPECT_EQ(doc["labels"]["tx_height"],
              "TX ASL " + std::to_string(doc["tx"]["ground_m"].get<int>()) + " m");

    // The saved files hold the list-box lines, CR LF each, and one more LF.
    EXPECT_EQ(ReadAll(profileOut), SavedBytes(doc["profile_lines"]));
    EXPECT_EQ(ReadAll(predictionOut), SavedBytes(doc["prediction_lines"]));

    // The text report shows the same labels and tables.
    const Outcome text = RunCli(Plus(DefaultLink, {"--terrain-dir", Runtime}), dir.path);
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], doc["labels"]["tx_height"]);
    EXPECT_EQ(lines[1], doc["labels"]["rx_height"]);
    EXPECT_EQ(lines[2], doc["labels"]["path_length"]);
    EXPECT_EQ(lines[5], doc["labels"]["gas_loss"]);
    for (const auto& line : doc["profile_lines"]) {
        EXPECT_NE(text.out.find("\n" + line.get<std::string>() + "\n"), std::string::npos);
    }

    // Imperial: three columns, the distance in miles (0.25 km = 0.16 miles).
    const Outcome imperial =
        RunCli(Plus(DefaultLink, {"--terrain-dir", Runtime, "--imperial", "--json"}), dir.path);
    const json feet = json::parse(imperial.out);
    EXPECT_EQ(feet["labels"]["path_length"], "DX = 112.1 miles  az = 157/338 deg");
    const std::string second = feet["profile_lines"][2];
    EXPECT_TRUE(StartsWith(second, "0.16   ")) << second;
    EXPECT_NE(second.find("    "), std::string::npos) << second; // the bulge column
}

TEST(CommandLine, PredictOverAUserProfile) {
    TempDir dir;
    const std::string flat = (dir.path / "flat.csv").string();
    WriteText(flat, "# two points of flat ground\n0,100\n10,100\n");
    // Two points are always line of sight. At 50 % the loss is the free-space loss
    // 92.5 + 20 log10 1.2968 + 20 log10 10 = 114.7575 dB plus 10 km of gas at 7.5 g/m3
    // (0.0054735 dB/km): 114.8122 dB. At 0.001 % add 2.6 (1 - e^-1) log10(0.001 / 50) =
    // -7.7231 dB: 107.0891 dB.
    Outcome outcome = RunCli({"predict", "--profile-in", flat, "--lat", "52", "--json"}, dir.path);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    json doc = json::parse(outcome.out);
    EXPECT_EQ(doc["prediction"]["path_class"], 1);
    EXPECT_EQ(doc["prediction"]["path_class_name"], "LineOfSight");
    EXPECT_NEAR(doc["prediction"]["total_db"][19].get<double>(), 114.8122, 1e-3);
    EXPECT_NEAR(doc["prediction"]["total_db"][0].get<double>(), 107.0891, 1e-3);
    EXPECT_EQ(doc["prediction"]["total_db"], doc["prediction"]["line_of_sight_db"]);
    EXPECT_EQ(doc["analysis"]["d"], 10.0);
    EXPECT_TRUE(doc["analysis"]["theta"].is_null());

    outcome = RunCli({"predict", "--profile-in", flat, "--lat", "52"}, dir.path);
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "%Time, Predicted, FSL, Diffraction, Troposcatter, Ducting");
    EXPECT_EQ(lines[20], "50.000   114.8,   114.8,   0.0,   0.0,   0.0 dB");

    // One point: no prediction; the loss arrays are null and the table is its header.
    const std::string point = (dir.path / "point.csv").string();
    WriteText(point, "0,100\n");
    outcome = RunCli({"predict", "--profile-in", point, "--lat", "52", "--json"}, dir.path);
    EXPECT_EQ(outcome.status, 0);
    doc = json::parse(outcome.out);
    EXPECT_EQ(doc["prediction"]["path_class"], 0);
    EXPECT_TRUE(doc["prediction"]["total_db"].is_null());
    EXPECT_TRUE(doc["analysis"]["d"].is_null());
    outcome = RunCli({"predict", "--profile-in", point, "--lat", "52"}, dir.path);
    EXPECT_EQ(outcome.out, "%Time, Predicted, FSL, Diffraction, Troposcatter, Ducting\n");
}

TEST(CommandLine, BatchKeepsInputOrderAndReportsBadRows) {
    TempDir dir;
    WriteTile(dir.path);
    const std::string tiles = dir.path.string();
    const std::string file = (dir.path / "links.csv").string();
    // Row 1 due south over 100 m ground, row 2 a bad location, row 3 with a quoted cell and
    // flags, row 4 a mast with a fraction, row 5 without its receiver.
    WriteText(file, "rx,tx,freq,imperial,tx-mast\n"
                    "52.5N 1.5W,53N 1.5W,,,\n"
                    "# a comment line\n"
                    "52.5N 1.5W,XYZ,2.4,0,\n"
                    "\"52.5N 1.5W, by the mill\",53N 1.5W,,true,10\n"
                    "52.5N 1.5W,53N 1.5W,,,10.5\n"
                    ",53N 1.5W\n");
    const Outcome one = RunCli({"batch", file, "--terrain-dir", tiles, "--threads", "1"}, dir.path);
    EXPECT_EQ(one.status, 1);
    const std::vector<std::string> lines = Lines(one.out);
    ASSERT_EQ(lines.size(), 5u);
    // 0.5 degrees of arc on 6378.16 km: 55.66 km, 34.6 miles.
    EXPECT_TRUE(StartsWith(lines[0], "row 1: DX = 55.7 km  az = 180/0 deg; ")) << lines[0];
    EXPECT_EQ(lines[1], "row 2: error: the TX location 'XYZ' is not a valid degrees location");
    EXPECT_TRUE(StartsWith(lines[2], "row 3: DX = 34.6 miles  az = 180/0 deg; ")) << lines[2];
    EXPECT_EQ(lines[3], "row 4: error: the transmitter mast height must be a whole number "
                        "between 0 and 30 m");
    EXPECT_EQ(lines[4], "row 5: error: the RX location is empty");

    const Outcome many =
        RunCli({"batch", file, "--terrain-dir", tiles, "--threads", "3"}, dir.path);
    EXPECT_EQ(many.out, one.out);

    const Outcome asJson = RunCli({"batch", file, "--terrain-dir", tiles, "--json"}, dir.path);
    EXPECT_EQ(asJson.status, 1);
    const json rows = json::parse(asJson.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], json::parse(R"({"row": 2, "error":
        "the TX location 'XYZ' is not a valid degrees location"})"));
    EXPECT_EQ(rows[0]["inputs"]["tx"], "53N 1.5W");
    EXPECT_EQ(rows[2]["inputs"]["rx"], "52.5N 1.5W, by the mill");
    EXPECT_EQ(rows[2]["inputs"]["tx_mast_m"], 10);
    EXPECT_EQ(rows[2]["profile"]["tx_top_m"], 110); // 100 m ground + 10 m mast
}
