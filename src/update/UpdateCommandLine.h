// The markers that tell each process of an update which part of the hand-over it plays, and
// the command lines that pass them on.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* AutoUpdateMarker = "__AUTOUPDATE__";
inline constexpr const char* DeleteUpdateMarker = "__DELETEUPDATE__";

enum class UpdateRole { Normal = 0, ReplaceProgram = 1, DeleteCopy = 2 };

struct UpdateMode {
    UpdateRole role = UpdateRole::Normal;
    std::string path;  // the program to replace, or the copy to delete
};

// True for a parameter "__AUTOUPDATE__=..." or "__DELETEUPDATE__=..." (name in any case).
bool IsUpdateMarker(const std::string& aParameter);

// The role of this process from its parameters; a later marker overrides an earlier one. The
// value loses the double quotes around it.
UpdateMode GetUpdateMode(const std::vector<std::string>& aParameters);

// "NAME="path"": a marker parameter with its value in double quotes.
std::string MarkerParameter(const char* aMarker, const std::string& aPath);

// The parameters of the next process: this one's, less its markers, then aMarkerParameter.
std::vector<std::string> LaunchParameters(const std::vector<std::string>& aParameters,
                                          const std::string& aMarkerParameter);
