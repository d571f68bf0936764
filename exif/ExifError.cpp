#include "ExifError.h"

namespace tarvelo {

const String& ExifErrorMessage(int32_t errCode) {
    static const String kMessages[] = {
        u"ファイルが見つかりません",           // -1
        u"Exif、またはDCF形式ではありません",  // -2
        u"ユーザコメントは不明な形式です",     // -3
        u"ASCII文字以外は書き込みできません",  // -4
        u"不正なストリーム",                   // -5
        u"不正なインデックス",                 // -6
        u"タグが見つかりません",               // -7
        u"日時は不明です",                     // -8
    };
    static const String kUnknown = u"不明なエラーです";
    if (errCode <= -1 && errCode >= -8) return kMessages[-errCode - 1];
    return kUnknown;
}

const String kMsgNotAValidImage = u"有効な画像ファイルではありません";
const String kMsgExifTooLarge = u"Exifデータが大きすぎます";

EExifError::EExifError(const String& message) : Exception(u"TExifInfo: " + message) {}

}  // namespace tarvelo
