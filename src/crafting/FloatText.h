// Floats in log lines: the shortest text that reads back as the same float.
#pragma once

#include <string>

/// 1.633f → "1.633", 2.0f → "2".
std::string FloatText(float value);
