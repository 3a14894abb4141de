// What the window tests read of the window: its journal without time stamps and the states of
// its action buttons.
#pragma once

#include <QPushButton>
#include <string>
#include <vector>

#include "app/MainFrm_KIVOBascule.h"

namespace windowtest {

// The journal's messages without their time stamps (the tests run in the C locale).
inline std::vector<std::string> JournalMessages(const TForm22& aWindow) {
    std::vector<std::string> messages;
    for (const std::string& line : aWindow.JournalLines()) messages.push_back(line.substr(22));
    return messages;
}

// BChoixBase, BShowGENERATORS, BClean, BGrant, BCleanDirs and BOpenIBCONSOLE, in this order.
inline std::vector<bool> ActionStates(const TForm22& aWindow) {
    std::vector<bool> states;
    for (const char* name :
         {"BChoixBase", "BShowGENERATORS", "BClean", "BGrant", "BCleanDirs", "BOpenIBCONSOLE"})
        states.push_back(aWindow.findChild<QPushButton*>(name)->isEnabled());
    return states;
}

}  // namespace windowtest
