// `convert`: one location in every format, with easting and northing.

#include "cli/Checks.h"
#include "cli/Command.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace morrowen {

namespace {

class ConvertCommand final : public Command {
public:
    CLI::App* Add(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "convert", "one location in every format, with easting and northing");
        command->add_option("TEXT", text_, "the location")->required()->type_name("");
        command->add_option("--format", format_, "format of TEXT: deg (default), ngr, loc")
            ->type_name("FORMAT");
        command->add_flag("--json", json_, "print one JSON document");
        return command;
    }

    int Run(Output& out) override { return Finish(Execute(out), out); }

private:
    int Execute(Output& out) {
        const std::optional<int> code = FormatFromName(format_);
        if (!code) {
            return Fail(ExitBadInput, "the format '" + format_ + "' is not one of deg, ngr, loc");
        }
        CLocator location(text_, *code);
        if (json_) {
            out.Write(DumpJson(ConvertDocument(location)) + "\n");
        }
        if (!location.IsValid()) {
            return Fail(ExitBadInput, "the location '" + text_ + "' is not a valid " +
                                          FormatDescription(*code) + " location");
        }
        if (!json_) {
            std::ostringstream report;
            report << "Maidenhead     " << location.AsText(LocatorFormat::Maidenhead) << "\n"
                   << "National grid  " << location.AsText(LocatorFormat::NationalGrid) << "\n"
                   << "Degrees        " << location.AsText(LocatorFormat::Degrees) << "\n"
                   << "DMS            " << location.AsText(LocatorFormat::DegMinSec) << "\n"
                   << "Easting        " << location.GetEasting() << "\n"
                   << "Northing       " << location.GetNorthing() << "\n";
            out.Write(report.str());
        }
        return ExitOk;
    }

    std::string text_;
    std::string format_ = "deg";
    bool json_ = false;
};

} // namespace

std::unique_ptr<Command> MakeConvertCommand() {
    return std::make_unique<ConvertCommand>();
}

} // namespace morrowen
