/*
 * Turns the end of a batch into messages on standard error and an exit status. A stopped or
 * cancelled batch returns from within the switch; a finished one goes on to the check's summary
 * and the failure flags. The failure texts are built apart, from a file's own error or an errno.
 */
#include "BatchReport.h"

#include <cstdio>
#include <cstring>

#include "BatchCheck.h"
#include "CommandSupport.h"
#include "ExitCodes.h"

int reportBatchEnd(const BatchEnd& end) {
    const std::string count = std::to_string(end.written) + " of " + std::to_string(end.total) + " " + end.unit +
                              (end.total == 1 ? "" : "s") + " written";
    switch (end.end) {
    case BatchOutcome::End::Stopped:
        printError(end.stopMessage + "; stopped with " + count);
        return ExitCode::InputOutput;
    case BatchOutcome::End::Cancelled:
        // A failed list of files outranks the interruption: the status is then 3 and not 130, and
        // the count is not printed.
        if (!end.outputError.empty()) {
            printError(end.outputError);
            return ExitCode::InputOutput;
        }
        printError("interrupted: " + count);
        return INTERRUPTED_STATUS;
    case BatchOutcome::End::Done:
        break;
    }
    // Printed before the flags are tested, so the summary appears even when a failed file or text
    // decides the status.
    if (end.checker != nullptr)
        std::fputs(batchCheckSummary(*end.checker, end.firstRow).c_str(), stderr);
    if (end.writeFailed)
        return ExitCode::InputOutput;
    if (end.textsFailed)
        return ExitCode::CannotEncode;
    return end.checker != nullptr && end.checker->anyFailed() ? ExitCode::CheckFailed : ExitCode::Done;
}

std::string writeFailureMessage(const std::string& path, int error, const MadeFile& file) {
    const std::string reason = !file.error.empty()           ? file.error
                               : error == NOT_A_REGULAR_FILE ? "it is not a regular file"
                                                             : std::strerror(error);
    return "cannot write '" + path + "': " + reason;
}
