// The tests' side of the decoder program's double (J2kDecoderDouble.cpp): links that start it in
// each of its behaviours, and what it leaves in their folder. The build defines
// ZEST_J2K_DECODER_DOUBLE, the double's path, for the test files that include this.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace TestSupport::J2kDouble {

// A link in the folder that starts the double with the behaviour it is named after.
inline std::string Link(const std::string& folder, const std::string& behaviour) {
    const std::string link = folder + "/" + behaviour;
    std::filesystem::create_symlink(ZEST_J2K_DECODER_DOUBLE, link);
    return link;
}

// How many times the double was started from a link of the folder.
inline int Runs(const std::string& folder) {
    std::ifstream in(folder + "/runs.txt");
    int runs = 0;
    for (std::string line; std::getline(in, line);) {
        ++runs;
    }
    return runs;
}

// The report the "report" behaviour wrote, by the name before each line's colon.
inline std::map<std::string, std::string> Report(const std::string& folder) {
    std::map<std::string, std::string> report;
    std::ifstream in(folder + "/report.txt");
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        const std::size_t value = line.find_first_not_of(" \t", colon + 1);
        report[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return report;
}

}  // namespace TestSupport::J2kDouble
