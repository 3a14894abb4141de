// Wall-clock time of whole programs, run the way a technician's shell runs them.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs the program with its output discarded; fails unless it exits with status 0.
double secondsToRun(const std::vector<std::string>& arguments);

// Runs the program until it has written a non-empty aFile, then ends it with SIGTERM; the time
// from its start to the file.
double secondsUntilFileAppears(const std::vector<std::string>& arguments, const std::string& file);

double median(std::vector<double> values);

}  // namespace bench
