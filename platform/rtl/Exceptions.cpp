/*
 * Builds the message of each run-time library exception at construction: Tr supplies the text,
 * Substitute fills in its arguments, and the base constructor stores the result.
 */
#include "Exceptions.h"

#include <cstring>

#include "Translate.h"

namespace tarvelo {

// The UTF-8 copy is made from FMessage, as the parameter has already been moved from; this relies
// on FMessage being declared before FUtf8.
Exception::Exception(String message) : FMessage(std::move(message)), FUtf8(ToUtf8(FMessage)) {}

EReadError::EReadError() : EStreamError(Tr("rtl", "ストリームの読み込みエラー")) {}

EWriteError::EWriteError() : EStreamError(Tr("rtl", "ストリームの書き込みエラー")) {}

EWriteError::EWriteError(const std::string& reason)
    : EStreamError(Substitute(Tr("rtl", "ストリームの書き込みエラー: %1"), {FromUtf8(reason)})) {}

// The error number comes by value, so later calls that change errno affect neither the text nor
// ErrorNumber().
EFOpenError::EFOpenError(const std::string& fileName, int errnoValue)
    : EStreamError(Substitute(Tr("rtl", "ファイル %1 を開けません。%2"),
                              {FromUtf8(fileName), FromUtf8(std::strerror(errnoValue))})),
      FFileName(fileName),
      FErrno(errnoValue) {}

// A negative index is shown as it is: -1 ends the message with "(-1)".
EListIndexError::EListIndexError(int64_t index)
    : EListError(Substitute(Tr("rtl", "リストのインデックスが範囲を超えています (%1)"),
                            {FromUtf8(std::to_string(index))})) {}

// Neither name may be null, since each becomes a std::string.
EAssignError::EAssignError(const char* sourceClass, const char* destClass)
    : EConvertError(Substitute(Tr("rtl", "%1 を %2 に代入できません"),
                               {FromUtf8(std::string(sourceClass)), FromUtf8(std::string(destClass))})) {}

EZeroDivide::EZeroDivide() : EMathError(Tr("rtl", "0 による除算")) {}

EInvalidOp::EInvalidOp() : EMathError(Tr("rtl", "無効な浮動小数点演算")) {}

}  // namespace tarvelo
