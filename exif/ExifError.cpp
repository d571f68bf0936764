/*
 * Turns the engine's negative error codes into message texts and puts the class prefix before the
 * text an exception carries.
 */
#include "ExifError.h"

#include "rtl/Translate.h"

namespace tarvelo {

const String& ExifErrorMessage(int32_t errCode) {
    // Row order must follow the codes, since the lookup below goes by position.
    static const String kMessages[] = {
        Tr("ExifError", "ファイルが見つかりません"),           // -1
        Tr("ExifError", "Exif、またはDCF形式ではありません"),  // -2
        Tr("ExifError", "ユーザコメントは不明な形式です"),     // -3
        Tr("ExifError", "ASCII文字以外は書き込みできません"),  // -4
        Tr("ExifError", "不正なストリーム"),                   // -5
        Tr("ExifError", "不正なインデックス"),                 // -6
        Tr("ExifError", "タグが見つかりません"),               // -7
        Tr("ExifError", "日時は不明です"),                     // -8
    };
    static const String kUnknown = Tr("ExifError", "不明なエラーです");
    // Code -1 gives index 0 and -8 index 7; a new code needs a row and a wider bound.
    if (errCode <= -1 && errCode >= -8) return kMessages[-errCode - 1];
    return kUnknown;
}

const String& MsgNotAValidImage() {
    static const String kMessage = Tr("ExifError", "有効な画像ファイルではありません");
    return kMessage;
}
const String& MsgExifTooLarge() {
    // Tr runs on the first call only; the reference returned stays valid afterwards.
    static const String kMessage = Tr("ExifError", "Exifデータが大きすぎます");
    return kMessage;
}

EExifError::EExifError(const String& message) : Exception(u"TExifInfo: " + message) {}

}  // namespace tarvelo
