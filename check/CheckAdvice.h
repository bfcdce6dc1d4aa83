// What the symbol checker finds and advises, chosen from a check's grades and measures and from how
// the output was made. The texts of the findings and fixes are in CheckFindings.h.
#pragma once

#include "SymbolCheck.h"

// Appends to check.findings and check.fixes what its grades and measures show (each finding and
// each fix once, the most serious and the most useful first), one rule after another: the decode,
// an inverted symbol, contrast, error correction, fixed patterns, modulation, pixels per module,
// printed module size, quiet zone, and a last resort for a symbol that fails with nothing else to
// change.
void adviseOn(SymbolCheck& check, const CheckContext& context);
