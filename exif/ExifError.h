// The engine's exception and its table of error messages.
#pragma once

#include <cstdint>

#include "rtl/Exceptions.h"

namespace tarvelo {

// Error codes reported through TExifInfo::DoError.
enum TExifErrorCode : int32_t {
    EXIF_ERR_FILE_NOT_FOUND = -1,
    EXIF_ERR_NOT_EXIF = -2,
    EXIF_ERR_USER_COMMENT_FORMAT = -3,
    EXIF_ERR_NOT_ASCII = -4,
    EXIF_ERR_INVALID_STREAM = -5,
    EXIF_ERR_INVALID_INDEX = -6,
    EXIF_ERR_TAG_NOT_FOUND = -7,
    EXIF_ERR_UNKNOWN_DATE = -8,
};

// The message of an error code; "不明なエラーです" for codes outside the table.
const String& ExifErrorMessage(int32_t errCode);

// Messages raised directly, without the error dispatch.
const String& MsgNotAValidImage();  // the writer: the destination is no JPEG file
const String& MsgExifTooLarge();    // the writer: the block does not fit one APP1 segment

// "TExifInfo: " followed by the message.
class EExifError : public Exception {
  public:
    explicit EExifError(const String& message);
};

}  // namespace tarvelo
