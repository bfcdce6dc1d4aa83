// The symbol check in words, for the command line: an English report and a JSON object.
#pragma once

#include <string>

#include "SymbolCheck.h"

// The verdict in words: "Scans", "Scans, with little margin: REASON" or "Will not scan: REASON", the
// reason the most serious finding.
std::string verdictText(const SymbolCheck& check);

// Several lines, each ending in a newline: the verdict and the overall grade, what each reader
// made of it, each part of the grade, the
// unused error correction of every block, quiet zone, module size, then what was found and the
// changes that would help. `subject` names the symbol ("'label.png'", "row 12") in the first line.
std::string checkReportText(const SymbolCheck& check, const std::string& subject);

// One JSON object on one line:
// {"decodes":true,"verdict":"scans" (or "little-margin",
// "will-not-scan"),"readers":{"zxing-cpp":{"reads":true,"asMeant":true},"zbar":{...,
//  "shows":"..." when it shows other
//  characters}},"predictedDecodes":true,"grade":"A","grades":{"decode":"A","contrast":"A",
//  "modulation":"A","fixedPatterns":"A","unusedErrorCorrection":"A"},"symbolContrast":100.0,
//  "redLightContrast":100.0,"patterns":{"finders":"A",...,"damagedModules":0},
//  "unusedErrorCorrection":1.0,"blocks":[{"data":19,"ecc":7,"p":3,"wrong":0,"unused":1.0},...],
//  "wrongModules":0,"quietZone":4,"modulePixels":8.0,"moduleMm":null,
//  "findings":[{"code":"narrow-quiet-zone","text":"..."}],"advice":[{"code":"...","text":"..."}]}
std::string checkReportJson(const SymbolCheck& check);

// The reasons of a failed or warned symbol in one line: the findings' texts joined by "; ".
std::string checkReasons(const SymbolCheck& check);
