// The window's state as one JSON object, read from the window's own controls.
#pragma once

#include <string>

class TForm22;

std::string WindowReportJson(const TForm22& aWindow);
