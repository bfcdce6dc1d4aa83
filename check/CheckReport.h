// The symbol check in words, for the command line: an English report and a JSON object.
#pragma once

#include <string>

#include "SymbolCheck.h"

// Several lines, each ending in a newline: decodes yes/no, the overall grade and each part, the
// unused error correction of every block, quiet zone, module size, then what was found and the
// changes that would help. `subject` names the symbol ("'label.png'", "row 12") in the first line.
std::string checkReportText(const SymbolCheck& check, const std::string& subject);

// One JSON object on one line:
// {"decodes":true,"predictedDecodes":true,"grade":"A","grades":{"decode":"A","contrast":"A",
//  "modulation":"A","fixedPatterns":"A","unusedErrorCorrection":"A"},"symbolContrast":100.0,
//  "redLightContrast":100.0,"patterns":{"finders":"A",...,"damagedModules":0},
//  "unusedErrorCorrection":1.0,"blocks":[{"data":19,"ecc":7,"p":3,"wrong":0,"unused":1.0},...],
//  "wrongModules":0,"quietZone":4,"modulePixels":8.0,"moduleMm":null,
//  "findings":[{"code":"narrow-quiet-zone","text":"..."}],"advice":[{"code":"...","text":"..."}]}
std::string checkReportJson(const SymbolCheck& check);

// The reasons of a failed or warned symbol in one line: the findings' texts joined by "; ".
std::string checkReasons(const SymbolCheck& check);
