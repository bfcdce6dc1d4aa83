/*
 * Maps the error code of a failed write to a short reason for the user, with related codes sharing
 * one translated sentence and a code without a case of its own getting the system's message.
 */
#include "WriteFailure.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

#include "BatchWriter.h"

namespace {

// The context of these texts in the windows' translation.
class WriteFailure {
    Q_DECLARE_TR_FUNCTIONS(WriteFailure)
};

} // namespace

QString writeFailureReason(int error) {
    switch (error) {
    case NOT_A_REGULAR_FILE:
        return WriteFailure::tr("同名的设备或管道已存在");
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::tr("文件夹不存在");
    case EISDIR:
        return WriteFailure::tr("已有同名的文件夹");
    case ENAMETOOLONG:
        return WriteFailure::tr("文件名太长");
    case ENOSPC:
    case EDQUOT:
        return WriteFailure::tr("磁盘空间不足");
    case EFBIG:
        return WriteFailure::tr("文件太大");
    case EACCES:
    case EPERM:
        return WriteFailure::tr("没有写入权限");
    case EROFS:
        return WriteFailure::tr("只读的文件系统");
    default:
        // strerror gives its text in the locale's 8-bit encoding, so it is decoded as such.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
