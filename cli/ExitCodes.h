// Exit codes of the tessara executable, the same for every command.
#pragma once

namespace ExitCode {
inline constexpr int Done = 0;
inline constexpr int CannotEncode = 1; // the text cannot be encoded: invalid, empty, too long ...
inline constexpr int Usage = 2;        // unknown command or option, bad option value
inline constexpr int InputOutput = 3;  // a file or stream could not be read or written
inline constexpr int CheckFailed = 4;  // written, but --check found a symbol that does not scan
// Never an exit status: the command needs the part of the program that makes pictures and opens
// windows, and the light program hands the whole command line to it.
inline constexpr int NeedsPictures = -1;
} // namespace ExitCode
