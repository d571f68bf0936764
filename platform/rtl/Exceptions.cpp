#include "Exceptions.h"

#include <cstring>

namespace tarvelo {

Exception::Exception(String message) : FMessage(std::move(message)), FUtf8(ToUtf8(FMessage)) {}

EReadError::EReadError() : EStreamError(u"ストリームの読み込みエラー") {}

EWriteError::EWriteError() : EStreamError(u"ストリームの書き込みエラー") {}

EWriteError::EWriteError(const std::string& reason)
    : EStreamError(u"ストリームの書き込みエラー: " + FromUtf8(reason)) {}

EFOpenError::EFOpenError(const std::string& fileName, int errnoValue)
    : EStreamError(u"ファイル " + FromUtf8(fileName) + u" を開けません。" +
                   FromUtf8(std::strerror(errnoValue))),
      FFileName(fileName),
      FErrno(errnoValue) {}

EListIndexError::EListIndexError(int64_t index)
    : EListError(u"リストのインデックスが範囲を超えています (" + FromUtf8(std::to_string(index)) + u")") {}

EAssignError::EAssignError(const char* sourceClass, const char* destClass)
    : EConvertError(FromUtf8(std::string(sourceClass)) + u" を " + FromUtf8(std::string(destClass)) +
                    u" に代入できません") {}

EZeroDivide::EZeroDivide() : EMathError(u"0 による除算") {}

EInvalidOp::EInvalidOp() : EMathError(u"無効な浮動小数点演算") {}

}  // namespace tarvelo
