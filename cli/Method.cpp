#include "cli/Method.h"

#include "cli/Csv.h"
#include "cli/Inputs.h"

#include <cmath>
#include <filesystem>

namespace morrowen {

using morrowen::FindP452_18Field;
using morrowen::P452_18Result;

namespace {

bool IsP452_18Only(const std::string& name) {
    return name == "delta-n" || name == "itu-maps" || name == "pol" || name == "pressure" ||
           name == "temperature";
}

std::string SetChecked(const NumericField& field, const std::string& text, double& target) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        return std::string("the ") + field.quantity + " '" + text + "' is not a number";
    }
    std::string problem = CheckNumericField(field, *value);
    if (problem.empty()) {
        target = *value;
    }
    return problem;
}

std::string SetOptional(const NumericField& field, const std::string& text,
                        std::optional<double>& target) {
    double value = 0;
    std::string problem = SetChecked(field, text, value);
    if (problem.empty()) {
        target = value;
    }
    return problem;
}

Json Series(const std::vector<morrowen::p452_18::Losses>& losses,
            double morrowen::p452_18::Losses::*member) {
    Json array = Json::array();
    for (const auto& l : losses) {
        array.push_back(std::isfinite(l.*member) ? Json(l.*member) : Json(nullptr));
    }
    return array;
}

} // namespace

bool IsMethodInputName(const std::string& name) {
    return name == "method" || IsP452_18Only(name);
}

std::string SetMethodInput(CalcInputs& inputs, const std::string& name, const std::string& text) {
    if (name == "method") {
        const std::optional<PredictionMethod> method = morrowen::MethodFromName(text);
        if (!method) {
            return "the method '" + text + "' is not one of classic, p452-18";
        }
        inputs.method = *method;
        return {};
    }
    if (!IsP452_18Only(name)) {
        return "'" + name + "' is not an input of the prediction method";
    }
    if (inputs.method != PredictionMethod::P452_18) {
        return "--" + name + " is an input of --method p452-18 only";
    }
    P452_18Inputs& p = inputs.p452_18;
    if (name == "delta-n") {
        return SetOptional(*FindP452_18Field(name), text, p.deltaN);
    }
    if (name == "pressure") {
        return SetChecked(*FindP452_18Field(name), text, p.pressureHpa);
    }
    if (name == "temperature") {
        return SetChecked(*FindP452_18Field(name), text, p.temperatureC);
    }
    if (name == "pol") {
        if (text != "h" && text != "v") {
            return "the polarisation '" + text + "' is not one of h, v";
        }
        p.vertical = text == "v";
        return {};
    }
    // itu-maps
    if (std::string problem = CheckItuMaps(text); !problem.empty()) {
        return problem;
    }
    p.mapsDirectory = text;
    return {};
}

std::string SetNumericForMethod(CalcInputs& inputs, const NumericField& field,
                                const std::string& text) {
    if (inputs.method != PredictionMethod::P452_18) {
        return SetNumericInput(inputs, field, text);
    }
    const std::string option = field.option;
    if (option == "freq") {
        return SetChecked(*FindP452_18Field(option), text, inputs.frequency);
    }
    if (option == "n0") {
        return SetOptional(*FindP452_18Field(option), text, inputs.p452_18.n0);
    }
    if (option == "wvd") {
        return "--wvd is an input of the classic method only: P.452-18 sets the water vapour "
               "density itself";
    }
    return SetNumericInput(inputs, field, text);
}

std::string CheckItuMaps(const std::string& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        return "the ITU maps folder '" + directory + "' is not a directory";
    }
    for (const char* file : {"DN50.TXT", "N050.TXT"}) {
        const morrowen::MapValue value = morrowen::ReadItuMap(directory + "/" + file, 0, 0);
        if (!value.error.empty()) {
            return value.error;
        }
    }
    return {};
}

std::string P452_18Refusal(const P452_18Result& result) {
    if (result.prediction.error.empty()) {
        return {};
    }
    return "the P.452-18 method refuses the inputs: " + result.prediction.error;
}

Json P452_18AnalysisJson(const morrowen::p452_18::PathAnalysis& a) {
    return Json{{"ae", a.ae},
                {"d", a.d},
                {"hts", a.hts},
                {"hrs", a.hrs},
                {"thetaT", a.thetaT},
                {"thetaR", a.thetaR},
                {"theta", a.theta},
                {"hm", a.hm},
                {"hte", a.hte},
                {"hre", a.hre},
                {"hstd", a.hstd},
                {"hsrd", a.hsrd},
                {"dlt", a.dlt},
                {"dlr", a.dlr},
                {"path", a.type == morrowen::p452_18::PathType::LineOfSight ? "LineOfSight"
                                                                            : "TransHorizon"},
                {"dtm", a.dtm},
                {"dlm", a.dlm},
                {"omega", a.omega},
                {"beta0", a.beta0},
                {"centre_lat", a.centreLatitudeDeg}};
}

Json P452_18Json(const P452_18Result& result) {
    using morrowen::p452_18::Losses;
    const morrowen::p452_18::LinkInputs& in = result.link;
    const morrowen::Refractivity& r = result.refractivity;
    Json doc;
    doc["inputs"] = Json{
        {"delta_n", r.deltaN},
        {"delta_n_source", r.deltaNSource},
        {"n0", r.n0},
        {"n0_source", r.n0Source},
        {"polarisation", in.polarisation == morrowen::p452_18::Polarisation::Vertical ? "v" : "h"},
        {"pressure_hpa", in.pressureHpa},
        {"temperature_c", in.temperatureC},
        {"dct_km", in.txCoastDistanceKm},
        {"dcr_km", in.rxCoastDistanceKm},
        {"zones", result.zonesSource},
        {"tx", Json{{"lat", in.tx.latitudeDeg}, {"lon", in.tx.longitudeDeg}}},
        {"rx", Json{{"lat", in.rx.latitudeDeg}, {"lon", in.rx.longitudeDeg}}}};
    const auto& losses = result.prediction.losses;
    doc["percentages"] = result.prediction.percentages;
    const std::pair<const char*, double Losses::*> terms[] = {
        {"Lbfsg", &Losses::lbfsg}, {"Lb0p", &Losses::lb0p}, {"Lb0b", &Losses::lb0b},
        {"Ldsph", &Losses::ldsph}, {"Ld50", &Losses::ld50}, {"Ldp", &Losses::ldp},
        {"Lbs", &Losses::lbs},     {"Lba", &Losses::lba},   {"Lb", &Losses::lb}};
    for (const auto& [name, member] : terms) {
        doc[name] = losses.empty() ? Json(nullptr) : Series(losses, member);
    }
    doc["error"] = result.prediction.error.empty() ? Json(nullptr) : Json(result.prediction.error);
    return doc;
}

Json WithP452_18(const Json& document, const P452_18Result& result) {
    Json out;
    out["method"] = morrowen::MethodName(PredictionMethod::P452_18);
    for (const auto& [key, value] : document.items()) {
        out[key] = value;
        if (key == "analysis" && result.prediction.analysis) {
            out[key] = P452_18AnalysisJson(*result.prediction.analysis);
        }
        if (key == "prediction") {
            out["p452_18"] = P452_18Json(result);
        }
    }
    return out;
}

} // namespace morrowen
