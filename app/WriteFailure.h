// Why a file could not be written, in the words of both windows.
#pragma once

#include <QString>

// The reason for the user in the windows' language, from the errno of the failure, or from
// NOT_A_REGULAR_FILE (BatchWriter.h) for a name that belongs to a device, pipe or socket. An errno
// with no words of its own gets the system's (strerror).
QString writeFailureReason(int error);
